#include <gtest/gtest.h>

#include <string>

#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/winsock.h"

namespace quillpost {
namespace {

using testing::Pump;
using testing::WinsockEventLog;

int32_t BoundPort(const Winsock& control) {
    winsock::SockAddrIn address;
    EXPECT_EQ(winsock::GetSockName(control.SocketHandle(), address), 0);
    return winsock::Ntohs(address.Port);
}

int32_t BroadcastOption(const Winsock& control) {
    int32_t on = -1;
    EXPECT_EQ(winsock::GetSockOpt(control.SocketHandle(), winsock::SocketOption::Broadcast, on), 0);
    return on;
}

// A UDP control bound to a port of 127.0.0.1.
class UdpReceiver : public ::testing::Test {
  protected:
    void SetUp() override {
        receiver_.SetProtocol(sckUDPProtocol);
        int32_t anyPort = 0;
        std::string loopback = "127.0.0.1";
        receiver_.Bind(anyPort, loopback);
        port_ = BoundPort(receiver_);
        sender_.SetProtocol(sckUDPProtocol);
        sender_.SetRemotePort(port_);
    }

    Winsock receiver_;
    Winsock sender_;
    WinsockEventLog senderLog_{sender_};
    int32_t port_ = 0;
};

// The remote host and port describe the sender of the last datagram.
TEST_F(UdpReceiver, DatagramsRunTogetherAndNameTheirSender) {
    Winsock first;
    first.SetProtocol(sckUDPProtocol);
    first.SetRemotePort(port_);
    first.SetRemoteHost("127.0.0.1");
    first.SendData(std::string("abc"));
    ASSERT_TRUE(Pump([&] { return receiver_.BytesReceived() == 3; }));
    EXPECT_EQ(receiver_.RemotePort(), BoundPort(first));
    sender_.SetRemoteHost("127.0.0.1");
    sender_.SendData(std::string("defgh"));
    EXPECT_EQ(senderLog_.Lines(), std::vector<std::string>{"SendProgress 5 0"});
    ASSERT_TRUE(Pump([&] { return receiver_.BytesReceived() == 8; }));

    TypedValue text;
    receiver_.GetData(text);
    EXPECT_EQ(text, TypedValue(std::string("abcdefgh")));
    EXPECT_EQ(receiver_.RemoteHostIP(), "127.0.0.1");
    EXPECT_EQ(receiver_.RemotePort(), BoundPort(sender_));
    EXPECT_FALSE(receiver_.RemoteHost().empty());
    EXPECT_TRUE(Pump([&] { return senderLog_.Count("SendComplete") == 1; }));
}

TEST_F(UdpReceiver, DestinationByNameIsLookedUpBeforeSending) {
    sender_.SetRemoteHost("localhost");
    EXPECT_EQ(sender_.RemoteHostIP(), "");
    sender_.SendData(std::string("late"));
    EXPECT_EQ(senderLog_.Lines(), std::vector<std::string>{}) << "no event before the look-up";
    ASSERT_TRUE(Pump([&] { return senderLog_.Contains("SendComplete"); }));
    EXPECT_EQ(senderLog_.Lines(), (std::vector<std::string>{"SendProgress 4 0", "SendComplete"}));
    EXPECT_EQ(sender_.RemoteHostIP(), "127.0.0.1");
    ASSERT_TRUE(Pump([&] { return receiver_.BytesReceived() == 4; }));
}

TEST(WinsockUdp, BroadcastOptionFollowsTheRemoteAddress) {
    Winsock control;
    control.SetProtocol(sckUDPProtocol);
    control.SetRemoteHost("127.0.0.1");
    ASSERT_NE(control.SocketHandle(), -1) << "a dotted address creates the UDP socket";
    EXPECT_EQ(BroadcastOption(control), 0);

    control.SetRemoteHost("127.0.0.255");
    EXPECT_NE(BroadcastOption(control), 0);
    EXPECT_EQ(control.RemoteHostIP(), "127.0.0.255");

    control.SetRemoteHost("255.255.255.255");  // not a dotted address to inet_addr: a name
    EXPECT_EQ(control.RemoteHostIP(), "127.0.0.255");
    EXPECT_NE(BroadcastOption(control), 0);

    control.SetRemoteHost("127.0.0.7");
    EXPECT_EQ(BroadcastOption(control), 0);
}

TEST(WinsockUdp, ConnectToDottedAddressKeepsState) {
    Winsock control;
    control.SetProtocol(sckUDPProtocol);
    control.Connect("127.0.0.1", 9);
    EXPECT_EQ(control.State(), sckClosed);
    EXPECT_NE(control.SocketHandle(), -1);
}

}  // namespace
}  // namespace quillpost
