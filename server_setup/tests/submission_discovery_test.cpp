#include "server_setup/submission_discovery.h"

#include <gtest/gtest.h>

#include "socket_service/winsock/resolver_testing_p.h"
#include "test_support/fake_dns_server.h"

namespace quillpost {
namespace {

using namespace std::chrono_literals;
using enum Security;
using testing::FakeDnsServer;
using ws2_32_dll::ServiceRecord;

// A completion that brought no server.
const std::optional<std::optional<SubmissionServer>> kNothingFound{std::in_place};

// The fake server is the only DNS server the resolver knows, so nothing leaves the machine.
class SubmissionDiscoveryTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(winsock::UseDnsServersForTesting(dns_.Address())); }

    // The completion's argument; the outer nullopt when none came.
    std::optional<std::optional<SubmissionServer>> Discover(std::string_view domain,
                                                            std::chrono::milliseconds limit = 3s) {
        std::optional<std::optional<SubmissionServer>> found;
        EXPECT_TRUE(discovery_.Start(
            domain, [&](std::optional<SubmissionServer> server) { found = std::move(server); }));
        platform::RunUntil([&] { return found.has_value(); }, limit);
        return found;
    }

    FakeDnsServer dns_{
        {},
        {
            {"_submissions._tcp.both.test.",
             {{20, 0, 465, "slow.both.test."},
              {10, 1, 465, "b.both.test."},
              {10, 9, 1465, "a.both.test."}}},
            {"_submission._tcp.both.test.", {{0, 0, 587, "starttls.both.test."}}},
            {"_submissions._tcp.starttls.test.", {{0, 0, 0, "."}}},
            {"_submission._tcp.starttls.test.", {{0, 0, 587, "mail.starttls.test."}}},
            {"_submission._tcp.xn--e1afmkfd.xn--p1ai.",
             {{0, 0, 587, "smtp.xn--e1afmkfd.xn--p1ai."}}},
            {"_submission._tcp.none.test.", {{0, 0, 0, "."}}},
        }};
    SubmissionDiscovery discovery_;
};

TEST_F(SubmissionDiscoveryTest, ImplicitTlsRecordsComeFirstAndTheBestOneWins) {
    EXPECT_EQ(Discover("both.test"), SubmissionServer({"a.both.test", 1465, ImplicitTls}));
}

TEST_F(SubmissionDiscoveryTest, StartTlsRecordsWhenNoImplicitTlsIsOffered) {
    EXPECT_EQ(Discover("starttls.test"), SubmissionServer({"mail.starttls.test", 587, StartTls}));
    EXPECT_EQ(Discover("Пример.рф"),
              SubmissionServer({"smtp.xn--e1afmkfd.xn--p1ai", 587, StartTls}));
}

TEST_F(SubmissionDiscoveryTest, NothingFoundEndsInNullopt) {
    for (std::string_view domain : {"nowhere.test", "none.test"}) {
        EXPECT_EQ(Discover(domain), kNothingFound) << domain;
    }
}

TEST_F(SubmissionDiscoveryTest, SilentServerEndsInNulloptAfterOneQuestion) {
    EXPECT_EQ(Discover("silent.test", 10s), kNothingFound);
    EXPECT_EQ(dns_.QueriesSeen(), 2) << "one question, asked twice";
}

TEST_F(SubmissionDiscoveryTest, InvalidDomainsDoNotStart) {
    for (std::string_view domain : {"", "☃.net"}) {
        EXPECT_FALSE(discovery_.Start(domain, [](auto) { ADD_FAILURE(); })) << domain;
    }
    EXPECT_EQ(dns_.QueriesSeen(), 0);
}

TEST(PreferredRecordTest, LowestPriorityThenHighestWeight) {
    using Records = std::vector<ServiceRecord>;
    EXPECT_EQ(PreferredRecord(Records{}), std::nullopt);
    EXPECT_EQ(PreferredRecord(Records{{0, 0, 0, ""}}), std::nullopt);
    EXPECT_EQ(PreferredRecord(Records{{0, 0, 587, ""}}), std::nullopt);
    EXPECT_EQ(PreferredRecord(Records{{5, 0, 1, "b"}, {1, 0, 2, "a"}}),
              (ServiceRecord{1, 0, 2, "a"}));
    EXPECT_EQ(PreferredRecord(Records{{1, 1, 1, "b"}, {1, 7, 2, "a"}}),
              (ServiceRecord{1, 7, 2, "a"}));
}

TEST(InMailDomainTest, OnlyTheDomainAndNamesBelowItBelongToIt) {
    struct Case {
        std::string_view Host, Domain;
        bool Belongs;
    };
    for (const Case& c : {
             Case{"example.org", "example.org", true},
             Case{"smtp.example.org.", "Example.ORG", true},
             Case{"mail.xn--e1afmkfd.xn--p1ai", "Пример.рф", true},
             Case{"smtp.other.net", "example.org", false},
             Case{"badexample.org", "example.org", false},
             Case{"example.org.evil.net", "example.org", false},
             Case{"smtp.example.org", "☃.net", false},
         }) {
        EXPECT_EQ(InMailDomain(c.Host, c.Domain), c.Belongs) << c.Host << " in " << c.Domain;
    }
}

}  // namespace
}  // namespace quillpost
