#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

// A DNS responder on 127.0.0.1 (UDP, port 0) answering A and SRV queries from fixed tables, on a
// thread of its own. Names in a table get their records; names with a label "silent" get no
// answer at all; every other name gets NXDOMAIN. Names are written with their final dot.
namespace quillpost::testing {

struct FakeServiceRecord {
    uint16_t Priority;
    uint16_t Weight;
    uint16_t Port;
    std::string Target;  // "." for a service that is not offered
};

class FakeDnsServer {
  public:
    // Each name in answers gets its A records in the order given (network-order addresses).
    explicit FakeDnsServer(std::map<std::string, std::vector<uint32_t>> answers,
                           std::map<std::string, std::vector<FakeServiceRecord>> services = {});
    ~FakeDnsServer();
    FakeDnsServer(const FakeDnsServer&) = delete;
    FakeDnsServer& operator=(const FakeDnsServer&) = delete;

    std::string Address() const;  // "127.0.0.1:port" for the resolver
    int QueriesSeen() const { return queries_; }

  private:
    void Serve();
    std::string Answer(const std::string& query) const;

    std::map<std::string, std::vector<uint32_t>> answers_;
    std::map<std::string, std::vector<FakeServiceRecord>> services_;
    int socket_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

}  // namespace quillpost::testing
