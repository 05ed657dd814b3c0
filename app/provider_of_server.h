#pragma once

#include <string>

namespace quillpost {

struct Provider;

// The listed provider whose submission host is the server (compared without case and surrounding
// blanks); nullptr for any other server.
const Provider* ProviderOfServer(const std::string& server);

}  // namespace quillpost
