#include <gtest/gtest.h>

#include <sched.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/error_record.h"
#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/winsock/winsock.h"
#include "test_support/closed_port.h"
#include "test_support/fake_dns_server.h"
#include "test_support/loopback_listener.h"

// A connection that cannot be made is told at once, once, with its Windows Sockets number:
// raised by Connect when the platform refuses at once, else the Error event.
namespace quillpost {
namespace {

using namespace std::chrono_literals;
using testing::ClosedPort;
using testing::FakeDnsServer;
using testing::LoopbackListener;
using testing::Pump;
using testing::PumpFor;
using testing::WinsockEventLog;

// Connects and returns every event until the control has settled, a raised error as "Raised".
std::vector<std::string> ConnectAndLog(Winsock& control, const std::string& host, int32_t port) {
    WinsockEventLog log(control);
    try {
        control.Connect(host, port);
    } catch (const RaisedError& error) {
        log.Add("Raised " + std::to_string(error.Record().Number) + " " + error.Record().Source);
    }
    Pump([&] { return !log.Lines().empty(); });
    PumpFor(100ms);
    return log.Lines();
}

struct ConnectFailure {
    const char* name;
    const char* host;
    bool closedPort;  // else port 0
    std::vector<std::string> events;
    int32_t state;
};

void PrintTo(const ConnectFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class WinsockConnectFailure : public ::testing::TestWithParam<ConnectFailure> {};

TEST_P(WinsockConnectFailure, IsToldOnceWithItsNumber) {
    const FakeDnsServer dns({});
    const ClosedPort closed;
    Winsock control;
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    EXPECT_EQ(ConnectAndLog(control, GetParam().host, GetParam().closedPort ? closed.Port() : 0),
              GetParam().events);
    EXPECT_EQ(control.State(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    RefusedUnknownAndPortZero, WinsockConnectFailure,
    ::testing::Values(
        ConnectFailure{"RefusedByAddress", "127.0.0.1", true, {"Error 10061 source=''"}, sckError},
        ConnectFailure{"RefusedByName", "localhost", true, {"Error 10061 source=''"}, sckError},
        ConnectFailure{
            "UnknownName", "nowhere.quillpost.test", true, {"Error 11001 source=''"}, sckError},
        ConnectFailure{
            "PortZeroByAddress", "127.0.0.1", false, {"Raised 10049 CSocket.Connect"}, sckClosed},
        ConnectFailure{"PortZeroByName",
                       "localhost",
                       false,
                       {"Error 10049 source='CSocket.PostGetHostEvent'"},
                       sckHostResolved}),
    [](const auto& info) { return std::string(info.param.name); });

// A network namespace of its own, with the loopback down, has no route anywhere: nothing is
// sent. It needs the right to make one; the thread's loop and sockets are its own.
TEST(WinsockConnectFailure, UnreachableNetworkIsToldAtOnce) {
    std::vector<std::vector<std::string>> logs;
    bool isolated = false;
    std::thread isolatedThread([&] {
        isolated = unshare(CLONE_NEWNET) == 0;
        if (!isolated) {
            return;
        }
        for (const char* host : {"127.0.0.1", "localhost"}) {
            Winsock control;
            logs.push_back(ConnectAndLog(control, host, 25));
        }
    });
    isolatedThread.join();
    if (!isolated) {
        GTEST_SKIP() << "no right to make a network namespace";
    }
    EXPECT_EQ(logs, (std::vector<std::vector<std::string>>{
                        {"Raised 10051 CSocket.Connect"},
                        {"Error 10051 source='CSocket.PostGetHostEvent'"}}));
}

// After an address of a name fails, ConnectNextAddress connects to the name's next one; a dotted
// host, or a name whose addresses are all tried, has none.
TEST(WinsockConnectFailure, NextAddressOfTheNameIsTriedOnRequest) {
    const LoopbackListener listener;
    const FakeDnsServer dns({{"two.quillpost.test.",
                              {winsock::InetAddr("127.0.0.2"), winsock::InetAddr("127.0.0.1")}}});
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    Winsock control;
    WinsockEventLog log(control);
    control.Connect("two.quillpost.test", listener.Port());
    ASSERT_TRUE(Pump([&] { return !log.Lines().empty(); }));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error 10061 source=''"}));
    EXPECT_EQ(control.RemoteHostIP(), "127.0.0.2");

    EXPECT_TRUE(control.ConnectNextAddress());
    ASSERT_TRUE(Pump([&] { return control.State() == sckConnected; }));
    EXPECT_EQ(control.RemoteHostIP(), "127.0.0.1");
    EXPECT_EQ(control.RemoteHost(), "two.quillpost.test");
    EXPECT_FALSE(control.ConnectNextAddress());
    EXPECT_EQ(control.State(), sckConnected) << "nothing left: the connection stays";

    control.CloseSocket();
    control.CloseSocket();
    const ClosedPort closed;
    EXPECT_EQ(ConnectAndLog(control, "127.0.0.1", closed.Port()),
              (std::vector<std::string>{"Error 10061 source=''"}));
    EXPECT_FALSE(control.ConnectNextAddress());
}

}  // namespace
}  // namespace quillpost
