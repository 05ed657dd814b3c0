#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Texts a fuzz input gives as "key: value" lines at its start, so that seed inputs stay readable.
// A value may hold the escapes "\r", "\n", "\t", "\0", "\xHH" and "\\".
namespace quillpost::fuzz {

// A field key with its ": " and where its value goes; a key given twice appends another value.
struct Field {
    std::string_view Key;
    std::vector<std::string>* Values;
};

// Reads the lines at the start of input whose key is one of fields, up to and including an empty
// line or the first line of another kind, and returns the rest of the input.
std::string_view ReadFields(std::string_view input, const std::vector<Field>& fields);

std::string Unescape(std::string_view value);

}  // namespace quillpost::fuzz
