#pragma once

#include <string>
#include <vector>

namespace quillpost::testing {

// What a message is made of, with the encoded words and Base64 already worked out by hand.
struct ExpectedMessage {
    int Priority = 3;
    std::string FromNameBase64;
    std::string From;
    std::string To;
    std::string SubjectBase64;
    std::string Body;  // with CR LF line breaks
    struct Attachment {
        std::string Name;
        std::string Base64;  // shorter than one 76-character line
    };
    std::vector<Attachment> Attachments;
};

// The message text as it follows DATA, with the Date line written "Date: <date>".
std::string MessageText(const ExpectedMessage& message);

// The message with its Date line replaced by "Date: <date>" when the line has the RFC 5322 form
// ("Date: Tue, 22 Dec 2026 03:20:46 +0300"); unchanged otherwise, so a comparison shows it.
std::string WithoutDate(const std::string& message);

}  // namespace quillpost::testing
