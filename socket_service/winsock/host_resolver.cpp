#include "socket_service/winsock/host_resolver_p.h"

#include <ares_nameser.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>

#include "socket_service/winsock/resolver_answers_p.h"

namespace quillpost::winsock::detail {
namespace {

constexpr int kTryTimeoutMs = 2000;
constexpr int kTries = 2;

// A request in c-ares's hands, and what its completion needs.
template <typename Result>
struct Pending {
    int32_t Handle;
    platform::WindowHandle Window;
    platform::MessageId Message;
    std::shared_ptr<Result> Buffer;  // kept alive until the completion is queued

    void Complete(int32_t error) const {
        platform::PostWindowMessage(Window, Message, static_cast<platform::WParam>(Handle),
                                    AsyncReply(error));
    }
};

}  // namespace

HostResolver& HostResolver::Current() {
    thread_local HostResolver resolver;
    return resolver;
}

// c-ares keeps its own deadlines; the loop's timer wakes it at the nearest one.
HostResolver::HostResolver()
    : sockets_([this](ares_socket_t readable, ares_socket_t writable) {
          ares_process_fd(channel_, readable, writable);
          SetTimer();
      }),
      timer_([this] {
          ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
          SetTimer();
      }) {
    static std::once_flag libraryStarted;
    std::call_once(libraryStarted, [] { ares_library_init(ARES_LIB_INIT_ALL); });
    // Without explicit limits c-ares waits 75 s for a silent server.
    ares_options options{};
    options.timeout = kTryTimeoutMs;
    options.tries = kTries;
    options.lookups = const_cast<char*>("fb");
    options.sock_state_cb = &HostResolver::OnSocketState;
    options.sock_state_cb_data = this;
    const int mask =
        ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_LOOKUPS | ARES_OPT_SOCK_STATE_CB;
    ares_options hostsFileOnly{};
    hostsFileOnly.lookups = const_cast<char*>("f");
    if (ares_init_options(&channel_, &options, mask) != ARES_SUCCESS ||
        ares_init_options(&hostsFile_, &hostsFileOnly, ARES_OPT_LOOKUPS) != ARES_SUCCESS) {
        throw std::runtime_error("the resolver cannot start");
    }
}

HostResolver::~HostResolver() {
    ares_destroy(channel_);  // pending look-ups end with ARES_EDESTRUCTION and post nothing
    ares_destroy(hostsFile_);
}

// The request may complete, and be freed, before `ask` returns.
template <typename Result, typename Ask>
int32_t HostResolver::Begin(platform::WindowHandle window, platform::MessageId message,
                            std::shared_ptr<Result> buffer, int32_t& error, Ask ask) {
    if (!platform::IsWindow(window) || buffer == nullptr) {
        error = kWSAEINVAL;
        return 0;
    }
    const int32_t handle = NextHandle();
    ask(new Pending<Result>{handle, window, message, std::move(buffer)});
    SetTimer();
    return handle;
}

int32_t HostResolver::Start(platform::WindowHandle window, platform::MessageId message,
                            std::string_view name, std::shared_ptr<HostEntry> buffer,
                            int32_t& error) {
    const std::string text(name);
    return Begin(window, message, std::move(buffer), error, [&](Pending<HostEntry>* request) {
        ares_gethostbyname(channel_, text.c_str(), AF_INET, &HostResolver::OnHostResult, request);
    });
}

// DNS only: the hosts file holds no SRV records.
int32_t HostResolver::StartServiceQuery(platform::WindowHandle window, platform::MessageId message,
                                        std::string_view name,
                                        std::shared_ptr<std::vector<ServiceRecord>> records,
                                        int32_t& error) {
    const std::string text(name);
    return Begin(window, message, std::move(records), error,
                 [&](Pending<std::vector<ServiceRecord>>* query) {
                     ares_query(channel_, text.c_str(), ns_c_in, ns_t_srv,
                                &HostResolver::OnServiceResult, query);
                 });
}

// Handles count up through the positive 32-bit values and never give 0.
int32_t HostResolver::NextHandle() {
    lastHandle_ = lastHandle_ == INT32_MAX ? 1 : lastHandle_ + 1;
    return lastHandle_;
}

// A look-up in the hosts file alone completes inside the call.
std::optional<std::string> HostResolver::NameFromHostsFile(uint32_t address) {
    std::optional<std::string> name;
    ares_gethostbyaddr(
        hostsFile_, &address, sizeof address, AF_INET,
        [](void* result, int status, int, hostent* host) {
            if (HostEntry entry;
                status == ARES_SUCCESS && host != nullptr && FillHostEntry(entry, *host)) {
                *static_cast<std::optional<std::string>*>(result) = std::move(entry.Name);
            }
        },
        &name);
    return name;
}

bool HostResolver::SetServers(std::string_view servers) {
    const std::string text(servers);
    return ares_set_servers_ports_csv(channel_, text.c_str()) == ARES_SUCCESS;
}

void HostResolver::OnSocketState(void* self, ares_socket_t socket, int readable, int writable) {
    static_cast<HostResolver*>(self)->sockets_.Watch(socket, readable != 0, writable != 0);
}

// Runs inside ares_gethostbyname for a hosts-file hit and inside ares_process_fd otherwise; it
// only queues the completion, so the owner always hears of it later, from the loop.
void HostResolver::OnHostResult(void* request, int status, int, hostent* host) {
    std::unique_ptr<Pending<HostEntry>> lookup(static_cast<Pending<HostEntry>*>(request));
    if (Abandoned(status)) {
        return;
    }
    int32_t error = WsaErrorFromAresStatus(status);
    if (status == ARES_SUCCESS) {
        if (host != nullptr) {
            FillHostEntry(*lookup->Buffer, *host);
        }
        if (lookup->Buffer->Addresses.empty()) {
            error = kWSANO_DATA;
        }
    }
    lookup->Complete(error);
}

// Runs inside ares_process_fd (or inside ares_query when it fails at once); it only queues the
// completion.
void HostResolver::OnServiceResult(void* query, int status, int, unsigned char* answer,
                                   int length) {
    std::unique_ptr<Pending<std::vector<ServiceRecord>>> pending(
        static_cast<Pending<std::vector<ServiceRecord>>*>(query));
    if (Abandoned(status)) {
        return;
    }
    pending->Complete(status == ARES_SUCCESS ? ReadServiceAnswer(answer, length, *pending->Buffer)
                                             : WsaErrorFromAresStatus(status));
}

void HostResolver::SetTimer() {
    timeval wait{};
    if (ares_timeout(channel_, nullptr, &wait) == nullptr) {
        timer_.Stop();
        return;
    }
    const auto due = std::chrono::seconds(wait.tv_sec) + std::chrono::microseconds(wait.tv_usec);
    timer_.Start(std::chrono::ceil<std::chrono::milliseconds>(due));
}

}  // namespace quillpost::winsock::detail
