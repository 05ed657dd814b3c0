#include "app/size_limit_check.h"

#include "app/file_sizes.h"
#include "app/provider_of_server.h"
#include "server_setup/provider_table.h"

namespace quillpost {

std::optional<QString> SizeLimitWarning(const std::string& server, int64_t attachedBytes) {
    const Provider* provider = ProviderOfServer(server);
    if (!provider || !provider->SizeLimit || attachedBytes <= 0 ||
        static_cast<uint64_t>(attachedBytes) <= *provider->SizeLimit) {
        return std::nullopt;
    }
    return QString(
               "Файлы вместе занимают %1, а %2 принимает письма с вложениями не больше %3: "
               "сервер, скорее всего, откажет после загрузки. Всё равно отправить?")
        .arg(SizeText(attachedBytes), QString::fromStdString(provider->Name),
             SizeText(static_cast<int64_t>(*provider->SizeLimit)));
}

}  // namespace quillpost
