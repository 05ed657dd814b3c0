#pragma once

#include <string>
#include <string_view>

// The escaping of keys and values in the store's INI file, byte for byte the form the settings
// files of earlier versions were written in, so that those files read the same. Texts are UTF-8;
// the escapes name UTF-16 code units, and a lone surrogate half reads as "?".
namespace quillpost {

// A key as it stands before "=" or inside "[...]": "/" becomes "\", letters, digits and "_-."
// stay, every other UTF-16 unit becomes %XX (up to U+00FF) or %UXXXX.
std::string IniEscapedKey(std::string_view key);

// The key that the text before "=" or inside "[...]" names: the inverse of IniEscapedKey; a "%"
// without its hexadecimal digits stays as it is.
std::string IniUnescapedKey(std::string_view raw);

// A text value as it stands after "=": C-style escapes for "\", '"' and the control characters,
// in double quotes when it holds ";", "," or "=" or starts or ends with a space. A text that
// starts with "@" gets a second "@", and one that holds a NUL is written "@String(...)". U+FEFF is
// written as an escape, since the reader would take it for a byte order mark.
std::string IniEscapedValue(std::string_view text);

// The text of a value written after "=": escapes and quotes undone, a backslash before a line
// end joining the lines, unquoted spaces at the ends dropped. "@@" at the start stands for "@"
// and "@String(...)" for its inner text; any other value that starts with "@" is read as the text
// it is and never interpreted, so no stored value can make the reader build anything but a text.
// A comma is part of the text.
std::string IniUnescapedValue(std::string_view raw);

}  // namespace quillpost
