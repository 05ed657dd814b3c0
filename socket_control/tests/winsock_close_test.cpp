#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/error_record.h"
#include "socket_control/tests/connected_control.h"
#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"
#include "test_support/loopback_listener.h"
#include "test_support/under_wine.h"

// However the peer ends the connection, the control ends with its socket destroyed and exactly
// one OnClose or Error.
namespace quillpost {
namespace {

using namespace std::chrono_literals;
using testing::ConnectedControl;
using testing::LoopbackConnection;
using testing::LoopbackListener;
using testing::Pump;
using testing::PumpFor;
using testing::WinsockEventLog;

constexpr const char* kReset = "Error 10054 source=''";
constexpr const char* kWineReset = "wine gives FD_CLOSE with error 0 and recv 0 after a reset";

// Runs `action` from the loop, ahead of every notification collected in the same pass.
class BeforeNextNotifications {
  public:
    explicit BeforeNextNotifications(std::function<void()> action)
        : window_(platform::CreateHiddenWindow("STATIC", "test")) {
        platform::SetWindowProc(window_,
                                [action](platform::WindowHandle, platform::MessageId,
                                         platform::WParam, platform::LParam) -> intptr_t {
                                    action();
                                    return 0;
                                });
        platform::PostWindowMessage(window_, 1, 0, 0);
    }
    ~BeforeNextNotifications() { platform::DestroyWindow(window_); }

