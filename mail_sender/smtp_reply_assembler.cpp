#include "mail_sender/smtp_reply_assembler.h"

#include "mail_sender/smtp_commands.h"

namespace quillpost {

void SmtpReplyAssembler::Add(std::string_view arrival) {
    pending_.append(arrival);
}

std::optional<std::string> SmtpReplyAssembler::TakeReply() {
    for (std::size_t lineEnd; (lineEnd = pending_.find('\n', scanned_)) != std::string::npos;) {
        std::string_view line(pending_.data() + scanned_, lineEnd - scanned_);
        scanned_ = lineEnd + 1;
        if (!IsContinuationLine(line)) {
            std::string reply = pending_.substr(0, scanned_);
            pending_.erase(0, scanned_);
            scanned_ = 0;
            return reply;
        }
    }
    return std::nullopt;
}

void SmtpReplyAssembler::Clear() {
    pending_.clear();
    scanned_ = 0;
}

}  // namespace quillpost
