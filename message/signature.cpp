#include "message/signature.h"

namespace quillpost {

std::string BodyWithSignature(const std::string& body, const std::string& signature) {
    return signature.empty() ? body : body + "\r\n-- \r\n" + signature;
}

}  // namespace quillpost
