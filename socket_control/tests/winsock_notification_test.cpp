#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "socket_control/tests/connected_control.h"
#include "socket_control/tests/winsock_event_log.h"
#include "socket_service/winsock/winsock.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {
namespace {

using namespace std::chrono_literals;
using testing::ConnectedControl;
using testing::PumpFor;

// Another owner of a socket, as the socket service sees it: records the events it is told.
class SocketOwner : public ws2_32_dll::SocketEventSink {
  public:
    void PostSocketEvent(int32_t lngEvent, int32_t lngError) override {
        Events.emplace_back(lngEvent, lngError);
    }
    void PostGetHostEvent(int32_t, uint32_t, std::string&, int32_t&) override {}

    std::vector<std::pair<int32_t, int32_t>> Events;
};

// The write notification a send posts belongs to the socket it was sent on: it must not reach
// the next socket that gets the same number.
TEST_F(ConnectedControl, WriteNotificationItPostsDiesWithItsSocket) {
    Winsock keepsServiceWindow;  // so that a message queued before the close could still come
    keepsServiceWindow.SetProtocol(sckUDPProtocol);
    keepsServiceWindow.SetRemoteHost("127.0.0.1");
    control_.SendData(std::string("x"));
    const int32_t number = control_.SocketHandle();
    control_.CloseSocket();
    control_.CloseSocket();
    ASSERT_EQ(control_.SocketHandle(), -1);

    const auto owner = std::make_shared<SocketOwner>();
    const winsock::SOCKET next = winsock::Socket(winsock::SocketKind::Stream);
    ASSERT_EQ(next, number) << "the number comes back with the next socket";
    ASSERT_TRUE(ws2_32_dll::RegisterSocket(next, owner));
    PumpFor(100ms);
    EXPECT_EQ(owner->Events, (std::vector<std::pair<int32_t, int32_t>>{}))
        << "an unconnected socket has nothing to tell";
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Connect", "SendProgress 1 0"}));
    ws2_32_dll::UnregisterSocket(next);
    winsock::CloseSocket(next);
}

}  // namespace
}  // namespace quillpost
