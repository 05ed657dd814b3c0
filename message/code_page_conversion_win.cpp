#include "message/code_page_conversion_p.h"

#include <windows.h>

namespace quillpost {
namespace {

// Windows has no ISO-8859-10, -11 or -14 (28600, 28601, 28604): those are unknown here.
bool IsListed(int32_t codePage) {
    switch (codePage) {
        case 866:
        case 874:
        case 10007:
        case 20866:
        case 21866:
        case 28603:
        case 28605:
        case CP_UTF8:
            return true;
        default:
            return (codePage >= 1250 && codePage <= 1258) ||
                   (codePage >= 28591 && codePage <= 28599);
    }
}

}  // namespace

// The system's own conversion: it decodes an undefined byte as its table says (U+FFFD for bytes
// that are not UTF-8) and writes "0", never a look-alike, for a character the target lacks.
std::optional<std::string> ConvertCodePageBytes(std::string_view bytes, int32_t fromCodePage,
                                                int32_t toCodePage, std::size_t capacity) {
    if (!IsListed(fromCodePage) || !IsListed(toCodePage)) {
        return std::nullopt;
    }
    if (bytes.empty()) {
        return std::string();
    }
    std::wstring wide(capacity / sizeof(wchar_t), L'\0');
    const int units = MultiByteToWideChar(static_cast<UINT>(fromCodePage), 0, bytes.data(),
                                          static_cast<int>(bytes.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    if (units == 0) {
        return std::nullopt;
    }
    // UTF-8 takes neither flags nor a default character: it can write every character.
    const bool utf8 = toCodePage == CP_UTF8;
    std::string output(capacity, '\0');
    const int written = WideCharToMultiByte(
        static_cast<UINT>(toCodePage), utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide.data(), units,
        output.data(), static_cast<int>(output.size()), utf8 ? nullptr : "0", nullptr);
    if (written == 0) {
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(written));
    return output;
}

}  // namespace quillpost
