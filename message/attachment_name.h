#pragma once

#include <string>
#include <string_view>

#include "message/message_charset.h"

namespace quillpost {

// How an attachment's file name stands in its part's headers: the parameter of Content-Type
// ("name=...") and that of Content-Disposition ("filename..."), each without its leading tab.
struct AttachmentNameParameters {
    std::string Name;
    std::string FileName;
};

// A name of printable ASCII without a double quote or backslash stands as it is, in quotes.
// Any other goes as encoded words in name="..." (folded when long), and in RFC 2231's
// filename*=charset''%XX form, every byte but letters, digits and "!#$&+-.^_`|~" written %XX.
// fileName is already in the message's charset.
AttachmentNameParameters NameParameters(std::string_view fileName, MessageCharset charset);

}  // namespace quillpost
