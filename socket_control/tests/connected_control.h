#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/winsock.h"
#include "test_support/loopback_listener.h"

namespace quillpost::testing {

// A control connected to a peer of the test on 127.0.0.1, its events recorded.
class ConnectedControl : public ::testing::Test {
  protected:
    explicit ConnectedControl(int peerReceiveBuffer = 0) : listener_(peerReceiveBuffer) {}

    void SetUp() override {
        control_.Connect("127.0.0.1", listener_.Port());
        peer_.emplace(listener_.Accept());
        ASSERT_TRUE(Pump([&] { return control_.State() == sckConnected; }));
    }

    // Sends the bytes from the peer and runs the loop until they wait in the control.
    void Deliver(const std::string& bytes) {
        const int32_t before = control_.BytesReceived();
        peer_->Send(bytes);
        ASSERT_TRUE(Pump([&] {
            return control_.BytesReceived() == before + static_cast<int32_t>(bytes.size());
        }));
    }

    LoopbackListener listener_;
    Winsock control_;
    WinsockEventLog log_{control_};
    std::optional<LoopbackConnection> peer_;
};

}  // namespace quillpost::testing
