#include "mail_sender/smtp_reply_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillpost {
namespace {

std::vector<std::string> RepliesOf(const std::vector<std::string_view>& arrivals) {
    SmtpReplyAssembler assembler;
    std::vector<std::string> replies;
    for (std::string_view arrival : arrivals) {
        assembler.Add(arrival);
        while (auto reply = assembler.TakeReply()) {
            replies.push_back(*reply);
        }
    }
    return replies;
}

TEST(SmtpReplyAssemblerTest, AssemblesCompleteRepliesInOrder) {
    using Replies = std::vector<std::string>;
    const struct {
        std::vector<std::string_view> arrivals;
        Replies replies;
    } cases[] = {
        {{"220 ready\r\n"}, {"220 ready\r\n"}},
        {{"25", "0 ok\r\n"}, {"250 ok\r\n"}},
        {{"250 ok\r", "\n"}, {"250 ok\r\n"}},
        {{"220-first\r\n", "220 second\r\n"}, {"220-first\r\n220 second\r\n"}},
        {{"250-a\r\n250-b\r\n250 c\r\n"}, {"250-a\r\n250-b\r\n250 c\r\n"}},
        {{"250 one\r\n354 two\r\n"}, {"250 one\r\n", "354 two\r\n"}},
        {{"250\r\n"}, {"250\r\n"}},
        {{"hello there\r\n"}, {"hello there\r\n"}},
        {{"220 ok\n"}, {"220 ok\n"}},
        {{"250 no line end yet"}, {}},
        {{"250-more to come\r\n"}, {}},
        {{"250-a\r\n", "25", "0-b\r\n250 c\r\n354 go\r\n"},
         {"250-a\r\n250-b\r\n250 c\r\n", "354 go\r\n"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RepliesOf(c.arrivals), c.replies) << c.arrivals.front();
    }
}

TEST(SmtpReplyAssemblerTest, ClearDropsAPartialReply) {
    SmtpReplyAssembler assembler;
    assembler.Add("250-partial\r\n25");
    assembler.Clear();
    assembler.Add("220 fresh\r\n");
    EXPECT_EQ(assembler.TakeReply(), "220 fresh\r\n");
    EXPECT_EQ(assembler.TakeReply(), std::nullopt);
}

}  // namespace
}  // namespace quillpost
