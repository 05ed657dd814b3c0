#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace quillpost {

// The recipients of a MailTo text.
struct RecipientList {
    // MailTo with "," turned into ";" and every space removed.
    std::string Cleaned;
    // The envelope recipients in order: the cleaned text itself when it holds no ";" (unchecked,
    // even when empty); otherwise its ";"-separated pieces that look like "*@*.*".
    std::deque<std::string> Envelope;
};

RecipientList ParseRecipients(std::string_view mailTo);

// Whether the text has an at sign with a full stop somewhere after it ("*@*.*").
bool LooksLikeAddress(std::string_view piece);

}  // namespace quillpost
