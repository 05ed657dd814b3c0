#pragma once

#include <QString>
#include <optional>

namespace quillpost {

// The port that a port text gives, read as the windows read it (its numeric value, rounded half
// to even: "587abc" gives 587), when that is a port a server can listen on, 1 to 65535.
std::optional<int> ServerPort(const QString& text);

// "Недопустимый SMTP-порт: ..." with the text as typed, for a text ServerPort refuses.
QString InvalidPortMessage(const QString& text);

}  // namespace quillpost
