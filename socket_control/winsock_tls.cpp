#include <algorithm>
#include <climits>
#include <utility>

#include "common/error_record.h"
#include "socket_control/error_source_p.h"
#include "socket_control/raise_event_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/tls_errors.h"
#include "socket_control/winsock.h"
#include "tls/channel.h"

namespace quillpost {

using namespace winsock;

namespace {

// Plain bytes encrypted at a time: enough to keep the socket busy, little to hold twice.
constexpr std::size_t kPlainChunk = 256 * 1024;
// Room for a chunk's records: a record of at most 16 KiB of plain bytes grows by a few dozen.
constexpr std::size_t kRecordsCapacity = kPlainChunk + 16 * 1024;

}  // namespace

void Winsock::StartTls(tls::ClientOptions options) {
    RunWithSource("CSocket.StartTls", [&] {
        if (SocketHandle_ == -1 || IsUdp() || Tls_ != nullptr) {
            Raise(kWrongStateError, kWrongStateText, "CSocket.StartTls");
        }
        PendingTls_ = std::move(options);
        if (State_ == sckConnected) {
            BeginTls();
        }
    });
}

void Winsock::BeginTls() {
    TlsFailure_ = {};
    Tls_ = tls::MakeClientChannel(*PendingTls_);
    PendingTls_.reset();
    AnnounceTlsProgress();
}

bool Winsock::AnnounceTlsProgress() {
    SendTlsBuffered();
    if (Tls_ == nullptr) {
        return false;
    }
    switch (Tls_->status()) {
        case tls::Channel::Status::Failed:
            TlsFailure_ = Tls_->failure();
            EndWithError(TlsErrorNumber(TlsFailure_.Kind), TlsErrorText(TlsFailure_));
            return false;
        case tls::Channel::Status::Open:
            if (!Secure_) {
                Secure_ = true;
                RaiseEvent(Events.SecureConnect);
                if (Tls_ != nullptr && !SendBuffer_.Empty()) {
                    SendTlsBuffered();
                }
            }
            return Tls_ != nullptr;
        case tls::Channel::Status::Handshaking:
        case tls::Channel::Status::Closed:
            return true;
    }
    return true;
}

bool Winsock::TlsHasUnsent() const {
    return TlsOutSent_ < TlsOutSize_ || Tls_->OutgoingSize() > 0 ||
           (Secure_ && !SendBuffer_.Empty());
}

// One send call, like the plain path; a posted write notification carries on.
void Winsock::SendTlsBuffered() {
    if (Tls_ == nullptr || SocketHandle_ == -1) {
        return;
    }
    if (TlsOutSent_ == TlsOutSize_) {
        if (Tls_->OutgoingSize() == 0 && TlsOutPlain_ == 0 && Secure_ && !SendBuffer_.Empty()) {
            const std::span<const uint8_t> unsent = SendBuffer_.Unsent();
            TlsOutPlain_ = std::min(unsent.size(), kPlainChunk);
            Tls_->Write(
                std::string_view(reinterpret_cast<const char*>(unsent.data()), TlsOutPlain_));
        }
        if (TlsOut_ == nullptr) {
            TlsOut_ = std::make_unique_for_overwrite<char[]>(kRecordsCapacity);
        }
        TlsOutSize_ = Tls_->TakeOutgoing(std::span(TlsOut_.get(), kRecordsCapacity));
        TlsOutSent_ = 0;
        if (TlsOutSize_ == 0) {
            return;
        }
    }
    const std::size_t length = std::min<std::size_t>(TlsOutSize_ - TlsOutSent_, INT_MAX);
    const int result = Send(SocketHandle_, TlsOut_.get() + TlsOutSent_, static_cast<int>(length));
    if (result == SOCKET_ERROR) {
        const int32_t error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            return;
        }
        Raise(error, "", "CSocket.SendData");
    }
    TlsOutSent_ += static_cast<std::size_t>(result);
    PostWriteNotification();
    if (TlsOutSent_ == TlsOutSize_ && Tls_->OutgoingSize() == 0 && TlsOutPlain_ > 0) {
        const auto sent = static_cast<int32_t>(std::exchange(TlsOutPlain_, 0));
        SendBuffer_.Consume(static_cast<std::size_t>(sent));
        RaiseEvent(Events.SendProgress, sent, static_cast<int32_t>(SendBuffer_.Unsent().size()));
    }
}

// Reads until plain bytes come, the socket has nothing more or the session ends: a record that
// carries no plain bytes (a handshake message, a ticket) must not end a close's drain.
int32_t Winsock::RecvTlsToBuffer() {
    char area[16 * 1024];  // a record at most
    std::size_t plain = 0;
    for (bool first = true;; first = false) {
        const int n = Recv(SocketHandle_, area, static_cast<int>(sizeof area));
        if (n == SOCKET_ERROR) {
            const int32_t error = WSAGetLastError();
            if (!first && error == WSAEWOULDBLOCK) {
                break;
            }
            Raise(error, "", "CSocket.RecvToBuffer");
        }
        if (n == 0) {
            break;
        }
        Tls_->PutReceived(std::string_view(area, static_cast<std::size_t>(n)));
        const std::string received = Tls_->TakeReceived();
        ReceiveBuffer_.insert(ReceiveBuffer_.end(), received.begin(), received.end());
        plain += received.size();
        if (plain > 0 || Tls_->status() == tls::Channel::Status::Failed ||
            Tls_->status() == tls::Channel::Status::Closed) {
            break;
        }
    }
    return static_cast<int32_t>(plain);
}

void Winsock::CloseTls() {
    Tls_->Close();
    // The close goes on whatever this last send meets.
    RunSwallowingErrors([&] { SendTlsBuffered(); });
}

void Winsock::DropTls() {
    Tls_.reset();
    PendingTls_.reset();
    Secure_ = false;
    TlsOut_.reset();
    TlsOutSize_ = 0;
    TlsOutSent_ = 0;
    TlsOutPlain_ = 0;
}

}  // namespace quillpost
