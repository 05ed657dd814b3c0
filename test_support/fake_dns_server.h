#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

// A DNS responder on 127.0.0.1 (UDP, port 0) answering A queries from a fixed table, on a thread
// of its own. Names in the table get their address; "silent." names get no answer at all; every
// other name gets NXDOMAIN.
namespace quillpost::testing {

class FakeDnsServer {
  public:
    explicit FakeDnsServer(std::map<std::string, uint32_t> answers);  // network-order addresses
    ~FakeDnsServer();
    FakeDnsServer(const FakeDnsServer&) = delete;
    FakeDnsServer& operator=(const FakeDnsServer&) = delete;

    std::string Address() const;  // "127.0.0.1:port" for the resolver
    int QueriesSeen() const { return queries_; }

  private:
    void Serve();
    std::string Answer(const std::string& query) const;

    std::map<std::string, uint32_t> answers_;
    int socket_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

}  // namespace quillpost::testing
