#include "app/provider_of_server.h"

#include <QString>

#include "server_setup/provider_table.h"

namespace quillpost {

const Provider* ProviderOfServer(const std::string& server) {
    const QString host = QString::fromStdString(server).trimmed();
    for (const Provider& provider : KnownProviders()) {
        if (host.compare(QString::fromStdString(provider.Server.Host), Qt::CaseInsensitive) == 0) {
            return &provider;
        }
    }
    return nullptr;
}

}  // namespace quillpost
