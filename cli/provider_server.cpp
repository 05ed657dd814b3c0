#include "cli/provider_server.h"

#include <cstdio>
#include <optional>
#include <string>

#include "server_setup/provider_table.h"
#include "server_setup/submission_discovery.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost {
namespace {

std::optional<SubmissionServer> LookUp(const std::string& domain) {
    std::optional<SubmissionServer> found;
    bool done = false;
    SubmissionDiscovery discovery;
    if (!discovery.Start(domain, [&](std::optional<SubmissionServer> server) {
            found = std::move(server);
            done = true;
        })) {
        return std::nullopt;
    }
    platform::RunUntil([&] { return done; });
    return found;
}

}  // namespace

bool SetServerForProvider(SMTP& smtp, Progress progress) {
    const std::string domain(AddressDomain(smtp.MailFrom));
    const Provider* provider = FindProvider(domain);
    const std::optional<SubmissionServer> server =
        provider != nullptr ? std::optional(provider->Server) : LookUp(domain);
    if (!server) {
        // An address without a domain is named whole.
        std::fprintf(stderr, "Не удалось определить сервер для %s: укажите его вручную\n",
                     (domain.empty() ? smtp.MailFrom : domain).c_str());
        return false;
    }
    // Without a person to confirm it, a server that DNS names outside the domain is not taken.
    if (provider == nullptr && !InMailDomain(server->Host, domain)) {
        std::fprintf(stderr,
                     "Сервер %s, который DNS назвал для %s, не относится к этому домену: "
                     "укажите его вручную (--server), если доверяете ему\n",
                     server->Host.c_str(), domain.c_str());
        return false;
    }
    smtp.MailServer = server->Host;
    smtp.MailServerPort = server->Port;
    smtp.Security = server->Security;
    if (progress == Progress::Shown) {
        std::fprintf(stderr, "Сервер для %s: %s, порт %d, %s\n", domain.c_str(),
                     server->Host.c_str(), static_cast<int>(server->Port),
                     DisplayText(server->Security).data());
    }
    return true;
}

}  // namespace quillpost
