#pragma once

#include <QString>
#include <string>

namespace quillpost {

// The line the compose window adds to a refused login (reply 535) when the server is a listed
// provider's: such providers take an app password, not the mailbox's own, and say where to make
// one. Empty for any other reply or server.
QString AppPasswordHint(const std::string& reply, const std::string& server);

}  // namespace quillpost
