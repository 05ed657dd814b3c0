#pragma once

#include <QString>
#include <string>

namespace quillpost {

// The line the compose window adds to a refused login (reply 535) when the server is a listed
// provider's: the provider's app-password hint (AppPasswordHint). Empty for any other reply or
// server.
QString RefusedLoginHint(const std::string& reply, const std::string& server);

}  // namespace quillpost
