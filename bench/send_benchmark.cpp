// Throughput of Winsock::SendData to a loopback reader, against a plain blocking send loop to the
// same kind of reader in the same run.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"

namespace {

using quillpost::Bytes;

constexpr size_t kMessageSize = 256u << 20;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

// A listener on 127.0.0.1 whose accepted connection is read and discarded by a thread.
class LoopbackReader {
  public:
    LoopbackReader() : listener_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        Check(bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0, "bind");
        Check(listen(listener_, 1) == 0, "listen");
        Check(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
              "getsockname");
        port_ = ntohs(address.sin_port);
    }

    ~LoopbackReader() {
        if (reader_.joinable()) {
            reader_.join();
        }
        close(listener_);
    }

    int32_t Port() const { return port_; }

    // Accepts the one connection and starts reading it until it closes.
    void Start() {
        const int connection = accept(listener_, nullptr, nullptr);
        Check(connection != -1, "accept");
        reader_ = std::thread([this, connection] {
            std::vector<char> buffer(256 << 10);
            for (ssize_t n; (n = recv(connection, buffer.data(), buffer.size(), 0)) > 0;) {
                received_.fetch_add(static_cast<size_t>(n), std::memory_order_release);
            }
            close(connection);
        });
    }

    void WaitFor(size_t total) const {
        while (received_.load(std::memory_order_acquire) < total) {
            std::this_thread::yield();
        }
    }

  private:
    int listener_;
    int32_t port_ = 0;
    std::thread reader_;
    std::atomic<size_t> received_{0};
};

void BM_WinsockSendData(benchmark::State& state) {
    const Bytes message(kMessageSize, 'q');
    LoopbackReader reader;
    quillpost::Winsock control;
    control.Connect("127.0.0.1", reader.Port());
    reader.Start();
    quillpost::platform::RunUntil([&] { return control.State() == quillpost::sckConnected; });
    bool complete = false;
    control.Events.SendComplete = [&] { complete = true; };

    size_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bytes data = message;
        complete = false;
        state.ResumeTiming();
        control.SendData(std::move(data));
        quillpost::platform::RunUntil([&] { return complete; });
        total += kMessageSize;
        reader.WaitFor(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    control.CloseSocket();
    control.CloseSocket();
}

void BM_BlockingSendLoop(benchmark::State& state) {
    const Bytes message(kMessageSize, 'q');
    LoopbackReader reader;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(reader.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Check(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "connect");
    const int noDelay = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    reader.Start();

    size_t total = 0;
    for (auto _ : state) {
        for (size_t sent = 0; sent < message.size();) {
            const ssize_t n = send(s, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            Check(n > 0, "send");
            sent += static_cast<size_t>(n);
        }
        total += kMessageSize;
        reader.WaitFor(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    close(s);
}

}  // namespace

BENCHMARK(BM_BlockingSendLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WinsockSendData)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
