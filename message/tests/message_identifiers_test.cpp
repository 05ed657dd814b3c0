#include "message/message_identifiers.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace quillpost {
namespace {

TEST(MessageIdentifiersTest, BoundaryIsNewAndRandomForEveryMessage) {
    const std::string first = NewBoundary();
    EXPECT_TRUE(std::regex_match(first, std::regex("----=_NextPart_[0-9a-f]{32}"))) << first;
    EXPECT_NE(NewBoundary(), first);
}

TEST(MessageIdentifiersTest, MessageIdCarriesTheSenderDomainWhereAMessageIdCan) {
    const std::pair<std::string, std::string> cases[] = {
        {"user@example.org", "example.org"},
        {"first.last+tag@mail.example.org", "mail.example.org"},
        {"\"a@b\"@example.org", "example.org"},
        {"", "quillpost.invalid"},
        {"nobody", "quillpost.invalid"},
        {"user@", "quillpost.invalid"},
        {"user@.example.org", "quillpost.invalid"},
        {"user@example..org", "quillpost.invalid"},
        {"user@example.org.", "quillpost.invalid"},
        {"user@[127.0.0.1]", "quillpost.invalid"},
        {"user@почта.рф", "quillpost.invalid"},
        {"user@exa mple.org", "quillpost.invalid"},
        {"user@" + std::string(250, 'a') + ".org", "quillpost.invalid"},
    };
    for (const auto& [address, domain] : cases) {
        const std::string id = NewMessageId(address);
        EXPECT_TRUE(std::regex_match(id, std::regex("<[0-9a-f]{32}@(.+)>"))) << id;
        EXPECT_EQ(id.substr(34, id.size() - 35), domain) << address;
    }
    EXPECT_NE(NewMessageId("user@example.org"), NewMessageId("user@example.org"));
}

}  // namespace
}  // namespace quillpost
