#include "app/refused_login_hint.h"

#include "server_setup/provider_table.h"

namespace quillpost {

QString RefusedLoginHint(const std::string& reply, const std::string& server) {
    if (reply.rfind("535", 0) != 0) {
        return {};
    }
    const QString host = QString::fromStdString(server).trimmed();
    for (const Provider& provider : KnownProviders()) {
        if (host.compare(QString::fromStdString(provider.Server.Host), Qt::CaseInsensitive) == 0) {
            return QString::fromStdString(AppPasswordHint(provider));
        }
    }
    return {};
}

}  // namespace quillpost
