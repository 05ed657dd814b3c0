#include "message/attachment_name.h"

#include <algorithm>

#include "message/encoded_words.h"

namespace quillpost {
namespace {

bool StandsAsItIs(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

// attribute-char of RFC 2231 section 7: a token character but "*", "'" and "%".
bool IsAttributeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
}

// A file name is at most 255 bytes (NAME_MAX), so this line stays far below 998 bytes.
std::string ExtendedValue(std::string_view name, MessageCharset charset) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string value = std::string(CharsetLabel(charset)) + "''";
    for (char c : name) {
        if (IsAttributeCharacter(c)) {
            value.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            value += {'%', kDigits[byte >> 4], kDigits[byte & 15]};
        }
    }
    return value;
}

}  // namespace

AttachmentNameParameters NameParameters(std::string_view fileName, MessageCharset charset) {
    if (StandsAsItIs(fileName)) {
        std::string quoted = "\"";
        quoted.append(fileName).push_back('"');
        return {"name=" + quoted, "filename=" + quoted};
    }
    return {"name=\"" + FoldedWords(EncodedWords(fileName, charset)) + "\"",
            "filename*=" + ExtendedValue(fileName, charset)};
}

}  // namespace quillpost
