#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillpost {

// The bytes in code page fromCodePage re-encoded into toCodePage through UTF-16, as
// ConvertCodePage describes, each step into at most `capacity` bytes. Empty for a code page the
// platform cannot convert and for an output that does not fit.
std::optional<std::string> ConvertCodePageBytes(std::string_view bytes, int32_t fromCodePage,
                                                int32_t toCodePage, std::size_t capacity);

}  // namespace quillpost
