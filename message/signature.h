#pragma once

#include <string>

namespace quillpost {

// The body with the signature below it after the usual separator line "-- " (a dash, a dash and a
// space, which readers recognise and quote without): body + "\r\n-- \r\n" + signature. An empty
// signature leaves the body as it is.
std::string BodyWithSignature(const std::string& body, const std::string& signature);

}  // namespace quillpost
