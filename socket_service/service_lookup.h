#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "socket_service/loop/message_loop.h"
#include "socket_service/winsock/winsock.h"

namespace quillpost::ws2_32_dll {

using ServiceRecord = winsock::ServiceRecord;  // what a look-up gives

// Looks up the SRV records of one name ("_submission._tcp.example.org") through the thread's
// resolver, asking its DNS servers directly, without blocking. The completion runs later from
// the message loop, never inside Start: with error 0 and the records as the server gave them, or
// with a Windows Sockets number and no records (11001 the name does not exist, 11004 it has no
// such records, 11002 no server answered in time). Starting again, or dropping the object,
// drops a completion still to come. Use it on the thread whose loop runs it.
class ServiceLookup {
  public:
    using Completion = std::function<void(int32_t error, std::vector<ServiceRecord> records)>;

    ServiceLookup();
    ~ServiceLookup();
    ServiceLookup(const ServiceLookup&) = delete;
    ServiceLookup& operator=(const ServiceLookup&) = delete;

    // False when the look-up cannot start; no completion comes then.
    bool Start(std::string_view name, Completion done);

  private:
    void Complete(int32_t request, int32_t error);

    platform::WindowHandle window_ = 0;
    int32_t request_ = 0;
    std::shared_ptr<std::vector<ServiceRecord>> records_;
    Completion done_;
};

}  // namespace quillpost::ws2_32_dll
