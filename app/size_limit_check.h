#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace quillpost {

// What the compose window tells the user before the upload when the attached files together
// exceed what the server's provider is known to take (the provider table's size limit); nullopt
// when they do not or the limit is not known.
std::optional<QString> SizeLimitWarning(const std::string& server, int64_t attachedBytes);

}  // namespace quillpost
