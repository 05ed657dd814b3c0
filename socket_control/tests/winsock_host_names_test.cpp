#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/winsock/winsock.h"
#include "test_support/fake_dns_server.h"
#include "test_support/loopback_listener.h"

// The names read back after a connect or a datagram come from the hosts file or the machine's
// own name, else the dotted address: the loop never waits for a DNS server. 127.0.0.1 is
// "localhost" in the hosts file; 127.0.0.5, another address of the loopback, is in none.
namespace quillpost {
namespace {

using testing::FakeDnsServer;
using testing::LoopbackListener;
using testing::Pump;

std::string MachineName() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

struct NameCase {
    const char* name;
    const char* localAddress;
    std::string expected;
};

void PrintTo(const NameCase& names, std::ostream* out) {
    *out << names.name;
}

class WinsockNamesWithoutDns : public ::testing::TestWithParam<NameCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(winsock::UseDnsServersForTesting(dns_.Address())); }
    void TearDown() override { EXPECT_EQ(dns_.QueriesSeen(), 0); }

    FakeDnsServer dns_{{}};
};

TEST_P(WinsockNamesWithoutDns, LocalHostNameAfterConnect) {
    const LoopbackListener listener;
    Winsock control;
    int32_t anyPort = 0;
    std::string local = GetParam().localAddress;
    control.Bind(anyPort, local);
    control.Connect("127.0.0.1", listener.Port());
    ASSERT_TRUE(Pump([&] { return control.State() == sckConnected; }));
    EXPECT_EQ(control.LocalIP(), GetParam().localAddress);
    EXPECT_EQ(control.LocalHostName(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(HostsFileOrMachineName, WinsockNamesWithoutDns,
                         ::testing::Values(NameCase{"InTheHostsFile", "127.0.0.1", "localhost"},
                                           NameCase{"NotInIt", "127.0.0.5", MachineName()}),
                         [](const auto& info) { return std::string(info.param.name); });

class WinsockSenderNamesWithoutDns : public WinsockNamesWithoutDns {};

TEST_P(WinsockSenderNamesWithoutDns, RemoteHostAfterADatagram) {
    Winsock receiver;
    receiver.SetProtocol(sckUDPProtocol);
    int32_t anyPort = 0;
    std::string loopback = "127.0.0.1";
    receiver.Bind(anyPort, loopback);
    winsock::SockAddrIn bound;
    ASSERT_EQ(winsock::GetSockName(receiver.SocketHandle(), bound), 0);

    const winsock::SOCKET sender = winsock::Socket(winsock::SocketKind::Datagram);
    ASSERT_EQ(winsock::Bind(sender, {0, winsock::InetAddr(GetParam().localAddress)}), 0);
    ASSERT_EQ(winsock::SendTo(sender, "hi", 2, bound), 2);
    ASSERT_TRUE(Pump([&] { return receiver.BytesReceived() == 2; }));
    winsock::CloseSocket(sender);
    EXPECT_EQ(receiver.RemoteHostIP(), GetParam().localAddress);
    EXPECT_EQ(receiver.RemoteHost(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(HostsFileOrDottedAddress, WinsockSenderNamesWithoutDns,
                         ::testing::Values(NameCase{"InTheHostsFile", "127.0.0.1", "localhost"},
                                           NameCase{"NotInIt", "127.0.0.5", "127.0.0.5"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillpost
