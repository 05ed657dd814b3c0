#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillpost {

// Collects the server's arrivals and hands out complete replies, one at a time and in order
// (RFC 5321, section 4.2.1). A reply is a run of lines that each end with LF, the last of them
// being any line that is not a continuation line ("ddd-"): a final "ddd text" or "ddd", or a
// line without a code, which stands alone.
class SmtpReplyAssembler {
  public:
    // Appends the text of one arrival.
    void Add(std::string_view arrival);

    // The next complete reply, every line with its line end, or nullopt when none is complete.
    std::optional<std::string> TakeReply();

    // Bytes have come that no reply taken so far holds.
    bool HasPending() const { return !pending_.empty(); }

    // Drops everything collected (a new connection starts afresh).
    void Clear();

  private:
    std::string pending_;
    std::size_t scanned_ = 0;  // bytes of pending_ known to be continuation lines
};

}  // namespace quillpost
