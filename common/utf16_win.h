#pragma once

#include <string>
#include <string_view>

// Text between the program's UTF-8 and the UTF-16 of the Windows API.
namespace quillpost {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Utf16FromUtf8(std::string_view text);
// Lone surrogates become U+FFFD.
std::string Utf8FromUtf16(std::wstring_view text);

}  // namespace quillpost
