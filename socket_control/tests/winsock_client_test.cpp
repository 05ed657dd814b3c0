#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "common/error_record.h"
#include "socket_control/tests/connected_control.h"
#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/winsock/winsock.h"
#include "socket_service/ws2_32_dll.h"
#include "test_support/closed_port.h"
#include "test_support/fake_dns_server.h"
#include "test_support/under_wine.h"

namespace quillpost {
namespace {

using namespace std::chrono_literals;
using testing::ClosedPort;
using testing::ConnectedControl;
using testing::FakeDnsServer;
using testing::LoopbackConnection;
using testing::LoopbackListener;
using testing::Pump;
using testing::PumpFor;
using testing::WinsockEventLog;

// Asks for the string only when the value holds text; another type gives a marker, so the failed
// comparison shows that the type was wrong.
std::string TextOf(const TypedValue& value) {
    return value.Type() == TypeCode::Text ? value.As<std::string>() : "<not text>";
}

TEST(WinsockClient, NewControlStartsClosedWithoutSocket) {
    Winsock control;
    EXPECT_EQ(control.State(), sckClosed);
    EXPECT_EQ(control.SocketHandle(), -1);
    EXPECT_EQ(control.Protocol(), sckTCPProtocol);
    EXPECT_EQ(control.BytesReceived(), 0);
    EXPECT_EQ(control.RemoteHost(), "");
    EXPECT_EQ(control.RemoteHostIP(), "");
    EXPECT_EQ(control.LocalIP(), "");
    EXPECT_EQ(control.LocalHostName(), "");
}

class WinsockClientSequence : public ::testing::TestWithParam<const char*> {};

TEST_P(WinsockClientSequence, ConnectSendReceiveAndCloseGracefully) {
    LoopbackListener listener;
    Winsock control;
    WinsockEventLog log(control);
    // Replaces the log's own recording of this event, so the handler adds the line itself. It does
    // so before taking the bytes, because the expected order has "DataArrival 6" ahead of "GetData
    // 250 OK".
    control.Events.DataArrival = [&](int32_t total) {
        log.Add("DataArrival " + std::to_string(total));
        TypedValue text;
        control.GetData(text, int32_t{8});
        log.Add("GetData " + TextOf(text));
    };

    // A name needs a look-up first, so State is sckResolvingHost right after Connect, while an
    // address goes straight to sckConnecting. RemoteHostIP also differs later: it is filled after
    // a look-up and stays empty when connecting by address.
    const bool byName = std::string(GetParam()) == "localhost";
    control.Connect(GetParam(), listener.Port());
    EXPECT_EQ(control.State(), byName ? sckResolvingHost : sckConnecting);
    ASSERT_TRUE(Pump([&] { return control.State() == sckConnected; }));
    LoopbackConnection peer = listener.Accept();
    EXPECT_EQ(control.RemoteHostIP(), byName ? "127.0.0.1" : "");
    EXPECT_EQ(control.LocalIP(), "127.0.0.1");
    EXPECT_GT(control.LocalPort(), 0);
    EXPECT_FALSE(control.LocalHostName().empty());

    control.SendData(std::string("HELO"));
    // SendProgress is logged before SendData returns, with 4 bytes sent and 0 remaining.
    // SendComplete is awaited separately.
    EXPECT_EQ(log.Lines().back(), "SendProgress 4 0");
    ASSERT_TRUE(Pump([&] { return log.Contains("SendComplete"); }));
    EXPECT_EQ(peer.Receive(4), "HELO");

    peer.Send("250 OK");
    ASSERT_TRUE(Pump([&] { return log.Count("GetData") == 1; }));
    EXPECT_EQ(control.BytesReceived(), 0);

    control.CloseSocket();
    EXPECT_EQ(control.State(), sckClosing);
    // The graceful close ends only the control's sending direction. The peer sees the end of the
    // stream, but the control keeps its socket in sckClosing until the peer closes too.
    EXPECT_TRUE(peer.WaitForEnd());
    PumpFor(50ms);
    EXPECT_FALSE(log.Contains("OnClose")) << "OnClose only once the peer has closed";
    peer.Close();
    ASSERT_TRUE(Pump([&] { return log.Contains("OnClose"); }));
    EXPECT_EQ(control.State(), sckClosed);
    EXPECT_EQ(control.SocketHandle(), -1);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Connect", "SendProgress 4 0", "SendComplete",
                                        "DataArrival 6", "GetData 250 OK", "OnClose"}));
}

