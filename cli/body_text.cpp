#include "cli/body_text.h"

#include "cli/input_error.h"
#include "common/ansi_text.h"
#include "common/utf8.h"

namespace quillpost {
namespace {

bool IsWellFormedUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        if (!NextCodePoint(text, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string BodyText(std::string bytes, BodyCharset charset, const std::string& path) {
    if (charset == BodyCharset::Windows1251) {
        return FromAnsi(bytes);
    }
    if (!IsWellFormedUtf8(bytes)) {
        const std::string name = path == "-" ? "со стандартного ввода" : "«" + path + "»";
        throw DataError("текст письма " + name +
                        " не в кодировке UTF-8: перекодируйте его (iconv -f cp1251 -t utf-8) "
                        "или укажите его кодировку (--body-charset windows-1251)");
    }
    return bytes;
}

}  // namespace quillpost
