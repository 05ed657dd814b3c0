#include "app/app_password_hint.h"

#include "server_setup/provider_table.h"

namespace quillpost {

QString AppPasswordHint(const std::string& reply, const std::string& server) {
    if (reply.rfind("535", 0) != 0) {
        return {};
    }
    const QString host = QString::fromStdString(server).trimmed();
    for (const Provider& provider : KnownProviders()) {
        if (host.compare(QString::fromStdString(provider.Server.Host), Qt::CaseInsensitive) == 0) {
            return QString(
                       "%1 принимает здесь не пароль от почтового ящика, а пароль приложения. "
                       "Как его создать: %2")
                .arg(QString::fromStdString(provider.Name),
                     QString::fromStdString(provider.AppPasswordPage));
        }
    }
    return {};
}

}  // namespace quillpost
