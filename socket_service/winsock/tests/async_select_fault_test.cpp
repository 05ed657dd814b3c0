#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "socket_service/winsock/tests/async_select_fixture.h"
#include "test_support/thread_cpu_time.h"
#include "test_support/under_wine.h"

// Notifications when the connection or the program misbehaves: resets that the owner's own calls
// meet first, messages about a socket that has gone, sockets shut down for good.
namespace quillpost::winsock {
namespace {

using testing::ThreadCpuTime;

void LetTheLoopbackDeliver() {
    std::this_thread::sleep_for(20ms);
}

// What the owner does after the peer's reset, before the loop has looked at the socket.
struct ResetMetFirst {
    const char* name;
    std::function<void(SOCKET s, LoopbackConnection& peer)> act;
    int32_t error;  // what that call fails with
};

void PrintTo(const ResetMetFirst& reset, std::ostream* out) {
    *out << reset.name;
}

class AsyncSelectResetMetFirst : public AsyncSelectTest,
                                 public ::testing::WithParamInterface<ResetMetFirst> {};

TEST_P(AsyncSelectResetMetFirst, CloseCarriesTheResetAndReceivesKeepFailing) {
    if (testing::UnderWine()) {
        GTEST_SKIP() << "needs a real Windows run: wine gives FD_CLOSE with error 0 and recv 0 "
                        "after a reset";
    }
    const LoopbackListener listener;
    auto [s, peer] = ConnectedPair(listener);
    GetParam().act(s, peer);
    EXPECT_EQ(WSAGetLastError(), GetParam().error);
    WaitFor(1);
    Settle();
    EXPECT_EQ(seen_, (std::vector<Notification>{{kFdClose, kWSAECONNRESET}}));
    char buffer[4];
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Recv(s, buffer, sizeof buffer), kSocketError);
        EXPECT_EQ(WSAGetLastError(), kWSAECONNRESET) << "not read as a graceful close";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReceiveAndSend, AsyncSelectResetMetFirst,
    ::testing::Values(ResetMetFirst{"Receive",
                                    [](SOCKET s, LoopbackConnection& peer) {
                                        peer.CloseWithReset();
                                        LetTheLoopbackDeliver();
                                        char buffer[4];
                                        EXPECT_EQ(Recv(s, buffer, sizeof buffer), kSocketError);
                                    },
                                    kWSAECONNRESET},
                      ResetMetFirst{"Send",
                                    [](SOCKET s, LoopbackConnection& peer) {
                                        peer.CloseWithReset();
                                        LetTheLoopbackDeliver();
                                        EXPECT_EQ(Send(s, "x", 1), kSocketError);
                                    },
                                    kWSAECONNRESET},
                      // The peer closes, the first send goes out, the peer answers it with a
                      // reset, and the second send meets it.
                      ResetMetFirst{"SendAfterThePeerClosed",
                                    [](SOCKET s, LoopbackConnection& peer) {
                                        peer.Close();
                                        LetTheLoopbackDeliver();
                                        EXPECT_EQ(Send(s, "x", 1), 1);
                                        LetTheLoopbackDeliver();
                                        EXPECT_EQ(Send(s, "y", 1), kSocketError);
                                    },
                                    kWSAECONNRESET}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AsyncSelectTest, MessageAboutASocketDiesWithIt) {
    const LoopbackListener listener;
    auto [s, peer] = ConnectedPair(listener);
    ASSERT_TRUE(platform::PostSocketMessage(window_, kMessage, s, kFdWrite));
    ASSERT_EQ(CloseSocket(s), 0);
    sockets_.clear();
    const SOCKET next = NewSocket();
    ASSERT_EQ(next, s) << "the number comes back with the next socket";
    Settle();
    EXPECT_TRUE(seen_.empty()) << "an unconnected socket has nothing to tell";
}

struct ShutForGood {
    const char* name;
    int how;
};

void PrintTo(const ShutForGood& shut, std::ostream* out) {
    *out << shut.name;
}

class AsyncSelectShutForGood : public AsyncSelectTest,
                               public ::testing::WithParamInterface<ShutForGood> {};

// Epoll reports such a socket hung up for ever: polled, it would spin the loop.
TEST_P(AsyncSelectShutForGood, LeavesTheLoopIdle) {
    const LoopbackListener listener;
    auto [s, peer] = ConnectedPair(listener);
    ASSERT_EQ(Shutdown(s, GetParam().how), 0);
    Settle();
    seen_.clear();
    const auto cpuBefore = ThreadCpuTime();
    platform::RunUntil([] { return false; }, 300ms);
    EXPECT_LT(ThreadCpuTime() - cpuBefore, 150ms) << "the loop waited idle";
    EXPECT_TRUE(seen_.empty());
}

INSTANTIATE_TEST_SUITE_P(BothWays, AsyncSelectShutForGood,
                         ::testing::Values(ShutForGood{"ConnectedBothWays", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillpost::winsock
