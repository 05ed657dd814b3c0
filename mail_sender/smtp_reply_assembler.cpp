#include "mail_sender/smtp_reply_assembler.h"

#include "mail_sender/smtp_commands.h"

namespace quillpost {

void SmtpReplyAssembler::Add(std::string_view arrival) {
    if (tooLong_) {
        return;
    }
    // Replies already taken are dropped here, once per arrival rather than once per reply.
    if (replyStart_ > 0) {
        pending_.erase(0, replyStart_);
        lineStart_ -= replyStart_;
        searched_ -= replyStart_;
        replyStart_ = 0;
    }
    pending_.append(arrival);
}

std::optional<std::string> SmtpReplyAssembler::TakeReply() {
    while (!tooLong_) {
        const std::size_t lineEnd = pending_.find('\n', searched_);
        searched_ = lineEnd == std::string::npos ? pending_.size() : lineEnd + 1;
        if (searched_ - lineStart_ > kMaxReplyLine || searched_ - replyStart_ > kMaxReply) {
            GiveUp();
            break;
        }
        if (lineEnd == std::string::npos) {
            break;
        }
        const std::string_view line(pending_.data() + lineStart_, lineEnd - lineStart_);
        lineStart_ = searched_;
        if (!IsContinuationLine(line)) {
            std::string reply = pending_.substr(replyStart_, searched_ - replyStart_);
            replyStart_ = searched_;
            return reply;
        }
    }
    return std::nullopt;
}

void SmtpReplyAssembler::Clear() {
    pending_.clear();
    replyStart_ = lineStart_ = searched_ = 0;
    tooLong_ = false;
}

void SmtpReplyAssembler::GiveUp() {
    pending_ = std::string();
    replyStart_ = lineStart_ = searched_ = 0;
    tooLong_ = true;
}

}  // namespace quillpost
