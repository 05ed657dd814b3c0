#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "socket_service/winsock/tests/async_select_fixture.h"
#include "test_support/closed_port.h"
#include "test_support/under_wine.h"

namespace quillpost::winsock {
namespace {

using testing::ClosedPort;

TEST_F(AsyncSelectTest, ConnectThatSucceedsPostsConnectThenOneWrite) {
    const LoopbackListener listener;
    const SOCKET s = NewSocket();
    ASSERT_EQ(Connect(s, Loopback(listener.Port())), kSocketError);
    EXPECT_EQ(WSAGetLastError(), kWSAEWOULDBLOCK);
    EXPECT_TRUE(seen_.empty()) << "nothing is delivered inside the call";
    WaitFor(2);
    Settle();
    EXPECT_EQ(seen_, (std::vector<Notification>{{kFdConnect, 0}, {kFdWrite, 0}}));
}

TEST_F(AsyncSelectTest, RefusedConnectPostsOnlyConnectWithItsError) {
    const ClosedPort closed;
    const SOCKET s = NewSocket();
    ASSERT_EQ(Connect(s, Loopback(closed.Port())), kSocketError);
    WaitFor(1);
    Settle();
    EXPECT_EQ(seen_, (std::vector<Notification>{{kFdConnect, kWSAECONNREFUSED}}));
}

TEST_F(AsyncSelectTest, UnconnectedSocketPostsNothing) {
    NewSocket();
    Settle();
    EXPECT_TRUE(seen_.empty());
}

TEST_F(AsyncSelectTest, ReadIsPostedOnceUntilReceiveAndAgainWhileDataRemains) {
    const LoopbackListener listener;
    auto [s, server] = ConnectedPair(listener);
    server.Send(std::string(100, 'x'));
    WaitFor(1);
    Settle();
    ASSERT_EQ(seen_, (std::vector<Notification>{{kFdRead, 0}})) << "one read until a receive";

    char buffer[100];
    ASSERT_EQ(Recv(s, buffer, 50), 50);
    WaitFor(2);
    Settle();
    EXPECT_EQ(Events(kFdRead).size(), 2u) << "50 bytes remain";

    ASSERT_EQ(Recv(s, buffer, 100), 50);
    Settle();
    EXPECT_EQ(Events(kFdRead).size(), 2u) << "nothing remains";
    EXPECT_EQ(Recv(s, buffer, 100), kSocketError);
    EXPECT_EQ(WSAGetLastError(), kWSAEWOULDBLOCK);
}

TEST_F(AsyncSelectTest, WriteComesAgainOnlyAfterAWouldBlockSend) {
    const LoopbackListener listener;
    auto [s, server] = ConnectedPair(listener);
    ASSERT_EQ(Send(s, "hello", 5), 5);
    Settle();
    EXPECT_TRUE(Events(kFdWrite).empty()) << "a send that succeeds is not followed by a write";

    const std::string chunk(65536, 'y');
    int sent = 0;
    while (Send(s, chunk.data(), static_cast<int>(chunk.size())) != kSocketError) {
        ++sent;
        ASSERT_LT(sent, 10000);
    }
    ASSERT_EQ(WSAGetLastError(), kWSAEWOULDBLOCK);
    Settle();
    EXPECT_TRUE(Events(kFdWrite).empty()) << "the buffer is still full";
    while (!server.ReceiveAvailable().empty()) {
    }
    WaitFor(1);
    Settle();
    EXPECT_EQ(Events(kFdWrite), (std::vector<Notification>{{kFdWrite, 0}}));
}

TEST_F(AsyncSelectTest, AcceptIsPostedOnceUntilAcceptAndAgainWhileConnectionsWait) {
    const SOCKET listening = NewSocket();
    ASSERT_EQ(Bind(listening, Loopback(0)), 0);
    ASSERT_EQ(Listen(listening, 5), 0);
    SockAddrIn local;
    ASSERT_EQ(GetSockName(listening, local), 0);
    const LoopbackConnection first = LoopbackConnection::Connect(Ntohs(local.Port));
    const LoopbackConnection second = LoopbackConnection::Connect(Ntohs(local.Port));
    WaitFor(1);
    Settle();
    ASSERT_EQ(seen_, (std::vector<Notification>{{kFdAccept, 0}}));

    SockAddrIn peer;
    const SOCKET accepted = Accept(listening, &peer);
    ASSERT_NE(accepted, kInvalidSocket);
    sockets_.push_back(accepted);
    EXPECT_EQ(peer.Address, InetAddr("127.0.0.1"));
    WaitFor(2);
    Settle();
    EXPECT_EQ(Events(kFdAccept).size(), 2u) << "the second connection waits";

    sockets_.push_back(Accept(listening, nullptr));
    Settle();
    EXPECT_EQ(Events(kFdAccept).size(), 2u);
    EXPECT_EQ(Accept(listening, nullptr), kInvalidSocket);
    EXPECT_EQ(WSAGetLastError(), kWSAEWOULDBLOCK);
}

// The platform copies the listener's selection to the accepted socket: its events come to the
// same window as the same message, with the new socket in wParam, before it is selected itself.
TEST_F(AsyncSelectTest, AcceptedSocketHasTheListenersSelection) {
    const SOCKET listening = NewSocket();
    ASSERT_EQ(Bind(listening, Loopback(0)), 0);
    ASSERT_EQ(Listen(listening, 5), 0);
    SockAddrIn local;
    ASSERT_EQ(GetSockName(listening, local), 0);
    const LoopbackConnection client = LoopbackConnection::Connect(Ntohs(local.Port));
    WaitFor(1);
    const SOCKET accepted = Accept(listening, nullptr);
    ASSERT_NE(accepted, kInvalidSocket);
    sockets_.push_back(accepted);
    std::vector<int32_t> acceptedEvents;
    OnNotification = [&](SOCKET socket, const Notification& n) {
        if (socket == accepted) {
            acceptedEvents.push_back(n.Event);
        }
    };
    client.Send("hi");
    platform::RunUntil([&] { return acceptedEvents.size() >= 2; }, 3s);
    Settle();
    std::sort(acceptedEvents.begin(), acceptedEvents.end());
    EXPECT_EQ(acceptedEvents, (std::vector<int32_t>{kFdRead, kFdWrite}))
        << "no connect event for an accepted connection";

    char buffer[2];
    ASSERT_EQ(Recv(accepted, buffer, sizeof buffer), 2);
    ASSERT_EQ(WSAAsyncSelect(accepted, window_, kMessage, kFdClose), 0);
    acceptedEvents.clear();
    client.Send("more");
    Settle();
    EXPECT_TRUE(acceptedEvents.empty()) << "its own selection replaces the listener's";
}

// A listener has no connection to shut down, whichever direction is asked; it goes on listening.
TEST_F(AsyncSelectTest, ShutdownOfAListenerFailsAsNotConnected) {
    const SOCKET listening = NewSocket();
    ASSERT_EQ(Bind(listening, Loopback(0)), 0);
    ASSERT_EQ(Listen(listening, 5), 0);
    for (const int how : {0, 1, 2}) {
        EXPECT_EQ(Shutdown(listening, how), kSocketError) << how;
        EXPECT_EQ(WSAGetLastError(), kWSAENOTCONN) << how;
    }
    SockAddrIn local;
    ASSERT_EQ(GetSockName(listening, local), 0);
    const LoopbackConnection client = LoopbackConnection::Connect(Ntohs(local.Port));
    WaitFor(1);
    EXPECT_EQ(seen_, (std::vector<Notification>{{kFdAccept, 0}}));
    const SOCKET accepted = Accept(listening, nullptr);
    EXPECT_NE(accepted, kInvalidSocket);
    sockets_.push_back(accepted);
}

TEST_F(AsyncSelectTest, GracefulCloseComesOnceAfterTheData) {
    const LoopbackListener listener;
    auto [s, server] = ConnectedPair(listener);
    std::string received;
    OnNotification = [&](SOCKET socket, const Notification& n) {
        if (n.Event == kFdRead) {
            char buffer[2];  // small reads: several read events
            const int count = Recv(socket, buffer, sizeof buffer);
            if (count > 0) {
                received.append(buffer, static_cast<size_t>(count));
            }
        }
    };
    server.Send("hello");
    server.Close();
    platform::RunUntil([&] { return !Events(kFdClose).empty(); }, 3s);
    Settle();
    EXPECT_EQ(received, "hello");
    ASSERT_EQ(seen_.back(), (Notification{kFdClose, 0}));
    EXPECT_EQ(Events(kFdClose).size(), 1u);
    EXPECT_EQ(Events(kFdRead).size(), 3u);
    char buffer[4];
    EXPECT_EQ(Recv(s, buffer, sizeof buffer), 0);
}

TEST_F(AsyncSelectTest, ResetIsToldFromGracefulClose) {
    if (testing::UnderWine()) {
        GTEST_SKIP() << "needs a real Windows run: wine gives FD_CLOSE with error 0 and recv 0 "
                        "after a reset";
    }
    const LoopbackListener listener;
    auto [s, server] = ConnectedPair(listener);
    server.CloseWithReset();
    WaitFor(1);
    Settle();
    EXPECT_EQ(seen_, (std::vector<Notification>{{kFdClose, kWSAECONNRESET}}));
    char buffer[4];
    EXPECT_EQ(Recv(s, buffer, sizeof buffer), kSocketError);
    EXPECT_EQ(WSAGetLastError(), kWSAECONNRESET);
}

TEST_F(AsyncSelectTest, LocalShutdownThenPeerCloseGivesOneClose) {
    const LoopbackListener listener;
    auto [s, server] = ConnectedPair(listener);
    ASSERT_EQ(Shutdown(s, kSdSend), 0);
    EXPECT_EQ(Send(s, "x", 1), kSocketError);
    EXPECT_EQ(WSAGetLastError(), kWSAESHUTDOWN);
    EXPECT_TRUE(server.ReceiveAvailable().empty());
    server.Close();
    WaitFor(1);
    Settle();
    EXPECT_EQ(seen_, (std::vector<Notification>{{kFdClose, 0}}));
}

TEST_F(AsyncSelectTest, ClosingASocketDropsItsQueuedNotifications) {
    const LoopbackListener listener;
    auto [s, server] = ConnectedPair(listener);
    // The read event is queued in the same pass behind a message whose handler closes the socket.
    OnNotification = nullptr;
    bool closed = false;
    platform::SetWindowProc(window_, [&](WindowHandle, MessageId id, WParam, LParam) -> intptr_t {
        if (id == kMessage + 1) {
            closed = CloseSocket(s) == 0;
        } else if (id == kMessage) {
            seen_.push_back({});
        }
        return 0;
    });
    ASSERT_TRUE(platform::PostWindowMessage(window_, kMessage + 1, 0, 0));
    server.Send("late");
    std::this_thread::sleep_for(20ms);
    Settle();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(seen_.empty());
    sockets_.clear();
}

TEST_F(AsyncSelectTest, DatagramSocketIsWritableOnceAndReadsEachDatagram) {
    const SOCKET receiver = Selected(Socket(SocketKind::Datagram));
    ASSERT_EQ(Bind(receiver, Loopback(0)), 0);
    SockAddrIn local;
    ASSERT_EQ(GetSockName(receiver, local), 0);
    WaitFor(1);
    ASSERT_EQ(seen_, (std::vector<Notification>{{kFdWrite, 0}}));

    const SOCKET sender = Socket(SocketKind::Datagram);
    sockets_.push_back(sender);
    ASSERT_EQ(SendTo(sender, "datagram", 8, local), 8);
    WaitFor(2);
    char small[4];
    SockAddrIn from;
    EXPECT_EQ(RecvFrom(receiver, small, sizeof small, &from), kSocketError);
    EXPECT_EQ(WSAGetLastError(), kWSAEMSGSIZE) << "a truncated datagram fails as on the platform";
    EXPECT_EQ(std::string(small, 4), "data");
    EXPECT_EQ(from.Address, InetAddr("127.0.0.1"));
    Settle();
    EXPECT_EQ(Events(kFdRead).size(), 1u);
}

}  // namespace
}  // namespace quillpost::winsock
