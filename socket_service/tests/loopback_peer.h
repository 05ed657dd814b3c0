#pragma once

#include <cstdint>
#include <string>

// The far end of the sockets under test: plain blocking BSD sockets on 127.0.0.1.
namespace quillpost::testing {

class LoopbackPeer {
  public:
    LoopbackPeer() = default;
    explicit LoopbackPeer(int descriptor) : descriptor_(descriptor) {}
    ~LoopbackPeer();
    LoopbackPeer(LoopbackPeer&& other) noexcept;
    LoopbackPeer& operator=(LoopbackPeer&& other) noexcept;

    static LoopbackPeer Listen();                // bound to port 0, backlog 16
    static LoopbackPeer Connect(uint16_t port);  // host byte order
    // A port nobody listens on: bound once and released.
    static uint16_t UnusedPort();

    uint16_t Port() const;  // host byte order
    LoopbackPeer Accept() const;
    void Send(const std::string& bytes) const;
    std::string ReceiveAvailable() const;  // waits up to 1 s for the first byte
    void CloseWithReset();                 // SO_LINGER 0: the peer sees a reset
    void Close();
    int Descriptor() const { return descriptor_; }

  private:
    int descriptor_ = -1;
};

}  // namespace quillpost::testing
