/*
 * Splits a fuzz input into its leading field lines, whose unescaped values are appended to the
 * caller's vectors, and the remainder, returned as a view into the same bytes.
 */
#include "fuzz/input_fields.h"

#include <cstdlib>

namespace quillpost::fuzz {

std::string Unescape(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char c = value[++i];
        // Two characters must follow the x: \x41 gives A, while \x4 at the end of the value gives
        // x4.
        if (c == 'x' && i + 2 < value.size()) {
            text += static_cast<char>(
                std::strtol(std::string(value.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            text += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c == '0' ? '\0' : c;
        }
    }
    return text;
}

std::string_view ReadFields(std::string_view input, const std::vector<Field>& fields) {
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        // npos + 1 wraps to 0, so without this case a last line with no line break would be read
        // again forever.
        const std::string_view rest =
            end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (line.empty()) {
            return rest;
        }
        bool known = false;
        for (const Field& field : fields) {
            if (line.starts_with(field.Key)) {
                field.Values->push_back(Unescape(line.substr(field.Key.size())));
                known = true;
                break;
            }
        }
        // The unknown line stays at the front of what is returned, while an empty line is dropped.
        if (!known) {
            return input;
        }
        input = rest;
    }
    return input;
}

}  // namespace quillpost::fuzz
