#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace quillpost::testing {

// A relay on 127.0.0.1 between a client and a server port that keeps every byte the client
// sent, as it went over the wire, so a test can tell what a listener on the network would see.
// Relays one connection, on a thread of its own.
class WireTap {
  public:
    explicit WireTap(uint16_t serverPort);
    ~WireTap();
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    uint16_t Port() const { return port_; }
    std::string ClientBytes() const;

  private:
    void Relay();

    uint16_t serverPort_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_ = false;
    mutable std::mutex mutex_;
    std::string clientBytes_;
    std::thread thread_;
};

}  // namespace quillpost::testing
