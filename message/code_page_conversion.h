#pragma once

#include <cstdint>
#include <string>

namespace quillpost {

// Re-encodes strSrc, whose characters stand for bytes in code page nFromCP (its n bytes in the
// system's 8-bit code page), into the bytes of code page nToCP, read back as text in the system's
// 8-bit code page. Code pages are Windows numbers: 866, 874, 1250 to 1258, 10007, 20866, 21866,
// 28591 to 28605 (ISO-8859-1 to 15, of which 12 was never published) and 65001. A byte that nFromCP
// does not define stands for U+FFFD; a character that nToCP cannot show becomes "0". The result is
// empty text for an unknown code page and for an output of more than 2n bytes.
std::string ConvertCodePage(const std::string& strSrc, int32_t nFromCP, int32_t nToCP);

}  // namespace quillpost
