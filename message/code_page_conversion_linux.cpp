#include "message/code_page_conversion_p.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

namespace quillpost {
namespace {

constexpr const char* kWide = "UTF-16LE";

const char* IconvName(int32_t codePage) {
    switch (codePage) {
        case 866:
            return "CP866";
        case 874:
            return "WINDOWS-874";
        case 1250:
            return "CP1250";
        case 1251:
            return "CP1251";
        case 1252:
            return "CP1252";
        case 1253:
            return "CP1253";
        case 1254:
            return "CP1254";
        case 1255:
            return "CP1255";
        case 1256:
            return "CP1256";
        case 1257:
            return "CP1257";
        case 1258:
            return "CP1258";
        case 10007:
            return "MS-MAC-CYRILLIC";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 28591:
            return "ISO-8859-1";
        case 28592:
            return "ISO-8859-2";
        case 28593:
            return "ISO-8859-3";
        case 28594:
            return "ISO-8859-4";
        case 28595:
            return "ISO-8859-5";
        case 28596:
            return "ISO-8859-6";
        case 28597:
            return "ISO-8859-7";
        case 28598:
            return "ISO-8859-8";
        case 28599:
            return "ISO-8859-9";
        case 28600:
            return "ISO-8859-10";
        case 28601:
            return "ISO-8859-11";
        case 28603:
            return "ISO-8859-13";
        case 28604:
            return "ISO-8859-14";
        case 28605:
            return "ISO-8859-15";
        case 65001:
            return "UTF-8";
        default:
            return nullptr;
    }
}

// One iconv conversion descriptor, closed with its owner.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Iconv() {
        if (IsOpen()) {
            iconv_close(descriptor_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool IsOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input into at most `capacity` bytes. Where iconv cannot convert the input
    // at hand, `substitute` gives the bytes to write instead and how many input bytes they stand
    // for. Empty when the output does not fit.
    template <typename Substitute>
    std::optional<std::string> Convert(std::string_view input, std::size_t capacity,
                                       Substitute substitute) {
        std::string output(capacity, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        while (iconv(descriptor_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                return std::nullopt;
            }
            const auto [bytes, skipped] = substitute(std::string_view(in, inLeft));
            if (bytes.size() > outLeft) {
                return std::nullopt;
            }
            out = std::copy(bytes.begin(), bytes.end(), out);
            outLeft -= bytes.size();
            in += skipped;
            inLeft -= skipped;
        }
        if (iconv(descriptor_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        output.resize(output.size() - outLeft);
        return output;
    }

  private:
    iconv_t descriptor_;
};

struct Substitution {
    std::string_view bytes;
    std::size_t skipped;
};

// An undefined byte decodes as U+FFFD, the replacement character.
Substitution ReplacementCharacter(std::string_view) {
    return {std::string_view("\xFD\xFF", 2), 1};
}

// A character the target cannot show becomes "0": one UTF-16 unit, or a surrogate pair.
Substitution DefaultCharacter(std::string_view wide) {
    const bool pair = wide.size() >= 4 && (static_cast<unsigned char>(wide[1]) & 0xFC) == 0xD8;
    return {"0", std::min<std::size_t>(pair ? 4 : 2, wide.size())};
}

}  // namespace

std::optional<std::string> ConvertCodePageBytes(std::string_view bytes, int32_t fromCodePage,
                                                int32_t toCodePage, std::size_t capacity) {
    const char* from = IconvName(fromCodePage);
    const char* to = IconvName(toCodePage);
    if (from == nullptr || to == nullptr) {
        return std::nullopt;
    }
    Iconv decoder(kWide, from);
    Iconv encoder(to, kWide);
    if (!decoder.IsOpen() || !encoder.IsOpen()) {
        return std::nullopt;
    }
    const auto wide = decoder.Convert(bytes, capacity, ReplacementCharacter);
    if (!wide) {
        return std::nullopt;
    }
    return encoder.Convert(*wide, capacity, DefaultCharacter);
}

}  // namespace quillpost
