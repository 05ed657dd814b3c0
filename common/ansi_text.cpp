/*
 * Converts between UTF-8 and windows-1251 through a table built once from iconv. Going out,
 * NextCodePoint decodes one character at a time and the table gives its byte, or "?" when there is
 * none; coming back, each byte is looked up and written as UTF-8. Pure ASCII text is the same in
 * both encodings and is copied without touching the table.
 */
#include "common/ansi_text.h"

#include <iconv.h>

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace quillpost {
namespace {

constexpr char kReplacement = '?';

// The 256 characters of windows-1251, read once from iconv.
class CodePageTable {
  public:
    CodePageTable() {
        // Naming the byte order keeps iconv from writing a byte-order mark. The four bytes land
        // directly in a char32_t, which reads them correctly on a little-endian machine.
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1251");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv cannot convert from WINDOWS-1251");
        }
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            char32_t out = 0;
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(&out);
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            // The one undefined byte stands for the C1 control of the same value.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
                out = static_cast<char32_t>(byte);
            }
            toUnicode_[byte] = out;
            fromUnicode_.emplace(out, static_cast<unsigned char>(byte));
        }
        iconv_close(cd);
    }

    char32_t ToUnicode(unsigned char byte) const { return toUnicode_[byte]; }

    char FromUnicode(char32_t cp) const {
        auto it = fromUnicode_.find(cp);
        return it == fromUnicode_.end() ? kReplacement : static_cast<char>(it->second);
    }

  private:
    std::array<char32_t, 256> toUnicode_{};
    std::unordered_map<char32_t, unsigned char> fromUnicode_;
};

// Built on first use, and the language makes that initialisation thread-safe. If the constructor
// throws, the next call tries again.
const CodePageTable& Table() {
    static const CodePageTable table;
    return table;
}

// Decodes one UTF-8 sequence at text[i], advancing i; a malformed sequence gives one invalid unit
// for its lead byte. An overlong form is malformed too: "\xC0\x8A" must not pass a check for line
// breaks in the UTF-8 text and then become a line feed in the code page.
constexpr char32_t kInvalid = 0xFFFFFFFF;
// Indexed by the number of continuation bytes. For C0 8A the decoded value is 0x0A, below the 0x80
// required of two bytes, so it is refused.
constexpr char32_t kSmallestOfLength[] = {0, 0x80, 0x800, 0x10000};

// Needs i < text.size(). Success moves i past the whole sequence, failure only past the lead byte,
// so the bytes after it are examined again on their own. For example, D0 96 gives 0x10 from the
// lead, then 0x10 << 6 | 0x16 = 0x416.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kInvalid;
    }
    // i already stands after the lead byte here, so this catches a sequence cut off by the end of
    // the text before the loop reads beyond it.
    if (i + extra > text.size()) {
        return kInvalid;
    }
    for (int k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return kInvalid;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < kSmallestOfLength[extra]) {
        return kInvalid;
    }
    i += extra;
    return cp;
}

// The lead byte carries the length and the top bits, each following byte six more: 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// One body serves both std::string and Bytes. Each decoding step appends exactly one byte, whether
// the character is known, unknown or malformed.
template <typename Buffer>
void AppendAnsiTo(Buffer& out, std::string_view text) {
    if (IsAscii(text)) {
        out.insert(out.end(), text.begin(), text.end());
        return;
    }
    const CodePageTable& table = Table();
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = NextCodePoint(text, i);
        out.push_back(cp == kInvalid ? kReplacement : table.FromUnicode(cp));
    }
}

}  // namespace

void AppendAnsi(std::string& out, std::string_view text) {
    AppendAnsiTo(out, text);
}

void AppendAnsi(Bytes& out, std::string_view text) {
    AppendAnsiTo(out, text);
}

std::string ToAnsi(std::string_view text) {
    std::string out;
    // Enough for any input, since each output byte uses up at least one input byte.
    out.reserve(text.size());
    AppendAnsi(out, text);
    return out;
}

std::string FromAnsi(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }
    const CodePageTable& table = Table();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        AppendUtf8(out, table.ToUnicode(static_cast<unsigned char>(byte)));
    }
    return out;
}

// Counts the steps of the same decoder that AppendAnsiTo uses, so the two agree on malformed text
// as well; "Жa" is three bytes and counts 2.
std::size_t AnsiLength(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        NextCodePoint(text, i);
        ++count;
    }
    return count;
}

}  // namespace quillpost
