#include "app/refused_login_hint.h"

#include "app/provider_of_server.h"
#include "server_setup/provider_table.h"

namespace quillpost {

QString RefusedLoginHint(const std::string& reply, const std::string& server) {
    const Provider* provider = ProviderOfServer(server);
    if (reply.rfind("535", 0) != 0 || !provider) {
        return {};
    }
    return QString::fromStdString(AppPasswordHint(*provider));
}

}  // namespace quillpost
