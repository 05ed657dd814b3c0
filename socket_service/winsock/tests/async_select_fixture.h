#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "socket_service/loop/message_loop.h"
#include "socket_service/winsock/winsock.h"
#include "test_support/loopback_listener.h"

namespace quillpost::winsock {

using namespace std::chrono_literals;
using platform::LParam;
using platform::MessageId;
using platform::WindowHandle;
using platform::WParam;
using testing::LoopbackConnection;
using testing::LoopbackListener;

constexpr int32_t kAllEvents = kFdRead | kFdWrite | kFdAccept | kFdConnect | kFdClose;

struct Notification {
    int32_t Event;
    int32_t Error;
    bool operator==(const Notification&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notification& n) {
    return out << "{event " << n.Event << ", error " << n.Error << "}";
}

// A hidden window that records every notification of one socket message; OnNotification lets a
// test act inside the handler, as a control would.
class AsyncSelectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WSAData data;
        ASSERT_EQ(WSAStartup(0x0101, data), 0);
        window_ = platform::CreateHiddenWindow("STATIC", "test");
        platform::SetWindowProc(window_,
                                [this](WindowHandle, MessageId id, WParam w, LParam l) -> intptr_t {
                                    if (id == kMessage) {
                                        const Notification n{static_cast<int32_t>(l & 0xFFFF),
                                                             static_cast<int32_t>(l >> 16)};
                                        seen_.push_back(n);
                                        if (OnNotification) {
                                            OnNotification(static_cast<SOCKET>(w), n);
                                        }
                                    }
                                    return 0;
                                });
    }

    void TearDown() override {
        for (SOCKET s : sockets_) {
            CloseSocket(s);
        }
        platform::DestroyWindow(window_);
        WSACleanup();
    }

    SOCKET Selected(SOCKET s) {
        sockets_.push_back(s);
        EXPECT_EQ(WSAAsyncSelect(s, window_, kMessage, kAllEvents), 0);
        return s;
    }

    SOCKET NewSocket() { return Selected(Socket(SocketKind::Stream)); }

    static SockAddrIn Loopback(uint16_t port) { return {Htons(port), InetAddr("127.0.0.1")}; }

    // A client socket connected to the listener, and the listener's end of it; the connect and
    // first write notifications are taken.
    std::pair<SOCKET, LoopbackConnection> ConnectedPair(const LoopbackListener& listener) {
        const SOCKET s = NewSocket();
        EXPECT_EQ(Connect(s, Loopback(listener.Port())), kSocketError);
        EXPECT_EQ(WSAGetLastError(), kWSAEWOULDBLOCK);
        LoopbackConnection server = listener.Accept();
        WaitFor(2);
        seen_.clear();
        return {s, std::move(server)};
    }

    void WaitFor(std::size_t count) {
        platform::RunUntil([&] { return seen_.size() >= count; }, 3s);
    }

    // Lets the loop run long enough for anything still due to arrive.
    void Settle() {
        platform::RunUntil([] { return false; }, 100ms);
    }

    std::vector<Notification> Events(int32_t event) const {
        std::vector<Notification> matching;
        for (const auto& n : seen_) {
            if (n.Event == event) {
                matching.push_back(n);
            }
        }
        return matching;
    }

    static constexpr MessageId kMessage = 0x8001;
    WindowHandle window_ = 0;
    std::vector<Notification> seen_;
    std::vector<SOCKET> sockets_;
    std::function<void(SOCKET, const Notification&)> OnNotification;
};

}  // namespace quillpost::winsock
