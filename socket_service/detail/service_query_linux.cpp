#include <arpa/nameser.h>

#include <memory>
#include <string>

#include "socket_service/detail/host_resolver_p.h"

namespace quillpost::winsock::detail {
namespace {

struct PendingServiceQuery {
    int32_t Handle;
    platform::WindowHandle Window;
    platform::MessageId Message;
    std::shared_ptr<std::vector<ws2_32_dll::ServiceRecord>> Records;
};

void Fill(std::vector<ws2_32_dll::ServiceRecord>& records, const ares_srv_reply* reply) {
    for (; reply != nullptr; reply = reply->next) {
        std::string target = reply->host != nullptr ? reply->host : "";
        if (target == ".") {
            target.clear();
        }
        records.push_back({reply->priority, reply->weight, reply->port, std::move(target)});
    }
}

// Runs inside ares_process_fd (or inside ares_query when it fails at once); it only queues the
// completion.
void OnServiceResult(void* query, int status, int, unsigned char* answer, int length) {
    std::unique_ptr<PendingServiceQuery> pending(static_cast<PendingServiceQuery*>(query));
    if (status == ARES_ECANCELLED || status == ARES_EDESTRUCTION) {
        return;
    }
    int32_t error = WsaErrorFromAresStatus(status);
    if (status == ARES_SUCCESS) {
        ares_srv_reply* reply = nullptr;
        const int parsed = ares_parse_srv_reply(answer, length, &reply);
        if (parsed == ARES_SUCCESS) {
            Fill(*pending->Records, reply);
            ares_free_data(reply);
        }
        error = parsed == ARES_SUCCESS ? 0 : WsaErrorFromAresStatus(parsed);
        if (error == 0 && pending->Records->empty()) {
            error = WSANO_DATA;
        }
    }
    platform::detail::EventLoop::Current().Post(pending->Window, pending->Message,
                                                static_cast<platform::WParam>(pending->Handle),
                                                AsyncReply(error));
}

}  // namespace

int32_t HostResolver::StartServiceQuery(
    platform::WindowHandle window, platform::MessageId message, std::string_view name,
    std::shared_ptr<std::vector<ws2_32_dll::ServiceRecord>> records, int32_t& error) {
    if (!platform::detail::EventLoop::Current().HasWindow(window) || records == nullptr) {
        error = WSAEINVAL;
        return 0;
    }
    const int32_t handle = NextHandle();
    auto* query = new PendingServiceQuery{handle, window, message, std::move(records)};
    const std::string text(name);
    // DNS only: the hosts file holds no SRV records.
    ares_query(channel_, text.c_str(), ns_c_in, ns_t_srv, &OnServiceResult, query);
    ArmTimer();
    return handle;
}

}  // namespace quillpost::winsock::detail
