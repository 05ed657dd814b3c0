#include "settings/ini_escaping.h"

#include <cstdint>
#include <optional>

#include "common/utf8.h"

namespace quillpost {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Every malformed byte becomes U+FFFD, as the earlier versions' reader did.
std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        AppendUtf16(out, NextCodePoint(text, i).value_or(kReplacement));
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[++i] - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.push_back('?');
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// Whether the bytes from i on are the start of a well-formed sequence that the text cuts short.
bool IsCutSequence(std::string_view text, std::size_t i) {
    const detail::LeadByte form = detail::Utf8Lead(static_cast<uint8_t>(text[i]));
    const std::size_t rest = text.size() - i;
    if (form.Length == 0 || rest >= form.Length) {
        return false;
    }
    for (std::size_t k = 1; k < rest; ++k) {
        const auto byte = static_cast<uint8_t>(text[i + k]);
        if (k == 1 ? byte < form.Low || byte > form.High : !IsContinuationByte(byte)) {
            return false;
        }
    }
    return true;
}

// Decodes the pieces of one value between its escapes as one stream: a character whose bytes an
// escape splits still decodes whole, a cut one at the end is dropped, and a byte order mark at the
// very start is skipped.
class ValueDecoder {
  public:
    void Append(std::u16string& out, std::string_view piece) {
        std::string bytes = pending_ + std::string(piece);
        pending_.clear();
        std::size_t i = 0;
        if (!started_ && !bytes.empty()) {
            started_ = true;
            if (bytes.starts_with(kByteOrderMark)) {
                i = 3;
            }
        }
        while (i < bytes.size()) {
            if (IsCutSequence(bytes, i)) {
                pending_ = bytes.substr(i);
                return;
            }
            AppendUtf16(out, NextCodePoint(bytes, i).value_or(kReplacement));
        }
    }

  private:
    std::string pending_;
    bool started_ = false;
};

std::optional<int> HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

std::optional<char16_t> NamedEscape(char c) {
    switch (c) {
        case 'a':
            return u'\a';
        case 'b':
            return u'\b';
        case 'f':
            return u'\f';
        case 'n':
            return u'\n';
        case 'r':
            return u'\r';
        case 't':
            return u'\t';
        case 'v':
            return u'\v';
        case '"':
        case '?':
        case '\'':
        case '\\':
            return static_cast<char16_t>(c);
        default:
            return std::nullopt;
    }
}

void SkipBlanks(std::string_view raw, std::size_t& i) {
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) {
        ++i;
    }
}

// The escapes and quotes undone, before the "@" forms are looked at. The numeric escapes take
// as many digits as follow and keep the low 16 bits, like the reader of earlier versions.
std::u16string UnescapedText(std::string_view raw) {
    std::u16string out;
    ValueDecoder decoder;
    bool quoted = false;
    bool inQuotes = false;
    std::size_t i = 0;
    SkipBlanks(raw, i);
    // Unquoted spaces and tabs past this length are dropped at the end; escapes move it on.
    std::size_t keep = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                SkipBlanks(raw, i);
                keep = out.size();
            }
            continue;
        }
        if (c != '\\') {
            std::size_t end = i + 1;
            while (end < raw.size() && raw[end] != '\\' && raw[end] != '"') {
                ++end;
            }
            decoder.Append(out, raw.substr(i, end - i));
            i = end;
            continue;
        }
        if (++i == raw.size()) {
            return out;  // a backslash at the very end: nothing more, nothing dropped
        }
        const char escaped = raw[i++];
        if (const std::optional<char16_t> named = NamedEscape(escaped)) {
            out.push_back(*named);
        } else if (escaped == 'x') {
            if (i == raw.size()) {
                return out;
            }
            if (HexValue(raw[i])) {
                char16_t value = 0;
                for (; i < raw.size() && HexValue(raw[i]); ++i) {
                    value = static_cast<char16_t>(value << 4 | *HexValue(raw[i]));
                }
                out.push_back(value);
            }
        } else if (escaped >= '0' && escaped <= '7') {
            char16_t value = static_cast<char16_t>(escaped - '0');
            for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++i) {
                value = static_cast<char16_t>(value << 3 | (raw[i] - '0'));
            }
            out.push_back(value);
        } else if ((escaped == '\n' || escaped == '\r') && i < raw.size() &&
                   (raw[i] == '\n' || raw[i] == '\r') && raw[i] != escaped) {
            ++i;  // a continued line: the backslash and its line end, CR LF or LF CR, vanish
        }
        // Any other escaped character is dropped with its backslash.
        keep = out.size();
    }
    if (!quoted) {
        while (out.size() > keep && (out.back() == u' ' || out.back() == u'\t')) {
            out.pop_back();
        }
    }
    return out;
}

