#pragma once

#include <string>
#include <vector>

namespace quillpost::testing {

// What a message is made of, with the encoded words and Base64 already worked out by hand.
struct ExpectedMessage {
    int Priority = 3;
    std::string Charset = "windows-1251";
    std::string FromNameBase64;
    std::string From;
    std::string To;
    std::string SubjectBase64;
    std::string MessageIdDomain = "localhost";
    std::string TextEncoding = "7bit";
    std::string Body;  // with CR LF line breaks, encoded as TextEncoding says
    struct Attachment {
        std::string Name;
        std::string Base64;  // shorter than one 76-character line
    };
    std::vector<Attachment> Attachments;
};

// The message text as it follows DATA, masked as Masked masks it.
std::string MessageText(const ExpectedMessage& message);

// The message with what differs between two compositions masked: the Date line's value becomes
// "<date>" when it has the RFC 5322 form ("Tue, 22 Dec 2026 03:20:46 +0300"), and the 32 random
// digits of the Message-ID and of the boundary become "{id}" and "{random}". Anything else stays,
// so a comparison shows it.
std::string Masked(const std::string& message);

}  // namespace quillpost::testing