INSTANTIATE_TEST_SUITE_P(ByAddressAndByName, WinsockClientSequence,
                         ::testing::Values("127.0.0.1", "localhost"), [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // address itself cannot serve as one. Wrapping the literal in
                             // std::string compares text instead of pointers.
                             return std::string(
                                 info.param == std::string("localhost") ? "ByName" : "ByAddress");
                         });

TEST(WinsockClient, RefusedConnectionEndsInErrorWithoutSocket) {
    Winsock control;
    WinsockEventLog log(control);
    const ClosedPort closed;
    control.Connect("127.0.0.1", closed.Port());
    ASSERT_TRUE(Pump([&] { return log.Count("Error") > 0; }));
    EXPECT_EQ(control.State(), sckError);
    EXPECT_EQ(control.SocketHandle(), -1);
    // Connect returns normally and the refusal arrives later as an event. By then the socket is
    // gone, unlike after a failed look-up, where the control keeps it.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error 10061 source=''"});
}

TEST(WinsockClient, NameThatCannotBeFoundEndsInErrorWithTheSocketKept) {
    const FakeDnsServer dns({});
    Winsock control;
    WinsockEventLog log(control);
    // Has to come before Connect, which starts the look-up.
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    control.Connect("почта.日本", 25);
    EXPECT_EQ(control.State(), sckResolvingHost);
    // The Cyrillic letters survive the conversion, while each of the two Japanese characters turns
    // into one question mark.
    EXPECT_EQ(control.RemoteHost(), "почта.??") << "the host as it came back from the code page";
    ASSERT_TRUE(Pump([&] { return log.Count("Error") > 0; }));
    EXPECT_EQ(control.State(), sckError);
    EXPECT_NE(control.SocketHandle(), -1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error 11001 source=''"});
}

// Both controls look the name up; the one closed meanwhile must not be told of the failure.
TEST(WinsockClient, CloseSocketDuringALookUpDropsItsCompletion) {
    const FakeDnsServer dns({});
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    Winsock closed;
    Winsock waiting;
    WinsockEventLog closedLog(closed);
    WinsockEventLog waitingLog(waiting);
    closed.Connect("nowhere.quillpost.test", 25);
    waiting.Connect("nowhere.quillpost.test", 25);
    // The loop has not run since Connect, so the completion of this look-up is still to come when
    // the control closes.
    closed.CloseSocket();
    // The waiting control acts as the clock: once its failure has arrived, the other look-up has
    // had about the same time, and the extra 100 ms leaves room for a straggler.
    ASSERT_TRUE(Pump([&] { return waitingLog.Count("Error") > 0; }));
    PumpFor(100ms);
    EXPECT_EQ(closedLog.Lines(), std::vector<std::string>{});
    EXPECT_EQ(closed.State(), sckClosed);
    EXPECT_GT(dns.QueriesSeen(), 0) << "both look-ups went to the test's own server";
}

// A look-up whose completion has no window to go to cannot start; State shows the failure.
struct UnstartableLookUp {
    const char* name;
    int32_t protocol;
    // Starts the look-up, by the method whose name `source` must carry.
    std::function<void(Winsock&)> act;
    const char* source;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const UnstartableLookUp& row, std::ostream* out) {
    *out << row.name;
}

class WinsockUnstartableLookUp : public ::testing::TestWithParam<UnstartableLookUp> {};

TEST_P(WinsockUnstartableLookUp, RaisesAndLeavesStateError) {
    Winsock control;
    control.SetProtocol(GetParam().protocol);
    int32_t port = 0;
    std::string address = "127.0.0.1";
    control.Bind(port, address);
    control.SetRemoteHost("localhost");
    control.SetRemotePort(9);
    ASSERT_TRUE(platform::DestroyWindow(ws2_32_dll::WindowHandle()));
    try {
        GetParam().act(control);
        FAIL() << "nothing was raised";
    } catch (const RaisedError& error) {
        EXPECT_EQ(error.Record().Number, winsock::kWSAEINVAL);
        EXPECT_EQ(error.Record().Source, GetParam().source);
    }
    EXPECT_EQ(control.State(), sckError);
}

// The two protocols start their look-up in different methods: TCP in Connect, UDP in the first
// SendData, since it has no connection to make. The error names the method the caller used.
INSTANTIATE_TEST_SUITE_P(
    ConnectAndUdpSend, WinsockUnstartableLookUp,
    ::testing::Values(UnstartableLookUp{"Connect", sckTCPProtocol, [](Winsock& c) { c.Connect(); },
                                        "CSocket.Connect"},
                      UnstartableLookUp{"UdpSendData", sckUDPProtocol,
                                        [](Winsock& c) { c.SendData(std::string("x")); },
                                        "CSocket.SendData"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectedControl, ReadNotificationAddsToUnreadBytes) {
    peer_->Send(std::string(50, 'a'));
    // DataArrival carries the total of unread bytes, not the size of the new piece: 50 unread and
    // 100 new give 150. Waiting here before the second send keeps both pieces from being announced
    // together as one 150.
    ASSERT_TRUE(Pump([&] { return log_.Contains("DataArrival 50"); }));
    peer_->Send(std::string(100, 'b'));
    ASSERT_TRUE(Pump([&] { return log_.Contains("DataArrival 150"); }));
    EXPECT_EQ(control_.BytesReceived(), 150);
    TypedValue text;
    control_.GetData(text);
    EXPECT_EQ(TextOf(text), std::string(50, 'a') + std::string(100, 'b'));
}

TEST_F(ConnectedControl, PeerCloseAnnouncesLastBytesBeforeOnClose) {
    peer_->Send(std::string(30, 'x'));
    peer_->Close();
    ASSERT_TRUE(Pump([&] { return log_.Contains("OnClose"); }));
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Connect", "DataArrival 30", "OnClose"}));
    EXPECT_EQ(control_.State(), sckClosed);
    EXPECT_EQ(control_.BytesReceived(), 30);
    // A marker value: finding 7 afterwards shows that GetData neither wrote to it nor raised, even
    // though BytesReceived still says 30.
    TypedValue untouched = int32_t{7};
    control_.GetData(untouched);
    EXPECT_EQ(untouched, TypedValue(int32_t{7})) << "bytes not taken are gone with the socket";
}

TEST_F(ConnectedControl, CloseSocketInsideDataArrivalDestroysTheSocket) {
    // The socket is destroyed while the control is still inside its own event call, so the control
    // has to cope with that when the handler returns. The second call no longer waits for the
    // peer, which is why no OnClose follows.
    control_.Events.DataArrival = [&](int32_t) {
        control_.CloseSocket();  // State 7: graceful
        control_.CloseSocket();  // State 8: at once
    };
    peer_->Send("bye");
    ASSERT_TRUE(Pump([&] { return control_.SocketHandle() == -1; }));
    EXPECT_EQ(control_.State(), sckClosed);
    PumpFor(50ms);
    EXPECT_FALSE(log_.Contains("OnClose"));
}

TEST_F(ConnectedControl, SendWhileEarlierDataWaitsReplacesIt) {
    control_.SendData(std::string("first"));
    // No loop runs between the two sends, so the second comes before the first one's completion is
    // raised. The peer still gets all 5 + 6 = 11 bytes in order, and a single SendComplete covers
    // both.
    control_.SendData(std::string("second"));
    ASSERT_TRUE(Pump([&] { return log_.Count("SendComplete") > 0; }));
    EXPECT_EQ(peer_->Receive(11), "firstsecond");
    PumpFor(20ms);
    EXPECT_EQ(log_.Count("SendComplete"), 1u) << "one completion owed, raised once";
}

// A peer that reads through a small window, so that large sends go out in pieces.
class WinsockSlowPeer : public ConnectedControl {
  protected:
    WinsockSlowPeer() : ConnectedControl(4096) {}
};

TEST_F(WinsockSlowPeer, PeerClosingFirstGetsOneLastSendAttempt) {
    control_.SendData(Bytes(8 << 20, 0x5A));
    // The last line reads "SendProgress sent remaining", so the text after its last space is what
    // remains: "SendProgress 4 0" would give 0. Without this check a peer that took all 8388608
    // bytes at once would make the test pass for nothing.
    ASSERT_GT(std::stoi(log_.Lines().back().substr(log_.Lines().back().rfind(' ') + 1)), 0)
        << "bytes must still wait in the send buffer";
    // Ends only the peer's sending direction. The control takes this as the close and destroys its
    // socket, although the peer could still receive.
    peer_->ShutdownSending();
    ASSERT_TRUE(Pump([&] { return log_.Contains("OnClose"); }));
    EXPECT_EQ(control_.State(), sckClosed);
    EXPECT_EQ(control_.SocketHandle(), -1);
    // Nobody reads at the peer, so the last attempt cannot empty the buffer, and an unfinished
    // send must not be reported as complete.
    EXPECT_EQ(log_.Count("SendComplete"), 0u);
}

// Bytes meant for one peer never reach the next connection, and no completion is owed for them.
TEST_F(WinsockSlowPeer, ForcedCloseDropsTheBytesStillWaiting) {
    control_.SendData(Bytes(8 << 20, 0x5A));
    ASSERT_GT(std::stoi(log_.Lines().back().substr(log_.Lines().back().rfind(' ') + 1)), 0)
        << "bytes must still wait in the send buffer";
    control_.CloseSocket();
    // The first call begins the graceful close; this one, made in sckClosing, destroys the socket
    // without waiting for the peer.
    control_.CloseSocket();
    ASSERT_EQ(control_.SocketHandle(), -1);

    LoopbackListener next;
    log_.Clear();
    // The same control connects again, so anything left in its send buffer would show up as a
    // SendProgress line or as bytes at the new peer.
    control_.Connect("127.0.0.1", next.Port());
    const LoopbackConnection nextPeer = next.Accept();
    ASSERT_TRUE(Pump([&] { return control_.State() == sckConnected; }));
    PumpFor(100ms);
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{"Connect"});
    EXPECT_EQ(nextPeer.ReceiveAvailable(), "");
}

TEST_F(WinsockSlowPeer, LargeSendProgressesToOneCompletionAndArrivesIntact) {
    constexpr size_t kSize = 64u << 20;
    Bytes data(kSize);
    for (size_t i = 0; i < kSize; ++i) {
        // i * 7 alone repeats every 256 bytes. The shifted term moves the pattern on by one every
        // 4096 bytes, so neighbouring blocks differ: the byte at 0 is 0, while at 4096 it is the
        // low byte of 28672 + 1, which is 1.
        data[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    }
    // A copy is needed for the comparison, because SendData is given the original by move.
    const Bytes expected = data;
    std::string received;
    // Reading has to go on beside the message loop: with both on one thread, the small window
    // would fill and the send would stall. `received` belongs to this thread until join.
    std::thread reader([&] { received = peer_->Receive(kSize); });

    int64_t sentTotal = 0;
    int32_t lastRemaining = -1;
    int progressAfterCompletion = 0;
    int completions = 0;
    control_.Events.SendProgress = [&](int32_t sent, int32_t remaining) {
        sentTotal += sent;
        lastRemaining = remaining;
        // Adds 0 as long as no completion has come. A progress event after SendComplete would add
        // at least 1 and fail the check below.
        progressAfterCompletion += completions;
    };
    control_.Events.SendComplete = [&] { ++completions; };
    control_.SendData(std::move(data));
    // EXPECT, not ASSERT: returning here would destroy a thread that is not yet joined, and that
    // ends the whole process.
    EXPECT_TRUE(Pump([&] { return completions > 0; }, 120s));
    reader.join();
    PumpFor(20ms);

    EXPECT_EQ(sentTotal, static_cast<int64_t>(kSize));
    EXPECT_EQ(lastRemaining, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(progressAfterCompletion, 0);
    ASSERT_EQ(received.size(), kSize);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           reinterpret_cast<const uint8_t*>(received.data())));
}

// CloseSocket in every state but connected destroys the socket at once, without an event.
struct ForcedClose {
    const char* name;
    // Brings a fresh control to `state` with a socket open. The port belongs to a live listener;
    // rows that do not connect ignore it.
    std::function<void(Winsock&, int32_t port)> reachState;
    int32_t state;
};

void PrintTo(const ForcedClose& row, std::ostream* out) {
    *out << row.name;
}

class WinsockForcedClose : public ::testing::TestWithParam<ForcedClose> {};

TEST_P(WinsockForcedClose, DestroysTheSocketAtOnceWithoutEvents) {
    LoopbackListener listener;
    Winsock keepsServiceWindow;  // keeps the service's window, so late messages could still come
    keepsServiceWindow.SetProtocol(sckUDPProtocol);
    keepsServiceWindow.SetRemoteHost("127.0.0.1");
    Winsock control;
    WinsockEventLog log(control);
    GetParam().reachState(control, listener.Port());
    ASSERT_EQ(control.State(), GetParam().state);
    ASSERT_NE(control.SocketHandle(), -1);
    // Getting to the state may log events of its own, such as Connect on the way to sckClosing.
    // Only what follows CloseSocket counts.
    log.Clear();

    control.CloseSocket();
    EXPECT_EQ(control.State(), sckClosed);
    EXPECT_EQ(control.SocketHandle(), -1);
    // Gives messages already under way for the destroyed socket, such as the result of a connect
    // or a look-up, time to arrive and be dropped.
    PumpFor(100ms);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    EXPECT_EQ(control.State(), sckClosed);
}

// The Connecting and ResolvingHost rows return right after Connect without running the loop, so
// the pending result has not yet moved State on.
INSTANTIATE_TEST_SUITE_P(
    EveryOtherState, WinsockForcedClose,
    ::testing::Values(
        ForcedClose{"Connecting", [](Winsock& c, int32_t port) { c.Connect("127.0.0.1", port); },
                    sckConnecting},
        ForcedClose{"ResolvingHost", [](Winsock& c, int32_t port) { c.Connect("localhost", port); },
                    sckResolvingHost},
        ForcedClose{"Closing",
                    [](Winsock& c, int32_t port) {
                        c.Connect("127.0.0.1", port);
                        // The connection must be complete first. In sckConnecting, CloseSocket
                        // would destroy the socket at once and the control would never reach
                        // sckClosing.
                        Pump([&] { return c.State() == sckConnected; });
                        c.CloseSocket();
                    },
                    sckClosing},
        ForcedClose{"Listening", [](Winsock& c, int32_t) { c.Listen(); }, sckListening},
        ForcedClose{"ErrorWithSocketKept",
                    [](Winsock& c, int32_t) {
                        c.SetProtocol(sckUDPProtocol);
                        // A UDP socket cannot listen. The call raises and leaves sckError, but the
                        // socket stays, so there is still something for CloseSocket to destroy.
                        EXPECT_THROW(c.Listen(), RaisedError);
                    },
                    sckError},
        ForcedClose{"ClosedWithBoundSocket",
                    [](Winsock& c, int32_t) {
                        int32_t port = 0;
                        std::string address = "127.0.0.1";
                        // Bind creates a socket yet leaves State at sckClosed, so that state alone
                        // does not mean that there is no socket.
                        c.Bind(port, address);
                    },
                    sckClosed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinsockClient, CloseSocketWithoutSocketChangesNothing) {
    Winsock control;
    const ClosedPort closed;
    control.Connect("127.0.0.1", closed.Port());
    Pump([&] { return control.State() == sckError; });
    // The refused connection has already taken the socket, so there is nothing to close and State
    // keeps sckError. CloseSocket does not reset an error in that case.
    control.CloseSocket();
    EXPECT_EQ(control.State(), sckError);
}

TEST(WinsockClient, ProtocolChangesOnlyWithoutSocket) {
    Winsock control;
    int32_t port = 0;
    std::string address = "127.0.0.1";
    control.Bind(port, address);
    // Ignored without an error while the bound socket exists; the same call takes effect once
    // CloseSocket has removed it.
    control.SetProtocol(sckUDPProtocol);
    EXPECT_EQ(control.Protocol(), sckTCPProtocol);
    control.CloseSocket();
    control.SetProtocol(sckUDPProtocol);
    EXPECT_EQ(control.Protocol(), sckUDPProtocol);
}

// Errors the methods raise, with their numbers and sources.
struct RaisedCase {
    const char* name;
    std::function<void(Winsock&)> act;
    int32_t number;
    const char* description;
    const char* source;
    const char* wineDiffers = nullptr;  // why the row needs a real Windows run
};

void PrintTo(const RaisedCase& row, std::ostream* out) {
    *out << row.name;
}

class WinsockRaises : public ::testing::TestWithParam<RaisedCase> {};

TEST_P(WinsockRaises, NumberDescriptionAndSource) {
    if (GetParam().wineDiffers != nullptr && testing::UnderWine()) {
        GTEST_SKIP() << "needs a real Windows run: " << GetParam().wineDiffers;
    }
    Winsock control;
    try {
        GetParam().act(control);
        FAIL() << "nothing was raised";
    } catch (const RaisedError& error) {
        EXPECT_EQ(error.Record().Number, GetParam().number);
        EXPECT_EQ(error.Record().Description, GetParam().description);
        EXPECT_EQ(error.Record().Source, GetParam().source);
    }
}

constexpr const char* kWrongState =
    "Wrong protocol or connection state for the requested transaction or request.";

INSTANTIATE_TEST_SUITE_P(
    Errors, WinsockRaises,
    ::testing::Values(RaisedCase{"SendDataWithoutSocket",
                                 [](Winsock& c) { c.SendData(std::string("x")); }, 40006,
                                 kWrongState, "CSocket.SendData"},
                      RaisedCase{"SendDataNotConnected",
                                 [](Winsock& c) {
                                     int32_t port = 0;
                                     std::string address = "127.0.0.1";
                                     c.Bind(port, address);
                                     c.SendData(std::string("x"));
                                 },
                                 winsock::kWSAENOTCONN, "", "CSocket.SendData",
                                 "wine gives WSAECONNRESET for a send on a TCP socket that never "
                                 "connected"},
                      RaisedCase{"ConnectWithoutHost", [](Winsock& c) { c.Connect(); },
                                 winsock::kWSAEADDRNOTAVAIL, "", "CSocket.Connect"},
                      RaisedCase{"ConnectPortAbove65535",
                                 [](Winsock& c) {
                                     c.SetRemotePort(70000);
                                     c.Connect("127.0.0.1");
                                 },
                                 kOverflowError, kOverflowText, "CSocket.Connect"},
                      RaisedCase{"ConnectNegativePort",
                                 [](Winsock& c) { c.Connect("127.0.0.1", -1); }, kOverflowError,
                                 kOverflowText, "CSocket.Connect"},
                      RaisedCase{"UdpSendPortAbove65535",
                                 [](Winsock& c) {
                                     c.SetProtocol(sckUDPProtocol);
                                     c.SetRemoteHost("127.0.0.1");
                                     c.SetRemotePort(65536);
                                     c.SendData(std::string("x"));
                                 },
                                 kOverflowError, kOverflowText, "CSocket.SendData"},
                      RaisedCase{"BindToNameInsteadOfAddress",
                                 [](Winsock& c) {
                                     int32_t port = 0;
                                     std::string address = "localhost";
                                     c.Bind(port, address);
                                 },
                                 winsock::kWSAEADDRNOTAVAIL, "", "CSocket.Bind"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinsockClient, ConnectKeepsHostAndPortForEmptyOrNonNumericArguments) {
    LoopbackListener listener;
    Winsock control;
    control.SetRemoteHost("127.0.0.1");
    control.SetRemotePort(listener.Port());
    // The empty host and the text that is not a number are passed over, so the values set before
    // stay. The connection reaching the listener shows that they are really used, not just still
    // readable.
    control.Connect(std::string(), std::string("not a port"));
    EXPECT_EQ(control.RemoteHost(), "127.0.0.1");
    EXPECT_EQ(control.RemotePort(), listener.Port());
    LoopbackConnection peer = listener.Accept();
    EXPECT_TRUE(Pump([&] { return control.State() == sckConnected; }));
}

}  // namespace
}  // namespace quillpost
