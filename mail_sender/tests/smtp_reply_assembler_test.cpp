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

TEST(SmtpReplyAssemblerTest, RepliesBeyondTheBoundsAreTooLong) {
    const std::string line = "250-" + std::string(SmtpReplyAssembler::kMaxReplyLine - 6, 'x') +
                             "\r\n";  // exactly the longest line
    const std::size_t wholeLines = SmtpReplyAssembler::kMaxReply / line.size();
    std::string longest;
    for (std::size_t i = 1; i < wholeLines; ++i) {
        longest += line;
    }
    longest += "250 " + std::string(SmtpReplyAssembler::kMaxReply - longest.size() - 6, 'y') +
               "\r\n";  // exactly the longest reply
    const struct {
        const char* name;
        std::vector<std::string> arrivals;
        bool tooLong;
    } cases[] = {
        {"the longest line", {line, "250 end\r\n"}, false},
        {"a line one byte longer", {"2" + line}, true},
        {"an unfinished line one byte longer", {line.substr(0, line.size() - 2) + "xyz"}, true},
        {"the longest reply", {longest}, false},
        {"a reply one line longer", {line + longest}, true},
        {"unfinished, split into bytes", std::vector<std::string>(3000, "x"), true},
    };
    for (const auto& c : cases) {
        SmtpReplyAssembler assembler;
        for (const std::string& arrival : c.arrivals) {
            assembler.Add(arrival);
            while (assembler.TakeReply()) {
            }
        }
        EXPECT_EQ(assembler.TooLong(), c.tooLong) << c.name;
    }
}

TEST(SmtpReplyAssemblerTest, TooLongDropsEverythingUntilClear) {
    SmtpReplyAssembler assembler;
    assembler.Add(std::string(SmtpReplyAssembler::kMaxReplyLine + 1, 'x'));
    EXPECT_EQ(assembler.TakeReply(), std::nullopt);
    EXPECT_TRUE(assembler.TooLong());
    assembler.Add("250 ok\r\n");
    EXPECT_EQ(assembler.TakeReply(), std::nullopt);
    assembler.Clear();
    EXPECT_FALSE(assembler.TooLong());
    assembler.Add("250 ok\r\n");
    EXPECT_EQ(assembler.TakeReply(), "250 ok\r\n");
}

// Many replies in one arrival and replies split into single bytes come out whole and in order.
TEST(SmtpReplyAssemblerTest, ManyRepliesAndSingleBytes) {
    std::string many;
    for (int i = 0; i < 10000; ++i) {
        many += "250 reply " + std::to_string(i) + "\r\n";
    }
    SmtpReplyAssembler assembler;
    assembler.Add(many);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(assembler.TakeReply(), "250 reply " + std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(assembler.TakeReply(), std::nullopt);
    const std::string split = "250-a\r\n250 b\r\n";
    for (char c : split) {
        assembler.Add(std::string(1, c));
    }
    EXPECT_EQ(assembler.TakeReply(), split);
}

}  // namespace
}  // namespace quillpost
