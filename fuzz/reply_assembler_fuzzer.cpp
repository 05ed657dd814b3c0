// Reply assembly over arbitrary server bytes. The input is what the server sends, "|" marking
// where one arrival ends and the next begins. The replies must not depend on where the network
// split the bytes, must be complete RFC 5321 replies in order, and must lose or add nothing.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "mail_sender/smtp_commands.h"
#include "mail_sender/smtp_reply_assembler.h"

using namespace quillpost;
using fuzz::Require;

namespace {

struct Assembled {
    std::vector<std::string> replies;
    std::string taken;  // the replies one after the other
    bool operator==(const Assembled&) const = default;
};

template <typename Arrivals>
Assembled Assemble(const Arrivals& arrivals) {
    SmtpReplyAssembler assembler;
    Assembled result;
    for (std::string_view arrival : arrivals) {
        assembler.Add(arrival);
        while (std::optional<std::string> reply = assembler.TakeReply()) {
            result.taken += *reply;
            result.replies.push_back(std::move(*reply));
        }
    }
    return result;
}

void CheckReply(std::string_view reply) {
    Require(!reply.empty() && reply.back() == '\n', "a reply ends with its line end");
    for (std::size_t start = 0; start < reply.size();) {
        const std::size_t end = reply.find('\n', start);
        const std::string_view line = reply.substr(start, end - start);
        const bool last = end + 1 == reply.size();
        Require(IsContinuationLine(line) != last, "continuation lines, then one final line");
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arrivals;
    std::string bytes;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('|', start), input.size());
        arrivals.push_back(input.substr(start, end - start));
        bytes.append(arrivals.back());
        start = end + 1;
    }
    std::vector<std::string_view> single;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        single.push_back(std::string_view(bytes).substr(i, 1));
    }

    const Assembled split = Assemble(arrivals);
    Require(split == Assemble(std::vector<std::string_view>{bytes}),
            "the same replies however the bytes were split");
    Require(split == Assemble(single), "the same replies when every byte arrives alone");
    Require(bytes.starts_with(split.taken), "the replies are the bytes, in order");
    for (const std::string& reply : split.replies) {
        CheckReply(reply);
    }
    // What is left holds no complete reply: only continuation lines and an unfinished line.
    const std::string_view rest = std::string_view(bytes).substr(split.taken.size());
    for (std::size_t start = 0, end; (end = rest.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        Require(IsContinuationLine(rest.substr(start, end - start)), "no complete reply is kept");
    }
    return 0;
}
