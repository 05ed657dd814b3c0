#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "common/error_record.h"
#include "socket_service/tests/recording_sink.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/ws2_32_dll.h"
#include "test_support/fake_dns_server.h"

namespace quillpost::ws2_32_dll {
namespace {

using namespace std::chrono_literals;
using testing::FakeDnsServer;
using testing::RecordingSink;
using HostEvent = RecordingSink::HostEvent;

const uint32_t kLoopback = winsock::InetAddr("127.0.0.1");
const uint32_t kMailHost = winsock::InetAddr("127.0.0.42");

// Every look-up here stays on the machine: names come from /etc/hosts or from the fake server,
// which is the only DNS server the resolver knows.
class HostLookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitWinsockService();
        ASSERT_TRUE(winsock::UseDnsServersForTesting(dns_.Address()));
        socket_ = winsock::Socket(winsock::SocketKind::Stream);
        ASSERT_TRUE(RegisterSocket(socket_, sink_));  // the window the completions go to
    }

    void TearDown() override {
        UnregisterSocket(socket_);
        winsock::CloseSocket(socket_);
        CleanupWinsockService();
    }

    void WaitForHostEvents(const RecordingSink& sink, std::size_t count,
                           std::chrono::milliseconds limit = 3s) {
        platform::RunUntil([&] { return sink.HostEvents.size() >= count; }, limit);
    }

    FakeDnsServer dns_{
        {{"mail.quillpost.test.", {kMailHost}}, {"two.quillpost.test.", {kMailHost, kLoopback}}}};
    std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
    winsock::SOCKET socket_ = winsock::kInvalidSocket;
};

TEST_F(HostLookupTest, LocalhostComesFromTheHostsFileAndLater) {
    const int32_t request = ResolveHost("localhost", sink_);
    ASSERT_NE(request, 0);
    EXPECT_TRUE(sink_->HostEvents.empty()) << "a completion inside the start call waits its turn";
    WaitForHostEvents(*sink_, 1);
    EXPECT_EQ(sink_->HostEvents, (std::vector<HostEvent>{{request, kLoopback, "localhost", 0}}));
    EXPECT_EQ(dns_.QueriesSeen(), 0);
}

// The completion carries the first address; just before it, the owner learns every address in
// the server's order.
TEST_F(HostLookupTest, NameAnsweredByTheServer) {
    const struct {
        const char* name;
        std::vector<uint32_t> addresses;
    } cases[] = {{"mail.quillpost.test", {kMailHost}},
                 {"two.quillpost.test", {kMailHost, kLoopback}}};
    for (const auto& c : cases) {
        const auto sink = std::make_shared<RecordingSink>();
        const int32_t request = ResolveHost(c.name, sink);
        ASSERT_NE(request, 0);
        WaitForHostEvents(*sink, 1);
        EXPECT_EQ(sink->HostEvents, (std::vector<HostEvent>{{request, kMailHost, c.name, 0}}));
        EXPECT_EQ(sink->HostAddresses, (decltype(sink->HostAddresses){{request, c.addresses}}));
    }
}

TEST_F(HostLookupTest, UnknownNameFailsWithHostNotFound) {
    ASSERT_NE(ResolveHost("nowhere.quillpost.test", sink_), 0);
    WaitForHostEvents(*sink_, 1);
    EXPECT_EQ(sink_->HostEvents, (std::vector<HostEvent>{{0, 0, "", winsock::kWSAHOST_NOT_FOUND}}));
}

TEST_F(HostLookupTest, SilentServerEndsInAResolverErrorWithinSeconds) {
    ASSERT_NE(ResolveHost("silent.quillpost.test", sink_), 0);
    WaitForHostEvents(*sink_, 1, 10s);
    ASSERT_EQ(sink_->HostEvents.size(), 1u);
    EXPECT_EQ(sink_->HostEvents[0], (HostEvent{0, 0, "", winsock::kWSATRY_AGAIN}));
}

TEST_F(HostLookupTest, DiscardedLookupsReachNobody) {
    ASSERT_NE(ResolveHost("mail.quillpost.test", sink_), 0);
    ASSERT_NE(ResolveHost("localhost", sink_), 0);
    DiscardLookups(*sink_);
    platform::RunUntil([&] { return dns_.QueriesSeen() > 0; }, 2s);
    platform::RunUntil([] { return false; }, 200ms);
    EXPECT_TRUE(sink_->HostEvents.empty());
}

