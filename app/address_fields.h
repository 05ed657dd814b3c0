#pragma once

#include <QString>
#include <optional>

namespace quillpost {

// What the compose window tells the user before connecting when its address fields cannot be
// sent as typed: the parser's Russian text naming the first bad entry, and for "Копия" or
// "Скрытая копия" the field it stands in. "E-mail:" must name at least one address; the other
// two may be empty. nullopt when all three can go out.
std::optional<QString> AddressRefusal(const QString& to, const QString& cc, const QString& bcc);

}  // namespace quillpost
