#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillpost {

// Collects the server's arrivals and hands out complete replies, one at a time and in order
// (RFC 5321, section 4.2.1). A reply is a run of lines that each end with LF, the last of them
// being any line that is not a continuation line ("ddd-"): a final "ddd text" or "ddd", or a
// line without a code, which stands alone.
//
// Replies are bounded: a line of more than kMaxReplyLine bytes (its line end included) or a reply
// of more than kMaxReply bytes makes the assembler TooLong, which drops what it holds and every
// later arrival until Clear. Each byte is looked at once, however the replies are split.
class SmtpReplyAssembler {
  public:
    // RFC 5321 allows 512 bytes a reply line (section 4.5.3.1.5); these leave room for servers
    // that exceed it and for windows-1251 text read as UTF-8.
    static constexpr std::size_t kMaxReplyLine = 2048;
    static constexpr std::size_t kMaxReply = 64 * 1024;

    // Appends the text of one arrival.
    void Add(std::string_view arrival);

    // The next complete reply, every line with its line end, or nullopt when none is complete or
    // the replies have grown too long.
    std::optional<std::string> TakeReply();

    // Bytes have come that no reply taken so far holds.
    bool HasPending() const { return pending_.size() > replyStart_; }
    bool TooLong() const { return tooLong_; }

    // Drops everything collected (a new connection starts afresh).
    void Clear();

  private:
    void GiveUp();

    std::string pending_;
    std::size_t replyStart_ = 0;  // where the reply being assembled begins in pending_
    std::size_t lineStart_ = 0;   // where its unfinished line begins
    std::size_t searched_ = 0;    // bytes of pending_ already searched for a line end
    bool tooLong_ = false;
};

}  // namespace quillpost
