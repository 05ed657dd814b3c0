#include "test_support/fake_dns_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace quillpost::testing {
namespace {

constexpr std::size_t kHeaderSize = 12;

// The queried name in dotted form, and where the question ends (after type and class).
std::optional<std::pair<std::string, std::size_t>> ReadQuestion(const std::string& query) {
    std::string name;
    std::size_t at = kHeaderSize;
    while (at < query.size() && query[at] != 0) {
        const auto length = static_cast<uint8_t>(query[at]);
        if (at + 1 + length > query.size()) {
            return std::nullopt;
        }
        name += query.substr(at + 1, length) + ".";
        at += 1 + length;
    }
    if (at + 5 > query.size()) {
        return std::nullopt;
    }
    return std::pair{name, at + 5};
}

}  // namespace

FakeDnsServer::FakeDnsServer(std::map<std::string, uint32_t> answers)
    : answers_(std::move(answers)) {
    socket_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("fake DNS server");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

FakeDnsServer::~FakeDnsServer() {
    stop_ = true;
    thread_.join();
    close(socket_);
}

std::string FakeDnsServer::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void FakeDnsServer::Serve() {
    pollfd ready{socket_, POLLIN, 0};
    char buffer[512];
    while (!stop_) {
        if (poll(&ready, 1, 20) <= 0) {
            continue;
        }
        sockaddr_in client{};
        socklen_t length = sizeof client;
        const ssize_t n = recvfrom(socket_, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&client), &length);
        if (n < static_cast<ssize_t>(kHeaderSize)) {
            continue;
        }
        ++queries_;
        const std::string reply = Answer(std::string(buffer, static_cast<size_t>(n)));
        if (!reply.empty()) {
            sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&client),
                   length);
        }
    }
}

// RFC 1035 section 4.1: the header, the question echoed, and one A record pointing back at it.
std::string FakeDnsServer::Answer(const std::string& query) const {
    const auto question = ReadQuestion(query);
    if (!question || question->first.starts_with("silent.")) {
        return {};
    }
    const auto found = answers_.find(question->first);
    std::string reply = query.substr(0, question->second);
    reply[2] = static_cast<char>(0x81);  // response, recursion desired
    reply[3] = static_cast<char>(found != answers_.end() ? 0x80 : 0x83);  // NXDOMAIN
    reply[6] = 0;
    reply[7] = found != answers_.end() ? 1 : 0;  // answer count
    std::memset(&reply[8], 0, 4);                // no authority or additional records
    if (found != answers_.end()) {
        const char record[] = {'\xc0', '\x0c', 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
        reply.append(record, sizeof record);
        reply.append(reinterpret_cast<const char*>(&found->second), 4);
    }
    return reply;
}

}  // namespace quillpost::testing
