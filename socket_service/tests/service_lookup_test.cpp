#include "socket_service/service_lookup.h"

#include <gtest/gtest.h>

#include <optional>

#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/winsock/winsock_errors.h"
#include "test_support/fake_dns_server.h"

namespace quillpost::ws2_32_dll {
namespace {

using namespace std::chrono_literals;
using testing::FakeDnsServer;

struct Result {
    int32_t Error;
    std::vector<ServiceRecord> Records;
};

// The fake server is the only DNS server the resolver knows, so nothing leaves the machine.
class ServiceLookupTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(winsock::UseDnsServersForTesting(dns_.Address())); }

    std::optional<Result> Look(std::string_view name, std::chrono::milliseconds limit = 3s) {
        std::optional<Result> result;
        EXPECT_TRUE(lookup_.Start(name, [&](int32_t error, std::vector<ServiceRecord> records) {
            result = Result{error, std::move(records)};
        }));
        EXPECT_FALSE(result) << "the completion waits its turn in the loop";
        platform::RunUntil([&] { return result.has_value(); }, limit);
        return result;
    }

    FakeDnsServer dns_{{},
                       {{"_submission._tcp.quillpost.test.",
                         {{10, 5, 587, "mail.quillpost.test."}, {20, 0, 2587, "backup.test."}}},
                        {"_submissions._tcp.quillpost.test.", {{0, 0, 0, "."}}},
                        {"_submissions._tcp.nodata.test.", {}}}};
    ServiceLookup lookup_;
};

TEST_F(ServiceLookupTest, RecordsComeAsTheServerGaveThem) {
    const auto result = Look("_submission._tcp.quillpost.test");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Error, 0);
    EXPECT_EQ(result->Records, (std::vector<ServiceRecord>{{10, 5, 587, "mail.quillpost.test"},
                                                           {20, 0, 2587, "backup.test"}}));
}

TEST_F(ServiceLookupTest, ServiceNotOfferedHasAnEmptyTarget) {
    const auto result = Look("_submissions._tcp.quillpost.test");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Error, 0);
    EXPECT_EQ(result->Records, (std::vector<ServiceRecord>{{0, 0, 0, ""}}));
}

TEST_F(ServiceLookupTest, FailuresCarryTheirNumber) {
    const struct {
        std::string_view name;
        int32_t error;
    } cases[] = {
        {"_submission._tcp.nowhere.test", winsock::kWSAHOST_NOT_FOUND},
        {"_submissions._tcp.nodata.test", winsock::kWSANO_DATA},
    };
    for (const auto& c : cases) {
        const auto result = Look(c.name);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->Error, c.error) << c.name;
        EXPECT_TRUE(result->Records.empty()) << c.name;
    }
}

TEST_F(ServiceLookupTest, SilentServerEndsInTryAgainWithinSeconds) {
    const auto result = Look("_submission._tcp.silent.test", 10s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Error, winsock::kWSATRY_AGAIN);
}

TEST_F(ServiceLookupTest, DroppedOrReplacedLookupsReachNobody) {
    int completions = 0;
    {
        ServiceLookup dropped;
        ASSERT_TRUE(dropped.Start("_submission._tcp.quillpost.test",
                                  [&](int32_t, std::vector<ServiceRecord>) { ++completions; }));
    }
    ASSERT_TRUE(lookup_.Start("_submission._tcp.quillpost.test",
                              [&](int32_t, std::vector<ServiceRecord>) { completions += 10; }));
    std::optional<int32_t> last;
    ASSERT_TRUE(lookup_.Start("_submission._tcp.nowhere.test",
                              [&](int32_t error, std::vector<ServiceRecord>) { last = error; }));
    platform::RunUntil([&] { return last.has_value(); }, 3s);
    platform::RunUntil([] { return false; }, 200ms);  // the earlier answers arrive meanwhile
    EXPECT_EQ(last, winsock::kWSAHOST_NOT_FOUND);
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace quillpost::ws2_32_dll
