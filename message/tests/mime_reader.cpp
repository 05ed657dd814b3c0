#include "message/tests/mime_reader.h"

#include <sstream>
#include <stdexcept>

#include "test_support/child_process.h"

namespace quillpost::testing {
namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

ReadMessage::Part& LastPart(ReadMessage& message) {
    if (message.Parts.empty()) {
        throw std::runtime_error("read_message.py gave a part field before any part");
    }
    return message.Parts.back();
}

void Store(ReadMessage& message, const std::string& name, std::string value) {
    if (name == "from-name") {
        message.FromName = std::move(value);
    } else if (name == "from-address") {
        message.FromAddresses.push_back(std::move(value));
    } else if (name == "to") {
        message.To.push_back(std::move(value));
    } else if (name == "to-name") {
        message.ToNames.push_back(std::move(value));
    } else if (name == "cc") {
        message.Cc.push_back(std::move(value));
    } else if (name == "cc-name") {
        message.CcNames.push_back(std::move(value));
    } else if (name == "reply-to") {
        message.ReplyTo = std::move(value);
    } else if (name == "receipt-to") {
        message.ReceiptTo = std::move(value);
    } else if (name == "subject") {
        message.Subject = std::move(value);
    } else if (name == "message-id") {
        message.MessageId = std::move(value);
    } else if (name == "date") {
        message.Date = std::move(value);
    } else if (name == "part") {
        message.Parts.emplace_back();
    } else if (name == "content-type") {
        LastPart(message).ContentType = std::move(value);
    } else if (name == "charset") {
        LastPart(message).Charset = std::move(value);
    } else if (name == "transfer-encoding") {
        LastPart(message).TransferEncoding = std::move(value);
    } else if (name == "name") {
        LastPart(message).Name = std::move(value);
    } else if (name == "filename") {
        LastPart(message).FileName = std::move(value);
    } else if (name == "content") {
        LastPart(message).Content = std::move(value);
    } else if (name == "defect") {
        message.Defects.push_back(std::move(value));
    } else if (name == "longest-line") {
        message.LongestLine = std::stoul(value);
    } else if (name == "longest-word") {
        message.LongestWord = std::stoul(value);
    } else {
        throw std::runtime_error("read_message.py gave an unknown field: " + name);
    }
}

}  // namespace

ReadMessage ReadWithPython(std::string_view message) {
    ChildProcess python({"/usr/bin/python3", QUILLPOST_READ_MESSAGE_SCRIPT}, {});
    const ChildProcess::Result result = python.Finish(std::string(message));
    if (result.ExitCode != 0) {
        throw std::runtime_error("read_message.py failed: " + result.Err);
    }
    ReadMessage read;
    std::istringstream lines(result.Out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        Store(read, line.substr(0, space),
              space == std::string::npos ? "" : FromHex(line.substr(space + 1)));
    }
    return read;
}

}  // namespace quillpost::testing
