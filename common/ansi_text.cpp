#include "common/ansi_text.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "common/utf8.h"
#include "common/windows_1251_p.h"

namespace quillpost {
namespace {

constexpr char kReplacement = '?';

// The 256 characters of windows-1251, read once from the system.
class CodePageTable {
  public:
    CodePageTable() : toUnicode_(Windows1251Characters()) {
        for (int byte = 0; byte < 256; ++byte) {
            fromUnicode_.emplace(toUnicode_[byte], static_cast<unsigned char>(byte));
        }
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

template <typename Buffer>
void AppendAnsiTo(Buffer& out, std::string_view text) {
    if (IsAscii(text)) {
        out.insert(out.end(), text.begin(), text.end());
        return;
    }
    const CodePageTable& table = Table();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::optional<char32_t> cp = NextCodePoint(text, i);
        out.push_back(cp ? table.FromUnicode(*cp) : kReplacement);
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
