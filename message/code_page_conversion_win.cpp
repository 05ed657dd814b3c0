#include "message/code_page_conversion_p.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace quillpost {
namespace {

// Windows has no ISO-8859-10, -11 or -14: their upper halves are tables here (0 where a byte is
// undefined); below 0xA0 they are ASCII and the C1 controls.
struct TablePage {
    int32_t CodePage;
    std::array<char16_t, 96> Upper;
};

constexpr TablePage kTablePages[] = {
    {28600,  // ISO-8859-10
     {
         0x00A0, 0x0104, 0x0112, 0x0122, 0x012A, 0x0128, 0x0136, 0x00A7, 0x013B, 0x0110, 0x0160,
         0x0166, 0x017D, 0x00AD, 0x016A, 0x014A, 0x00B0, 0x0105, 0x0113, 0x0123, 0x012B, 0x0129,
         0x0137, 0x00B7, 0x013C, 0x0111, 0x0161, 0x0167, 0x017E, 0x2015, 0x016B, 0x014B, 0x0100,
         0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x012E, 0x010C, 0x00C9, 0x0118, 0x00CB,
         0x0116, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x0145, 0x014C, 0x00D3, 0x00D4, 0x00D5, 0x00D6,
         0x0168, 0x00D8, 0x0172, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x0101, 0x00E1,
         0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x012F, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x0117,
         0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x0146, 0x014D, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x0169,
         0x00F8, 0x0173, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x0138,
     }},
    {28601,  // ISO-8859-11
     {
         0x00A0, 0x0E01, 0x0E02, 0x0E03, 0x0E04, 0x0E05, 0x0E06, 0x0E07, 0x0E08, 0x0E09, 0x0E0A,
         0x0E0B, 0x0E0C, 0x0E0D, 0x0E0E, 0x0E0F, 0x0E10, 0x0E11, 0x0E12, 0x0E13, 0x0E14, 0x0E15,
         0x0E16, 0x0E17, 0x0E18, 0x0E19, 0x0E1A, 0x0E1B, 0x0E1C, 0x0E1D, 0x0E1E, 0x0E1F, 0x0E20,
         0x0E21, 0x0E22, 0x0E23, 0x0E24, 0x0E25, 0x0E26, 0x0E27, 0x0E28, 0x0E29, 0x0E2A, 0x0E2B,
         0x0E2C, 0x0E2D, 0x0E2E, 0x0E2F, 0x0E30, 0x0E31, 0x0E32, 0x0E33, 0x0E34, 0x0E35, 0x0E36,
         0x0E37, 0x0E38, 0x0E39, 0x0E3A, 0x0000, 0x0000, 0x0000, 0x0000, 0x0E3F, 0x0E40, 0x0E41,
         0x0E42, 0x0E43, 0x0E44, 0x0E45, 0x0E46, 0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C,
         0x0E4D, 0x0E4E, 0x0E4F, 0x0E50, 0x0E51, 0x0E52, 0x0E53, 0x0E54, 0x0E55, 0x0E56, 0x0E57,
         0x0E58, 0x0E59, 0x0E5A, 0x0E5B, 0x0000, 0x0000, 0x0000, 0x0000,
     }},
    {28604,  // ISO-8859-14
     {
         0x00A0, 0x1E02, 0x1E03, 0x00A3, 0x010A, 0x010B, 0x1E0A, 0x00A7, 0x1E80, 0x00A9, 0x1E82,
         0x1E0B, 0x1EF2, 0x00AD, 0x00AE, 0x0178, 0x1E1E, 0x1E1F, 0x0120, 0x0121, 0x1E40, 0x1E41,
         0x00B6, 0x1E56, 0x1E81, 0x1E57, 0x1E83, 0x1E60, 0x1EF3, 0x1E84, 0x1E85, 0x1E61, 0x00C0,
         0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB,
         0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x0174, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6,
         0x1E6A, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x0176, 0x00DF, 0x00E0, 0x00E1,
         0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC,
         0x00ED, 0x00EE, 0x00EF, 0x0175, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x1E6B,
         0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x0177, 0x00FF,
     }},
};

const TablePage* TableFor(int32_t codePage) {
    const auto page =
        std::find_if(std::begin(kTablePages), std::end(kTablePages),
                     [codePage](const TablePage& p) { return p.CodePage == codePage; });
    return page == std::end(kTablePages) ? nullptr : page;
}

bool IsSystemPage(int32_t codePage) {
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

// An undefined byte decodes as U+FFFD.
std::wstring DecodeByTable(std::string_view bytes, const TablePage& page) {
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const unsigned char byte : bytes) {
        const char16_t unit = byte < 0xA0 ? byte : page.Upper[byte - 0xA0];
        wide.push_back(byte >= 0xA0 && unit == 0 ? L'\xFFFD' : static_cast<wchar_t>(unit));
    }
    return wide;
}

// A character the page lacks, a surrogate pair as one, becomes "0".
std::string EncodeByTable(std::wstring_view wide, const TablePage& page) {
    std::string bytes;
    bytes.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<char16_t>(wide[i]);
        if (unit < 0xA0) {
            bytes.push_back(static_cast<char>(unit));
            continue;
        }
        const auto found = std::find(page.Upper.begin(), page.Upper.end(), unit);
        if (found != page.Upper.end()) {
            bytes.push_back(static_cast<char>(0xA0 + (found - page.Upper.begin())));
            continue;
        }
        const bool pair = (unit & 0xFC00) == 0xD800 && i + 1 < wide.size() &&
                          (static_cast<char16_t>(wide[i + 1]) & 0xFC00) == 0xDC00;
        i += pair ? 1 : 0;
        bytes.push_back('0');
    }
    return bytes;
}

