#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The platform's socket calls as the test peers make them, on 127.0.0.1 only: descriptors on
// Linux, SOCKETs on Windows (which fit in an int). Plain blocking sockets; failures return -1,
// false or 0 as noted, and nothing throws.
namespace quillpost::testing::peer {

enum class Kind { Stream, Datagram };

// An IPv4 address and port in network byte order.
struct Address {
    uint32_t Host = 0;
    uint16_t Port = 0;
};

// The address a dotted text of 127.0.0.0/8 names, with the port (host byte order); nullopt for
// any other text.
std::optional<Address> LoopbackAt(const std::string& dotted, uint16_t port);

// A socket bound to 127.0.0.1 with a port the system chose (close-on-exec on Linux); -1 when it
// cannot be made.
int OpenBound(Kind kind);
// The same bound to the address (port 0: one the system chooses).
int OpenBound(Kind kind, const Address& address);
// A TCP socket connected to the port (host byte order) on 127.0.0.1; -1 when refused.
int ConnectTo(uint16_t port);
int ConnectTo(const Address& address);
void Close(int socket);

uint16_t LocalPort(int socket);  // host byte order; 0 when it cannot be read
bool Listen(int socket, int backlog);
int Accept(int socket);  // -1 on failure
bool WaitReadable(int socket, int milliseconds);

long Send(int socket, const char* data, std::size_t size);  // never raises SIGPIPE
long Receive(int socket, char* buffer, std::size_t size);
long ReceiveFrom(int socket, char* buffer, std::size_t size, Address& from);
long SendTo(int socket, const char* data, std::size_t size, const Address& to);

void ShutdownSending(int socket);
void SetReceiveBuffer(int socket, int bytes);
// SO_LINGER 0: closing then resets the connection.
void SetAbortiveClose(int socket);

}  // namespace quillpost::testing::peer