bool IsHexDigit(char c) {
    return HexValue(c).has_value();
}

void AppendHexEscape(std::string& out, unsigned value) {
    static constexpr char kLowerHex[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kLowerHex[value % 16]);
        value /= 16;
    } while (value != 0);
    out += "\\x" + digits;
}

// The text with every malformed byte made U+FFFD, as the earlier versions took it in.
std::string WellFormed(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        AppendUtf8(out, NextCodePoint(text, i).value_or(kReplacement));
    }
    return out;
}

}  // namespace

std::string IniEscapedKey(std::string_view key) {
    std::string out;
    for (const char16_t unit : ToUtf16(key)) {
        if (unit == u'/') {
            out += '\\';
        } else if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                   (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'-' || unit == u'.') {
            out += static_cast<char>(unit);
        } else if (unit <= 0xFF) {
            out += {'%', kHexDigits[unit / 16], kHexDigits[unit % 16]};
        } else {
            out += {'%',
                    'U',
                    kHexDigits[unit >> 12],
                    kHexDigits[(unit >> 8) & 15],
                    kHexDigits[(unit >> 4) & 15],
                    kHexDigits[unit & 15]};
        }
    }
    return out;
}

std::string IniUnescapedKey(std::string_view raw) {
    const std::u16string key = ToUtf16(raw);
    std::u16string out;
    for (std::size_t i = 0; i < key.size();) {
        if (key[i] == u'\\') {
            out.push_back(u'/');
            ++i;
            continue;
        }
        const bool wide = key[i] == u'%' && i + 1 < key.size() && key[i + 1] == u'U';
        const std::size_t first = i + (wide ? 2 : 1);
        const std::size_t digits = wide ? 4 : 2;
        char16_t value = 0;
        bool escape = key[i] == u'%' && first + digits <= key.size();
        for (std::size_t k = first; escape && k < first + digits; ++k) {
            const std::optional<int> digit =
                key[k] < 0x80 ? HexValue(static_cast<char>(key[k])) : std::nullopt;
            escape = digit.has_value();
            value = static_cast<char16_t>(value << 4 | digit.value_or(0));
        }
        if (escape) {
            out.push_back(value);
            i = first + digits;
        } else {
            out.push_back(key[i++]);
        }
    }
    return ToUtf8(out);
}

std::string IniEscapedValue(std::string_view text) {
    std::string value = WellFormed(text);
    if (value.find('\0') != std::string::npos) {
        value = "@String(" + value + ")";
    } else if (value.starts_with('@')) {
        value.insert(value.begin(), '@');
    }
    std::string out;
    bool needsQuotes = false;
    // After \0 or \x.., a following hexadecimal digit would be read as part of the escape.
    bool escapeHexDigit = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto byte = static_cast<uint8_t>(c);
        needsQuotes = needsQuotes || c == ';' || c == ',' || c == '=';
        if (escapeHexDigit && IsHexDigit(c)) {
            AppendHexEscape(out, byte);
            continue;
        }
        escapeHexDigit = false;
        // The reader drops U+FEFF where it starts the bytes it decodes (after an escape too),
        // taking it for a byte order mark; as an escape it survives.
        if (value.compare(i, 3, kByteOrderMark) == 0) {
            AppendHexEscape(out, 0xFEFF);
            escapeHexDigit = true;
            i += 2;
            continue;
        }
        switch (c) {
            case '\0':
                out += "\\0";
                escapeHexDigit = true;
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '"':
            case '\\':
                out += {'\\', c};
                break;
            default:
                if (byte <= 0x1F) {
                    AppendHexEscape(out, byte);
                    escapeHexDigit = true;
                } else {
                    out += c;
                }
        }
    }
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
        out = '"' + out + '"';
    }
    return out;
}

std::string IniUnescapedValue(std::string_view raw) {
    std::string text = ToUtf8(UnescapedText(raw));
    if (text.starts_with("@String(") && text.ends_with(')')) {
        return text.substr(8, text.size() - 9);
    }
    if (text.starts_with("@@")) {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace quillpost
