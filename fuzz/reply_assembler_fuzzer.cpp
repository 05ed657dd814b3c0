// Reply assembly over arbitrary server bytes. The input is what the server sends, "|" marking
// where one arrival ends and the next begins; a first line "*N" sends the rest N times (up to 64),
// so that small inputs reach the bounds. The replies must not depend on where the network split
// the bytes, must be complete RFC 5321 replies in order within the bounds, must lose or add
// nothing, and the assembler must give up only on a line or a reply beyond its bound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

using Assembler = SmtpReplyAssembler;

struct Assembled {
    std::vector<std::string> replies;
    std::string taken;  // the replies one after the other
    bool tooLong = false;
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
    result.tooLong = assembler.TooLong();
    return result;
}

void CheckReply(std::string_view reply) {
    Require(!reply.empty() && reply.back() == '\n', "a reply ends with its line end");
    Require(reply.size() <= Assembler::kMaxReply, "replies are bounded");
    for (std::size_t start = 0; start < reply.size();) {
        const std::size_t end = reply.find('\n', start);
        const std::string_view line = reply.substr(start, end - start);
        const bool last = end + 1 == reply.size();
        Require(IsContinuationLine(line) != last, "continuation lines, then one final line");
        Require(line.size() + 1 <= Assembler::kMaxReplyLine, "reply lines are bounded");
        start = end + 1;
    }
}

}  // namespace

// Whether the bytes after the replies taken hold a line or a reply beyond the bounds before any
// reply that fits is complete.
bool BeyondBounds(std::string_view rest) {
    for (std::size_t start = 0; start < rest.size();) {
        const std::size_t end = std::min(rest.find('\n', start), rest.size() - 1);
        if (end + 1 - start > Assembler::kMaxReplyLine || end + 1 > Assembler::kMaxReply) {
            return true;
        }
        if (rest[end] == '\n' && !IsContinuationLine(rest.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    int repeat = 1;
    if (input.starts_with('*') && input.find('\n') != std::string_view::npos) {
        repeat = std::clamp(std::atoi(std::string(input.substr(1)).c_str()), 1, 64);
        input.remove_prefix(input.find('\n') + 1);
    }
    std::vector<std::string_view> arrivals;
    std::string bytes;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('|', start), input.size());
        arrivals.push_back(input.substr(start, end - start));
        bytes.append(arrivals.back());
        start = end + 1;
    }
    std::vector<std::string_view> split;
    for (int i = 0; i < repeat; ++i) {
        split.insert(split.end(), arrivals.begin(), arrivals.end());
    }
    const std::string oneArrival = [&] {
        std::string all;
        for (int i = 0; i < repeat; ++i) {
            all += bytes;
        }
        return all;
    }();
    std::vector<std::string_view> single;
    for (std::size_t i = 0; i < oneArrival.size(); ++i) {
        single.push_back(std::string_view(oneArrival).substr(i, 1));
    }

    const Assembled result = Assemble(split);
    Require(result == Assemble(std::vector<std::string_view>{oneArrival}),
            "the same replies however the bytes were split");
    Require(result == Assemble(single), "the same replies when every byte arrives alone");
    Require(oneArrival.starts_with(result.taken), "the replies are the bytes, in order");
    for (const std::string& reply : result.replies) {
        CheckReply(reply);
    }
    const std::string_view rest = std::string_view(oneArrival).substr(result.taken.size());
    Require(result.tooLong == BeyondBounds(rest), "giving up only beyond the bounds");
    if (!result.tooLong) {
        // What is left holds no complete reply: only continuation lines and an unfinished line.
        for (std::size_t start = 0, end; (end = rest.find('\n', start)) != std::string_view::npos;
             start = end + 1) {
            Require(IsContinuationLine(rest.substr(start, end - start)),
                    "no complete reply is kept");
        }
    }
    return 0;
}
