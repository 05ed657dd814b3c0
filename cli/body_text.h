#pragma once

#include <string>

#include "cli/send_options.h"

namespace quillpost {

// The body as UTF-8 text from the bytes of the file at path, which are in charset. UTF-8 bytes
// that are not well-formed raise DataError, whose text says how to convert the file or name its
// charset: a body in another encoding is never sent as question marks.
std::string BodyText(std::string bytes, BodyCharset charset, const std::string& path);

}  // namespace quillpost
