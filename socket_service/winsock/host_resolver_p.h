#pragma once

#include <ares.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "socket_service/loop/loop_timer.h"
#include "socket_service/winsock/resolver_sockets_p.h"
#include "socket_service/winsock/winsock.h"

namespace quillpost::winsock::detail {

// The calling thread's c-ares channel, run inside the thread's event loop: its sockets wait in the
// loop (ResolverSockets) and its time-out is one more deadline of the loop's timers, so nothing
// blocks and no thread is started. The hosts file is read first, then DNS, about 2 s a try with 2
// tries. Each completion is queued as a message, also one that c-ares reports inside the start
// call.
class HostResolver final {
  public:
    static HostResolver& Current();

    HostResolver();
    ~HostResolver();
    HostResolver(const HostResolver&) = delete;
    HostResolver& operator=(const HostResolver&) = delete;

    // The request handle (never 0), or 0 with `error` set when the look-up cannot start.
    int32_t Start(platform::WindowHandle window, platform::MessageId message, std::string_view name,
                  std::shared_ptr<HostEntry> buffer, int32_t& error);

    // The same for the SRV records of the name, asked of the DNS servers alone; the completion is
    // posted once `records` is filled.
    int32_t StartServiceQuery(platform::WindowHandle window, platform::MessageId message,
                              std::string_view name,
                              std::shared_ptr<std::vector<ServiceRecord>> records, int32_t& error);

    // The official name the hosts file gives the address (network order), at once; nullopt
    // when it has none. No DNS server is asked.
    std::optional<std::string> NameFromHostsFile(uint32_t address);

    // Replaces the servers read from the system's configuration ("127.0.0.1:5353,..."); only
    // while no look-up is pending. False when c-ares refuses.
    bool SetServers(std::string_view servers);

  private:
    static void OnSocketState(void* self, ares_socket_t socket, int readable, int writable);
    static void OnHostResult(void* request, int status, int timeouts, hostent* host);
    static void OnServiceResult(void* query, int status, int timeouts, unsigned char* answer,
                                int length);
    // Checks the completion's window and the buffer, and hands the request with its new handle
    // to `ask`, which passes it to c-ares: the handle, or 0 with `error` set.
    template <typename Result, typename Ask>
    int32_t Begin(platform::WindowHandle window, platform::MessageId message,
                  std::shared_ptr<Result> buffer, int32_t& error, Ask ask);
    void SetTimer();
    int32_t NextHandle();

    ares_channel channel_ = nullptr;
    ares_channel hostsFile_ = nullptr;  // looks in the hosts file only, and answers at once
    ResolverSockets sockets_;
    platform::LoopTimer timer_;  // c-ares's nearest time-out
    int32_t lastHandle_ = 0;
};

}  // namespace quillpost::winsock::detail
