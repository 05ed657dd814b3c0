#include "socket_service/detail/host_resolver_p.h"
#include "socket_service/resolver_testing_p.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace quillpost::winsock::detail {
namespace {

using platform::detail::EventLoop;

constexpr int kTryTimeoutMs = 2000;
constexpr int kTries = 2;

struct PendingLookup {
    int32_t Handle;
    platform::WindowHandle Window;
    platform::MessageId Message;
    std::shared_ptr<HostEntry> Buffer;  // kept alive until the completion is queued
};

platform::LParam AsyncReply(int32_t error) {
    return static_cast<platform::LParam>(static_cast<uint32_t>(error) << 16);
}

void Fill(HostEntry& entry, const hostent& host) {
    entry.Name = host.h_name != nullptr ? host.h_name : "";
    entry.Addresses.clear();
    for (char** address = host.h_addr_list; address != nullptr && *address != nullptr; ++address) {
        uint32_t value;
        std::memcpy(&value, *address, sizeof value);
        entry.Addresses.push_back(value);
    }
}

}  // namespace

int32_t WsaErrorFromAresStatus(int status) {
    switch (status) {
        case ARES_SUCCESS:
        case ARES_ECANCELLED:
        case ARES_EDESTRUCTION:
            return 0;
        case ARES_ENOTFOUND:
            return WSAHOST_NOT_FOUND;
        case ARES_ETIMEOUT:
        case ARES_ECONNREFUSED:
        case ARES_ESERVFAIL:
            return WSATRY_AGAIN;
        case ARES_EFORMERR:
        case ARES_ENOTIMP:
        case ARES_EREFUSED:
        case ARES_EBADRESP:
            return WSANO_RECOVERY;
        case ARES_ENODATA:
        case ARES_EBADNAME:
            return WSANO_DATA;
        case ARES_ENOMEM:
            return WSAENOBUFS;
        default:
            return WSANO_RECOVERY;
    }
}

HostResolver& HostResolver::Current() {
    thread_local HostResolver resolver;
    return resolver;
}

HostResolver::HostResolver() {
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
    timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_ < 0 || ares_init_options(&channel_, &options, mask) != ARES_SUCCESS ||
        ares_init_options(&hostsFile_, &hostsFileOnly, ARES_OPT_LOOKUPS) != ARES_SUCCESS) {
        throw std::runtime_error("the resolver cannot start");
    }
    EventLoop::Current().Watch(timer_, EPOLLIN, *this);
}

HostResolver::~HostResolver() {
    ares_destroy(channel_);  // pending look-ups end with ARES_EDESTRUCTION and post nothing
    ares_destroy(hostsFile_);
    EventLoop::Current().Unwatch(timer_);
    close(timer_);
}

int32_t HostResolver::Start(platform::WindowHandle window, platform::MessageId message,
                            std::string_view name, std::shared_ptr<HostEntry> buffer,
                            int32_t& error) {
    if (!EventLoop::Current().HasWindow(window) || buffer == nullptr) {
        error = WSAEINVAL;
        return 0;
    }
    // Handles count up through the positive 32-bit values and never give 0.
    lastHandle_ = lastHandle_ == INT32_MAX ? 1 : lastHandle_ + 1;
    const int32_t handle = lastHandle_;
    // The request may complete, and be freed, before ares_gethostbyname returns.
    auto* request = new PendingLookup{handle, window, message, std::move(buffer)};
    const std::string text(name);
    ares_gethostbyname(channel_, text.c_str(), AF_INET, &HostResolver::OnHostResult, request);
    ArmTimer();
    return handle;
}

// A look-up in the hosts file alone completes inside the call.
std::optional<std::string> HostResolver::NameFromHostsFile(uint32_t address) {
    std::optional<std::string> name;
    const in_addr native{address};
    ares_gethostbyaddr(
        hostsFile_, &native, sizeof native, AF_INET,
        [](void* result, int status, int, hostent* host) {
            if (status == ARES_SUCCESS && host != nullptr && host->h_name != nullptr) {
                *static_cast<std::optional<std::string>*>(result) = host->h_name;
            }
        },
        &name);
    return name;
}

bool HostResolver::SetServers(std::string_view servers) {
    const std::string text(servers);
    return ares_set_servers_ports_csv(channel_, text.c_str()) == ARES_SUCCESS;
}

void HostResolver::OnReady(int descriptor, uint32_t epollEvents) {
    if (descriptor == timer_) {
        uint64_t expirations;
        [[maybe_unused]] auto n = read(timer_, &expirations, sizeof expirations);
        ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    } else {
        const bool readable = (epollEvents & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0;
        const bool writable = (epollEvents & EPOLLOUT) != 0;
        ares_process_fd(channel_, readable ? descriptor : ARES_SOCKET_BAD,
                        writable ? descriptor : ARES_SOCKET_BAD);
    }
    ArmTimer();
}

void HostResolver::OnSocketState(void* self, ares_socket_t socket, int readable, int writable) {
    auto& resolver = *static_cast<HostResolver*>(self);
    if (readable == 0 && writable == 0) {
        EventLoop::Current().Unwatch(socket);
        return;
    }
    EventLoop::Current().Watch(
        socket, (readable ? uint32_t{EPOLLIN} : 0) | (writable ? uint32_t{EPOLLOUT} : 0), resolver);
}

// Runs inside ares_gethostbyname for a hosts-file hit and inside ares_process_fd otherwise; it
// only queues the completion, so the owner always hears of it later, from the loop.
void HostResolver::OnHostResult(void* request, int status, int, hostent* host) {
    std::unique_ptr<PendingLookup> lookup(static_cast<PendingLookup*>(request));
    if (status == ARES_ECANCELLED || status == ARES_EDESTRUCTION) {
        return;
    }
    int32_t error = WsaErrorFromAresStatus(status);
    if (status == ARES_SUCCESS) {
        if (host != nullptr) {
            Fill(*lookup->Buffer, *host);
        }
        if (lookup->Buffer->Addresses.empty()) {
            error = WSANO_DATA;
        }
    }
    EventLoop::Current().Post(lookup->Window, lookup->Message,
                              static_cast<platform::WParam>(lookup->Handle), AsyncReply(error));
}

// c-ares keeps its own deadlines; the timer wakes the loop at the nearest one.
void HostResolver::ArmTimer() {
    timeval wait{};
    itimerspec due{};
    if (ares_timeout(channel_, nullptr, &wait) != nullptr) {
        due.it_value.tv_sec = wait.tv_sec;
        due.it_value.tv_nsec = wait.tv_usec * 1000;
        if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0) {
            due.it_value.tv_nsec = 1;  // due now; an all-zero value would disarm the timer
        }
    }
    timerfd_settime(timer_, 0, &due, nullptr);
}

}  // namespace quillpost::winsock::detail

namespace quillpost::winsock {
namespace {

// c-ares takes a missing port, and port 0, as 53: a test's own server never listens there.
bool NamesItsOwnPort(std::string_view server) {
    const auto colon = server.rfind(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view digits = server.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return error == std::errc() && end == digits.data() + digits.size() && port > 0 &&
           port <= 65535 && port != 53;
}

}  // namespace

bool UseDnsServersForTesting(std::string_view servers) {
    for (std::string_view rest = servers; !rest.empty();) {
        const auto comma = rest.find(',');
        if (!NamesItsOwnPort(rest.substr(0, comma))) {
            return false;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return !servers.empty() && detail::HostResolver::Current().SetServers(servers);
}

}  // namespace quillpost::winsock
