#include "test_support/fake_dns_server.h"

#include <cstring>
#include <optional>
#include <stdexcept>

#include "test_support/peer_socket.h"

namespace quillpost::testing {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr uint16_t kTypeSrv = 33;

void AppendShort(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

// RFC 1035 section 3.1: length-prefixed labels and a zero byte; "." is the root alone.
std::string EncodedName(const std::string& dotted) {
    std::string encoded;
    std::size_t from = 0;
    for (std::size_t dot; (dot = dotted.find('.', from)) != std::string::npos; from = dot + 1) {
        if (dot > from) {
            encoded.push_back(static_cast<char>(dot - from));
            encoded += dotted.substr(from, dot - from);
        }
    }
    encoded.push_back(0);
    return encoded;
}

// RFC 2782: priority, weight, port and the target, after a pointer back to the question.
std::string SrvRecord(const FakeServiceRecord& record) {
    std::string rdata;
    AppendShort(rdata, record.Priority);
    AppendShort(rdata, record.Weight);
    AppendShort(rdata, record.Port);
    rdata += EncodedName(record.Target);
    std::string answer = {'\xc0', '\x0c', 0, static_cast<char>(kTypeSrv), 0, 1, 0, 0, 0, 60};
    AppendShort(answer, static_cast<uint16_t>(rdata.size()));
    return answer + rdata;
}

bool IsSilent(const std::string& name) {
    return name.starts_with("silent.") || name.find(".silent.") != std::string::npos;
}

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

FakeDnsServer::FakeDnsServer(std::map<std::string, std::vector<uint32_t>> answers,
                             std::map<std::string, std::vector<FakeServiceRecord>> services)
    : answers_(std::move(answers)), services_(std::move(services)) {
    socket_ = peer::OpenBound(peer::Kind::Datagram);
    if (socket_ < 0) {
        throw std::runtime_error("fake DNS server");
    }
    port_ = peer::LocalPort(socket_);
    thread_ = std::thread([this] { Serve(); });
}

FakeDnsServer::~FakeDnsServer() {
    stop_ = true;
    thread_.join();
    peer::Close(socket_);
}

std::string FakeDnsServer::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void FakeDnsServer::Serve() {
    char buffer[512];
    while (!stop_) {
        if (!peer::WaitReadable(socket_, 20)) {
            continue;
        }
        peer::Address client;
        const long n = peer::ReceiveFrom(socket_, buffer, sizeof buffer, client);
        if (n < static_cast<long>(kHeaderSize)) {
            continue;
        }
        ++queries_;
        const std::string reply = Answer(std::string(buffer, static_cast<size_t>(n)));
        if (!reply.empty()) {
            peer::SendTo(socket_, reply.data(), reply.size(), client);
        }
    }
}

// RFC 1035 section 4.1: the header, the question echoed, and the records pointing back at it.
std::string FakeDnsServer::Answer(const std::string& query) const {
    const auto question = ReadQuestion(query);
    if (!question || IsSilent(question->first)) {
        return {};
    }
    const auto& [name, end] = *question;
    // The type's two bytes stand before the class's.
    const auto type = static_cast<uint16_t>(static_cast<uint8_t>(query[end - 4]) << 8 |
                                            static_cast<uint8_t>(query[end - 3]));
    std::vector<std::string> records;
    bool known = false;  // an empty list of services is a name without such records (NODATA)
    if (type == kTypeSrv) {
        if (const auto found = services_.find(name); found != services_.end()) {
            known = true;
            for (const FakeServiceRecord& record : found->second) {
                records.push_back(SrvRecord(record));
            }
        }
    } else if (const auto found = answers_.find(name); found != answers_.end()) {
        known = true;
        for (const uint32_t address : found->second) {
            const char record[] = {'\xc0', '\x0c', 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
            records.emplace_back(record, sizeof record);
            records.back().append(reinterpret_cast<const char*>(&address), 4);
        }
    }
    std::string reply = query.substr(0, end);
    reply[2] = static_cast<char>(0x81);                 // response, recursion desired
    reply[3] = static_cast<char>(known ? 0x80 : 0x83);  // or NXDOMAIN
    reply[6] = 0;
    reply[7] = static_cast<char>(records.size());  // answer count
    std::memset(&reply[8], 0, 4);                  // no authority or additional records
    for (const std::string& record : records) {
        reply += record;
    }
    return reply;
}

}  // namespace quillpost::testing