TEST_F(HostLookupTest, LookupOfAControlThatHasGoneAwayReachesNobody) {
    auto other = std::make_shared<RecordingSink>();
    ASSERT_NE(ResolveHost("localhost", other), 0);
    const int32_t kept = ResolveHost("localhost", sink_);
    other.reset();
    WaitForHostEvents(*sink_, 1);
    EXPECT_EQ(sink_->HostEvents, (std::vector<HostEvent>{{kept, kLoopback, "localhost", 0}}));
}

TEST_F(HostLookupTest, EachRequestKeepsItsOwnBuffer) {
    const int32_t first = ResolveHost("mail.quillpost.test", sink_);
    const int32_t second = ResolveHost("localhost", sink_);
    WaitForHostEvents(*sink_, 2);
    ASSERT_EQ(sink_->HostEvents.size(), 2u);
    EXPECT_EQ(sink_->HostEvents[0], (HostEvent{second, kLoopback, "localhost", 0}));
    EXPECT_EQ(sink_->HostEvents[1], (HostEvent{first, kMailHost, "mail.quillpost.test", 0}));
}

TEST_F(HostLookupTest, RequestHandlesAreNeverZeroAndDiffer) {
    std::set<int32_t> handles;
    for (int i = 0; i < 20; ++i) {
        const int32_t request = ResolveHost("localhost", sink_);
        EXPECT_NE(request, 0);
        handles.insert(request);
    }
    EXPECT_EQ(handles.size(), 20u);
    WaitForHostEvents(*sink_, 20);
}

TEST_F(HostLookupTest, CompletionForAnUnknownRequestChangesNothing) {
    EXPECT_EQ(WindowProc(WindowHandle(), ResolveMessage(), 987654, 0), 0);
    EXPECT_TRUE(sink_->HostEvents.empty());
}

TEST_F(HostLookupTest, SuccessPostedWhileTheLookUpIsInProgressIsNotItsCompletion) {
    const int32_t request = ResolveHost("mail.quillpost.test", sink_);
    EXPECT_EQ(WindowProc(WindowHandle(), ResolveMessage(), request, 0), 0);
    EXPECT_TRUE(sink_->HostEvents.empty());
    WaitForHostEvents(*sink_, 1);
    EXPECT_EQ(sink_->HostEvents,
              (std::vector<HostEvent>{{request, kMailHost, "mail.quillpost.test", 0}}));
}

// The resolver would send to port 53 for a server without its port or with port 0.
class TestDnsServers : public HostLookupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TestDnsServers, MustNameAPortOfTheirOwn) {
    EXPECT_FALSE(winsock::UseDnsServersForTesting(GetParam()));
    const int32_t request = ResolveHost("mail.quillpost.test", sink_);
    WaitForHostEvents(*sink_, 1);
    EXPECT_EQ(sink_->HostEvents,
              (std::vector<HostEvent>{{request, kMailHost, "mail.quillpost.test", 0}}))
        << "the servers set before stay";
}

// "127.0.0.1:5353,127.0.0.1:0" as a test name: "127_0_0_1Port5353And127_0_0_1Port0".
std::string ServersName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name;
    for (const char c : std::string_view(info.param)) {
        name += c == ':'                                      ? "Port"
                : c == ','                                    ? "And"
                : std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c)
                                                              : "_";
    }
    return name.empty() ? "Empty" : name;
}

INSTANTIATE_TEST_SUITE_P(Refused, TestDnsServers,
                         ::testing::Values("127.0.0.1:0", "127.0.0.1", "127.0.0.1:", "127.0.0.1:53",
                                           "127.0.0.1:65536", "127.0.0.1:5x", "",
                                           "127.0.0.1:5353,127.0.0.1:0"),
                         ServersName);

TEST_F(HostLookupTest, LookupWithoutTheWindowCannotStart) {
    UnregisterSocket(socket_);
    ASSERT_EQ(WindowHandle(), 0u);
    EXPECT_EQ(ResolveHost("localhost", sink_), 0);
    EXPECT_EQ(LastErrorRecord().Source, "ws2_32_dll.ResolveHost");
    EXPECT_NE(LastErrorRecord().Number, 0);
    ASSERT_TRUE(RegisterSocket(socket_, sink_));
}

}  // namespace
}  // namespace quillpost::ws2_32_dll
