#include "common/windows_1251_p.h"

#include <iconv.h>

#include <stdexcept>

namespace quillpost {

std::array<char32_t, 256> Windows1251Characters() {
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert from WINDOWS-1251");
    }
    std::array<char32_t, 256> characters{};
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char32_t out = 0;
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(&out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            out = static_cast<char32_t>(byte);
        }
        characters[byte] = out;
    }
    iconv_close(cd);
    return characters;
}

}  // namespace quillpost
