#pragma once

#include <cstdint>
#include <string>

// Plain blocking sockets on 127.0.0.1 that play the other end for the control under test.
namespace quillpost::testing {

// A connected TCP socket. Every blocking call gives up after a few seconds.
class PeerConnection {
  public:
    explicit PeerConnection(int descriptor);
    ~PeerConnection();
    PeerConnection(PeerConnection&& other) noexcept;
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    void Send(const std::string& bytes);
    // Exactly `count` bytes, or fewer when the other side closes or time runs out.
    std::string Receive(size_t count);
    // Reads until the other side closes its sending direction; true when it did.
    bool WaitForEnd();
    void ShutdownSending();
    void Close();
    int Descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

// A TCP listener on 127.0.0.1 and a port the system chose.
class PeerListener {
  public:
    // receiveBuffer > 0 makes accepted connections read through a small window.
    explicit PeerListener(int receiveBuffer = 0);
    ~PeerListener();
    PeerListener(const PeerListener&) = delete;
    PeerListener& operator=(const PeerListener&) = delete;

    int32_t Port() const { return port_; }
    PeerConnection Accept();

  private:
    int descriptor_;
    int32_t port_;
};

// A TCP port on 127.0.0.1 where nothing listens.
int32_t ClosedPort();

}  // namespace quillpost::testing
