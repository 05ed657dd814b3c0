#pragma once

#include <string>
#include <string_view>

namespace quillpost {

// The text with every line break (CR LF, a lone LF or a lone CR) written as CR LF. Works on
// UTF-8 and on code-page bytes alike: CR and LF are never part of another character.
std::string WithCrLf(std::string_view text);

}  // namespace quillpost
