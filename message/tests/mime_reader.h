#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillpost::testing {

// What a real MIME reader (Python's email package with its default policy, run by
// read_message.py through /usr/bin/python3) finds in a message. Texts are UTF-8.
struct ReadMessage {
    std::string FromName;  // decoded as RFC 2047 section 6.2 says
    std::vector<std::string> FromAddresses;
    std::vector<std::string> To;
    std::vector<std::string> ToNames;  // one for each of To, decoded; empty for none
    std::vector<std::string> Cc;
    std::vector<std::string> CcNames;
    std::string ReplyTo;    // empty when the header is missing
    std::string ReceiptTo;  // Disposition-Notification-To; empty when missing
    std::string Subject;
    std::string MessageId;
    std::string Date;
    struct Part {
        std::string ContentType;
        std::string Charset;
        std::string TransferEncoding;
        std::string Name;      // the Content-Type parameter, encoded words decoded
        std::string FileName;  // as a reader names the file
        std::string Content;   // text decoded to UTF-8; other parts their bytes
    };
    std::vector<Part> Parts;  // the leaves of the multipart body
    std::vector<std::string> Defects;
    std::size_t LongestLine = 0;  // bytes, without CR LF
    std::size_t LongestWord = 0;  // characters of the longest encoded word of any header
};

ReadMessage ReadWithPython(std::string_view message);

}  // namespace quillpost::testing
