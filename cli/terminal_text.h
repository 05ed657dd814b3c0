#pragma once

#include <string>
#include <string_view>

namespace quillpost {

// The UTF-8 text made safe to print: CR LF and lone LF become line ends, tabs stay, and every
// other control character (C0, DEL and C1, such as ESC or CSI that a terminal obeys) and every
// format character (Unicode's category Cf: bidi controls such as U+202E, zero-width characters,
// U+FEFF) becomes "?", so that text from a server cannot move the cursor, retitle or clear the
// terminal, nor reorder or hide what is shown. Bytes that are not well-formed UTF-8 stay as they
// are.
std::string TerminalText(std::string_view text);

}  // namespace quillpost