  private:
    platform::WindowHandle window_;
};

void LetTheLoopbackDeliver() {
    std::this_thread::sleep_for(20ms);
}

struct CloseFault {
    const char* name;
    bool sendWaiting;  // a large send is still going out when the peer acts
    // What the peer does; `later` may hold an action for the loop's next pass.
    std::function<void(LoopbackConnection& peer, std::optional<BeforeNextNotifications>& later)>
        fault;
    const char* end;
    const char* wineDiffers = nullptr;  // why the row needs a real Windows run
};

void PrintTo(const CloseFault& fault, std::ostream* out) {
    *out << fault.name;
}

// The peer reads through a small window, so that a large send is still waiting.
class WinsockCloseFault : public ConnectedControl,
                          public ::testing::WithParamInterface<CloseFault> {
  protected:
    WinsockCloseFault() : ConnectedControl(4096) {}
};

TEST_P(WinsockCloseFault, EndsOnceWithTheSocketDestroyed) {
    if (GetParam().wineDiffers != nullptr && testing::UnderWine()) {
        GTEST_SKIP() << "needs a real Windows run: " << GetParam().wineDiffers;
    }
    if (GetParam().sendWaiting) {
        control_.SendData(Bytes(8 << 20, 0x5A));
        ASSERT_NE(log_.Lines().back(), "SendProgress 8388608 0") << "the send must still wait";
    }
    std::optional<BeforeNextNotifications> later;
    GetParam().fault(*peer_, later);
    ASSERT_TRUE(Pump([&] { return log_.Count("OnClose") + log_.Count("Error") > 0; }));
    PumpFor(50ms);
    EXPECT_EQ(log_.Lines().back(), GetParam().end);
    EXPECT_EQ(log_.Count("OnClose") + log_.Count("Error"), 1u);
    EXPECT_EQ(control_.State(), GetParam().end == std::string("OnClose") ? sckClosed : sckError);
    EXPECT_EQ(control_.SocketHandle(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    PeerEnds, WinsockCloseFault,
    ::testing::Values(
        CloseFault{"Close", false, [](LoopbackConnection& peer, auto&) { peer.Close(); },
                   "OnClose"},
        CloseFault{"Reset", false, [](LoopbackConnection& peer, auto&) { peer.CloseWithReset(); },
                   kReset, kWineReset},
        CloseFault{"HalfCloseWhileASendWaits", true,
                   [](LoopbackConnection& peer, auto&) { peer.ShutdownSending(); }, "OnClose"},
        CloseFault{"ResetWhileASendWaits", true,
                   [](LoopbackConnection& peer, auto&) { peer.CloseWithReset(); }, kReset},
        // Unread bytes make the peer's close a reset.
        CloseFault{"CloseWithUnreadBytesWhileASendWaits", true,
                   [](LoopbackConnection& peer, auto&) { peer.Close(); }, kReset},
        // The close is seen, then the reset comes before the close is handled: the close's
        // last receive meets it.
        CloseFault{"ResetAfterTheCloseIsSeen", true,
                   [](LoopbackConnection& peer, auto& later) {
                       peer.ShutdownSending();
                       LetTheLoopbackDeliver();
                       later.emplace([&peer] {
                           peer.CloseWithReset();
                           LetTheLoopbackDeliver();
                       });
                   },
                   kReset, kWineReset}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler answers the last reply after the peer has reset: its send meets the reset, and the
// close still tells it.
TEST_F(ConnectedControl, SendDataAfterAResetEndsInError) {
    std::vector<int32_t> raised;
    control_.Events.DataArrival = [&](int32_t) {
        TypedValue reply;
        control_.GetData(reply);
        try {
            control_.SendData(std::string("QUIT\r\n"));
        } catch (const RaisedError& error) {
            raised.push_back(error.Record().Number);
        }
    };
    peer_->Send("221 bye\r\n");
    peer_->CloseWithReset();
    LetTheLoopbackDeliver();
    ASSERT_TRUE(Pump([&] { return log_.Count("OnClose") + log_.Count("Error") > 0; }));
    PumpFor(50ms);
    EXPECT_EQ(raised, std::vector<int32_t>{10054});
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Connect", kReset}));
    EXPECT_EQ(control_.State(), sckError);
    EXPECT_EQ(control_.SocketHandle(), -1);
}

struct ServerThatLeaves {
    const char* name;
    // Runs on the peer's own thread after it has sent its reply.
    std::function<void(LoopbackConnection&)> leave;
};

void PrintTo(const ServerThatLeaves& server, std::ostream* out) {
    *out << server.name;
}

class WinsockServerLeavesDuringALargeSend : public ::testing::TestWithParam<ServerThatLeaves> {};

// The mail sender's case: a reply, then the whole message at once, and the server goes away.
TEST_P(WinsockServerLeavesDuringALargeSend, EveryRunEnds) {
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        LoopbackListener listener;
        Winsock control;
        WinsockEventLog log(control);
        control.Events.DataArrival = [&](int32_t) {
            TypedValue reply;
            control.GetData(reply);
            control.SendData(Bytes(20 << 20, 'm'));
        };
        control.Connect("127.0.0.1", listener.Port());
        LoopbackConnection peer = listener.Accept();
        std::thread server([&] {
            peer.Send("354 go ahead\r\n");
            GetParam().leave(peer);
        });
        const bool ended = Pump([&] { return log.Count("OnClose") + log.Count("Error") > 0; });
        server.join();
        ASSERT_TRUE(ended) << "State " << control.State();
        PumpFor(10ms);
        EXPECT_EQ(log.Count("OnClose") + log.Count("Error"), 1u);
        EXPECT_EQ(control.SocketHandle(), -1);
        EXPECT_TRUE(control.State() == sckClosed || control.State() == sckError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RightAfterTheReplyAndMidMessage, WinsockServerLeavesDuringALargeSend,
    ::testing::Values(ServerThatLeaves{"CloseAfterReply",
                                       [](LoopbackConnection& peer) { peer.Close(); }},
                      ServerThatLeaves{"ResetAfterReply",
                                       [](LoopbackConnection& peer) { peer.CloseWithReset(); }},
                      ServerThatLeaves{"CloseMidMessage",
                                       [](LoopbackConnection& peer) {
                                           peer.Receive(1 << 20);
                                           peer.Close();
                                       }},
                      ServerThatLeaves{"ResetMidMessage",
                                       [](LoopbackConnection& peer) {
                                           peer.Receive(1 << 20);
                                           peer.CloseWithReset();
                                       }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillpost
