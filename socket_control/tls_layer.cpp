#include "socket_control/tls_layer_p.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "common/error_record.h"
#include "socket_control/socket_calls_p.h"
#include "tls/channel.h"

namespace quillpost {

using namespace winsock;

namespace {

// Plain bytes encrypted at a time: enough to keep the socket busy, little to hold twice.
constexpr std::size_t kPlainChunk = 256 * 1024;
// Room for a chunk's records: a record of at most 16 KiB of plain bytes grows by a few dozen.
constexpr std::size_t kRecordsCapacity = kPlainChunk + 16 * 1024;

}  // namespace

void TlsLayer::Begin() {
    failure_ = {};
    channel_ = tls::MakeClientChannel(*requested_);
    requested_.reset();
}

void TlsLayer::Reset() {
    requested_.reset();
    channel_.reset();
    secure_ = false;
    records_.reset();
    recordsSize_ = 0;
    recordsSent_ = 0;
    plainInFlight_ = 0;
}

// A record that carries no plain bytes (a handshake message, a ticket) must not end a close's
// drain, so one call reads on until plain bytes come.
int32_t TlsLayer::Receive(int32_t socket, Bytes& into, int32_t /*chunkSize*/) {
    char area[16 * 1024];  // a record at most
    std::size_t plain = 0;
    for (bool first = true;; first = false) {
        const int n = Recv(socket, area, static_cast<int>(sizeof area));
        if (n == kSocketError) {
            const int32_t error = WSAGetLastError();
            if (!first && error == kWSAEWOULDBLOCK) {
                break;
            }
            Raise(error, "", "CSocket.RecvToBuffer");
        }
        if (n == 0) {
            channel_->PutEndOfInput();
        } else {
            channel_->PutReceived(std::string_view(area, static_cast<std::size_t>(n)));
        }
        const std::string received = channel_->TakeReceived();
        into.insert(into.end(), received.begin(), received.end());
        plain += received.size();
        if (n == 0 || plain > 0 || channel_->status() == tls::Channel::Status::Failed ||
            channel_->status() == tls::Channel::Status::Closed) {
            break;
        }
    }
    return static_cast<int32_t>(plain);
}

StreamLayer::Outgoing TlsLayer::Pending(const SendBuffer& buffer) const {
    if (HasRecords() || (secure_ && !buffer.Empty())) {
        return Outgoing::Ready;
    }
    return buffer.Empty() ? Outgoing::None : Outgoing::Held;
}

SendOutcome TlsLayer::Send(int32_t socket, std::span<const uint8_t> unsent) {
    if (recordsSent_ == recordsSize_) {
        if (channel_->OutgoingSize() == 0 && plainInFlight_ == 0 && secure_ && !unsent.empty()) {
            plainInFlight_ = std::min(unsent.size(), kPlainChunk);
            channel_->Write(
                std::string_view(reinterpret_cast<const char*>(unsent.data()), plainInFlight_));
        }
        if (records_ == nullptr) {
            records_ = std::make_unique_for_overwrite<char[]>(kRecordsCapacity);
        }
        recordsSize_ = channel_->TakeOutgoing(std::span(records_.get(), kRecordsCapacity));
        recordsSent_ = 0;
        if (recordsSize_ == 0) {
            return {};
        }
    }
    const std::optional<std::size_t> taken = TakenBySend(winsock::Send(
        socket, records_.get() + recordsSent_, CallLength(recordsSize_ - recordsSent_)));
    if (!taken) {
        return {};
    }
    recordsSent_ += *taken;
    SendOutcome sent{.Took = true, .Plain = std::nullopt};
    if (recordsSent_ == recordsSize_ && channel_->OutgoingSize() == 0 && plainInFlight_ > 0) {
        sent.Plain = std::exchange(plainInFlight_, 0);
    }
    return sent;
}

SendOutcome TlsLayer::Flush(int32_t socket, std::span<const uint8_t> unsent) {
    return Send(socket, unsent);
}

StreamLayer::Change TlsLayer::TakeChange() {
    switch (channel_->status()) {
        case tls::Channel::Status::Failed:
            failure_ = channel_->failure();
            return Change::Failed;
        case tls::Channel::Status::Open:
            if (!secure_) {
                secure_ = true;
                return Change::Secured;
            }
            return Change::None;
        case tls::Channel::Status::Handshaking:
        case tls::Channel::Status::Closed:
            return Change::None;
    }
    return Change::None;
}

SendOutcome TlsLayer::Close(int32_t socket) {
    channel_->Close();
    return Send(socket, {});
}

bool TlsLayer::HasRecords() const {
    return recordsSent_ < recordsSize_ || channel_->OutgoingSize() > 0;
}

}  // namespace quillpost
