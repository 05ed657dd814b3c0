#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillpost {

// The port that a port text gives, read as the windows read it (its numeric value, rounded half
// to even: "587abc" gives 587), when that is a port a server can listen on, 1 to 65535.
std::optional<int32_t> ServerPort(std::string_view text);

// "Недопустимый SMTP-порт: «…». Укажите число от 1 до 65535." with the text as given, for a
// text ServerPort refuses.
std::string InvalidPortMessage(std::string_view text);

}  // namespace quillpost
