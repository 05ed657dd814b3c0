#include "common/windows_1251_p.h"

#include <windows.h>

namespace quillpost {

std::array<char32_t, 256> Windows1251Characters() {
    std::array<char32_t, 256> characters{};
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        wchar_t out = 0;
        // Every windows-1251 character is one UTF-16 unit.
        const bool defined = MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1;
        characters[byte] = defined ? static_cast<char32_t>(out) : static_cast<char32_t>(byte);
    }
    return characters;
}

}  // namespace quillpost
