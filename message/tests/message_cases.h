#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "message/tests/mime_reader.h"

namespace quillpost::testing {

// A message put in, and what a reader must find in it.
struct MessageCase {
    std::string Name;
    std::string SenderName = "Quillpost";
    std::string SenderAddress = "quillpost@localhost";
    std::string MailTo = "first@localhost.localdomain";
    std::vector<std::string> Recipients = {"first@localhost.localdomain"};  // MailTo's envelope
    std::string Subject = "Test";
    std::string Body = "Hello";                                    // CR LF line breaks
    std::vector<std::pair<std::string, std::string>> Attachments;  // file name, content
    std::string Charset = "windows-1251";
    std::string TextEncoding = "7bit";
};

void PrintTo(const MessageCase& messageCase, std::ostream* out);

// The table: recipients, long subjects and names, attachment names, bodies a reader could
// misread, and text windows-1251 cannot hold.
std::vector<MessageCase> MessageCases();

// Checks, with gtest expectations, that the reader found in read what messageCase put in, that
// no line exceeds 998 bytes and no encoded word 75 characters, and that it has a Message-ID.
void ExpectReadAsPutIn(const MessageCase& messageCase, const ReadMessage& read);

}  // namespace quillpost::testing