// The system's conversion decodes an undefined byte as its table says (U+FFFD for bytes that are
// not UTF-8).
std::optional<std::wstring> Decode(std::string_view bytes, int32_t codePage, std::size_t units) {
    if (const TablePage* page = TableFor(codePage)) {
        return DecodeByTable(bytes, *page);
    }
    std::wstring wide(units, L'\0');
    const int written =
        MultiByteToWideChar(static_cast<UINT>(codePage), 0, bytes.data(),
                            static_cast<int>(bytes.size()), wide.data(), static_cast<int>(units));
    if (written == 0) {
        return std::nullopt;
    }
    wide.resize(static_cast<std::size_t>(written));
    return wide;
}

// Never a look-alike for a character the target lacks: "0". UTF-8 takes neither flags nor a
// default character, as it can write every character.
std::optional<std::string> Encode(std::wstring_view wide, int32_t codePage, std::size_t capacity) {
    if (const TablePage* page = TableFor(codePage)) {
        return EncodeByTable(wide, *page);
    }
    const bool utf8 = codePage == CP_UTF8;
    std::string output(capacity, '\0');
    const int written =
        WideCharToMultiByte(static_cast<UINT>(codePage), utf8 ? 0 : WC_NO_BEST_FIT_CHARS,
                            wide.data(), static_cast<int>(wide.size()), output.data(),
                            static_cast<int>(capacity), utf8 ? nullptr : "0", nullptr);
    if (written == 0) {
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(written));
    return output;
}

bool IsKnown(int32_t codePage) {
    return IsSystemPage(codePage) || TableFor(codePage) != nullptr;
}

}  // namespace

std::optional<std::string> ConvertCodePageBytes(std::string_view bytes, int32_t fromCodePage,
                                                int32_t toCodePage, std::size_t capacity) {
    if (!IsKnown(fromCodePage) || !IsKnown(toCodePage)) {
        return std::nullopt;
    }
    if (bytes.empty()) {
        return std::string();
    }
    const auto wide = Decode(bytes, fromCodePage, capacity / sizeof(char16_t));
    if (!wide) {
        return std::nullopt;
    }
    return Encode(*wide, toCodePage, capacity);
}

}  // namespace quillpost
