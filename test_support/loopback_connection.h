#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillpost::testing {

// A connected TCP socket on 127.0.0.1 that plays the far end for the code under test: a plain
// blocking socket whose waits give up after a few seconds.
class LoopbackConnection {
  public:
    explicit LoopbackConnection(int descriptor) : descriptor_(descriptor) {}
    ~LoopbackConnection();
    LoopbackConnection(LoopbackConnection&& other) noexcept;
    LoopbackConnection& operator=(LoopbackConnection&& other) noexcept;

    // Connects to the port (host byte order) on 127.0.0.1.
    static LoopbackConnection Connect(uint16_t port);

    // Sends all the bytes.
    void Send(const std::string& bytes) const;
    // Exactly `count` bytes, or fewer when the other side closes or time runs out.
    std::string Receive(std::size_t count) const;
    // Whatever arrives, waiting up to a second for the first byte and not at all after it.
    std::string ReceiveAvailable() const;
    // Reads until the other side closes its sending direction; true when it did.
    bool WaitForEnd() const;
    void ShutdownSending() const;
    // SO_LINGER 0: the other side sees a reset.
    void CloseWithReset();
    void Close();
    int Descriptor() const { return descriptor_; }

  private:
    int descriptor_ = -1;
};

}  // namespace quillpost::testing
