#include "test_support/wire_tap.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "test_support/loopback_address.h"
#include "test_support/loopback_connection.h"

namespace quillpost::testing {

WireTap::WireTap(uint16_t serverPort) : serverPort_(serverPort), listener_(BoundLoopbackSocket()) {
    if (listen(listener_, 1) != 0) {
        close(listener_);
        throw std::runtime_error("the wire tap cannot listen");
    }
    port_ = BoundPort(listener_);
    thread_ = std::thread([this] { Relay(); });
}

WireTap::~WireTap() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
}

std::string WireTap::ClientBytes() const {
    std::lock_guard lock(mutex_);
    return clientBytes_;
}

void WireTap::Relay() {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    LoopbackConnection clientEnd(client);
    LoopbackConnection serverEnd = LoopbackConnection::Connect(serverPort_);
    pollfd ends[2] = {{client, POLLIN, 0}, {serverEnd.Descriptor(), POLLIN, 0}};
    int open = 2;
    while (open > 0 && !stop_) {
        if (poll(ends, 2, 100) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || (ends[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char chunk[65536];
            const ssize_t n = recv(ends[i].fd, chunk, sizeof chunk, 0);
            const int other = i == 0 ? serverEnd.Descriptor() : client;
            if (n <= 0) {
                shutdown(other, SHUT_WR);
                ends[i].fd = -1;
                --open;
                continue;
            }
            if (i == 0) {
                std::lock_guard lock(mutex_);
                clientBytes_.append(chunk, static_cast<std::size_t>(n));
            }
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t m =
                    send(other, chunk + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
                if (m <= 0) {
                    break;
                }
                sent += m;
            }
        }
    }
}

}  // namespace quillpost::testing
