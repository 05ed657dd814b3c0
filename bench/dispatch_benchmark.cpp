// Dispatch cost of one socket notification with many sockets registered against few: the
// registry lookup and the message queue must not grow with the number of sockets.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "socket_service/ws2_32_dll.h"

namespace {

using namespace quillpost;

class CountingSink : public ws2_32_dll::SocketEventSink {
  public:
    explicit CountingSink(winsock::SOCKET s = winsock::kInvalidSocket) : socket_(s) {}

    void PostSocketEvent(int32_t lngEvent, int32_t) override {
        ++Events;
        if (lngEvent == winsock::kFdRead) {
            char byte;
            winsock::Recv(socket_, &byte, 1);
        }
    }
    void PostGetHostEvent(int32_t, uint32_t, std::string&, int32_t&) override {}

    int64_t Events = 0;

  private:
    winsock::SOCKET socket_;
};

// N registered sockets; none of them is polled (they are not connected), as in a process with
// many idle controls.
class Registry {
  public:
    explicit Registry(int count) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        ws2_32_dll::InitWinsockService();
        for (int i = 0; i < count; ++i) {
            const winsock::SOCKET s = winsock::Socket(winsock::SocketKind::Stream);
            if (s == winsock::kInvalidSocket || !ws2_32_dll::RegisterSocket(s, Sink)) {
                Failed = true;
                return;
            }
            Sockets.push_back(s);
        }
    }

    ~Registry() {
        for (winsock::SOCKET s : Sockets) {
            ws2_32_dll::UnregisterSocket(s);
            winsock::CloseSocket(s);
        }
        ws2_32_dll::CleanupWinsockService();
    }

    std::shared_ptr<CountingSink> Sink = std::make_shared<CountingSink>();
    std::vector<winsock::SOCKET> Sockets;
    bool Failed = false;
};

void BM_PostedNotification(benchmark::State& state) {
    Registry registry(static_cast<int>(state.range(0)));
    if (registry.Failed) {
        state.SkipWithError("cannot open that many sockets");
        return;
    }
    const winsock::SOCKET target = registry.Sockets[registry.Sockets.size() / 2];
    const auto write = static_cast<platform::LParam>(winsock::kFdWrite);
    for (auto _ : state) {
        platform::PostWindowMessage(ws2_32_dll::WindowHandle(), ws2_32_dll::WinsockMessage(),
                                    target, write);
        platform::DispatchPendingMessages();
    }
    state.SetItemsProcessed(registry.Sink->Events);
}
BENCHMARK(BM_PostedNotification)->Arg(10)->Arg(10000);

// A byte from a loopback peer, through epoll, the async-select rules, the queue and the
// registry to the owner, which reads it (re-enabling the next read event).
void BM_ReadNotificationRoundTrip(benchmark::State& state) {
    Registry registry(static_cast<int>(state.range(0)) - 1);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    const winsock::SOCKET client = winsock::Socket(winsock::SocketKind::Stream);
    auto sink = std::make_shared<CountingSink>(client);
    if (registry.Failed || !ws2_32_dll::RegisterSocket(client, sink)) {
        state.SkipWithError("cannot open that many sockets");
        return;
    }
    winsock::Connect(client, {address.sin_port, address.sin_addr.s_addr});
    const int server = accept(listener, nullptr, nullptr);
    platform::RunUntil([&] { return sink->Events >= 2; },
                       std::chrono::seconds(2));  // connect, write

    for (auto _ : state) {
        const int64_t before = sink->Events;
        send(server, "x", 1, 0);
        platform::RunUntil([&] { return sink->Events > before; }, std::chrono::seconds(2));
    }
    state.SetItemsProcessed(state.iterations());
    ws2_32_dll::UnregisterSocket(client);
    winsock::CloseSocket(client);
    close(server);
    close(listener);
}
BENCHMARK(BM_ReadNotificationRoundTrip)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
