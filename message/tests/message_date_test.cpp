#include "message/message_date.h"

#include <gtest/gtest.h>

#include "message/tests/time_zone.h"

namespace quillpost {
namespace {

TEST(MessageDateTest, WritesTheLocalTimeWithItsRealOffset) {
    constexpr std::time_t kMoment = 1797898846;  // 2026-12-22 00:20:46 UTC
    const std::pair<const char*, const char*> cases[] = {
        {"MSK-3", "Tue, 22 Dec 2026 03:20:46 +0300"},
        {"EST5", "Mon, 21 Dec 2026 19:20:46 -0500"},
        {"UTC0", "Tue, 22 Dec 2026 00:20:46 +0000"},
        {"IST-5:30", "Tue, 22 Dec 2026 05:50:46 +0530"},
        {"NST3:30", "Mon, 21 Dec 2026 20:50:46 -0330"},
    };
    for (const auto& [zone, date] : cases) {
        const TimeZone timeZone(zone);
        EXPECT_EQ(FormatMessageDate(kMoment), date) << zone;
    }
}

TEST(MessageDateTest, FollowsSummerTimeAtTheMoment) {
    const TimeZone timeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(FormatMessageDate(1782000000), "Sun, 21 Jun 2026 02:00:00 +0200");
    EXPECT_EQ(FormatMessageDate(1797898846), "Tue, 22 Dec 2026 01:20:46 +0100");
}

}  // namespace
}  // namespace quillpost
