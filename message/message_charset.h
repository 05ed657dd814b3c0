#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/utf8.h"

// The character set of a message's text: the system's code page, windows-1251, or UTF-8 for a
// message whose text holds a character that windows-1251 lacks. One message has one.
namespace quillpost {

enum class MessageCharset { Windows1251, Utf8 };

// Whether every character of the UTF-8 text exists in windows-1251. A malformed sequence counts
// as fitting: it becomes "?" in either character set.
bool FitsWindows1251(std::string_view text);

// The MIME label: "windows-1251" or "utf-8".
std::string_view CharsetLabel(MessageCharset charset);

// The UTF-8 text as the message's bytes: windows-1251 through the system's code page, or UTF-8
// as it is; in both, each byte of a malformed UTF-8 sequence becomes "?".
std::string InCharset(std::string_view text, MessageCharset charset);

// Whether the byte of a text in the charset starts a character (in UTF-8, is no continuation
// byte), so that a text may be cut before it.
inline bool StartsCharacter(uint8_t byte, MessageCharset charset) {
    return charset == MessageCharset::Windows1251 || !IsContinuationByte(byte);
}

}  // namespace quillpost
