#include "mail_sender/smtp_connection.h"

#include <algorithm>

#include "common/error_record.h"
#include "mail_sender/smtp_commands.h"
#include "socket_control/tls_errors.h"
#include "socket_control/winsock.h"

namespace quillpost {

SmtpConnection::SmtpConnection(SmtpConnectionEvents events)
    : Events_(std::move(events)),
      Limit_(
          [this] { EndWith({.Kind = ConnectionEnd::Kind::TimeLimit, .Seconds = LimitSeconds_}); }),
      AttemptLimit_([this] {
          if (Open_ && !Connected_) {
              ConnectNextAddress();  // when none is left, the last goes on under the whole limit
          }
      }),
      Control_(std::make_unique<Winsock>()) {
    WinsockEvents& control = Control_->Events;
    control.Connect = [this] {
        Connected_ = true;
        AttemptLimit_.Stop();
    };
    control.DataArrival = [this](int32_t) { OnDataArrival(); };
    control.OnClose = [this] {
        if (Open_) {
            EndWith({.Kind = ConnectionEnd::Kind::Lost});
        }
    };
    control.Error = [this](int16_t number, std::string& description, int32_t, const std::string&,
                           const std::string&, int32_t, bool&) {
        OnError(static_cast<int32_t>(static_cast<uint16_t>(number)), description);
    };
    control.SecureConnect = [this] {
        if (Open_ && Events_.Secured) {
            Events_.Secured();
        }
    };
    control.SendComplete = [this] { OnSendComplete(); };
    control.SendProgress = [this](int32_t bytesSent, int32_t) { OnSendProgress(bytesSent); };
}

SmtpConnection::~SmtpConnection() = default;

void SmtpConnection::Open(const std::string& host, int32_t port, int32_t timeout) {
    Open_ = true;
    Timeout_ = timeout;
    Attempts_ = 1;
    ImplicitTls_.reset();
    RefusedCertificate_.reset();
    Control_->SetProtocol(sckTCPProtocol);
    Control_->SetRemoteHost(host);
    Control_->SetRemotePort(port);
    StartLimit(kGreetingLimit);
    GreetingDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(LimitSeconds_);
    StartAttemptLimit();
    Control_->Connect();
}

void SmtpConnection::StartTls(const tls::ClientOptions& options) {
    Control_->StartTls(options);
    if (!Connected_) {
        ImplicitTls_ = options;
    }
}

bool SmtpConnection::Secure() const {
    return Control_->Secure();
}

bool SmtpConnection::HasUnreadBytes() const {
    return Replies_.HasPending() || Control_->BytesReceived() > 0;
}

bool SmtpConnection::Send(TypedValue bytes) {
    try {
        Control_->SendData(std::move(bytes));
        return true;
    } catch (const RaisedError& error) {
        if (Open_) {
            EndWith({.Kind = ConnectionEnd::Kind::Lost, .Error = error.Record().Number});
        }
        return false;
    }
}

bool SmtpConnection::Command(TypedValue command, std::chrono::seconds replyLimit) {
    StartLimit(replyLimit);
    return Send(std::move(command));
}

void SmtpConnection::Data(std::vector<Bytes> pieces) {
    Unsent_.assign(std::make_move_iterator(pieces.begin() + 1),
                   std::make_move_iterator(pieces.end()));
    Unsent_.emplace_back(kEndOfData.begin(), kEndOfData.end());
    DataSent_ = 0;
    DataTotal_ = static_cast<int64_t>(pieces.front().size());
    for (const Bytes& piece : Unsent_) {
        DataTotal_ += static_cast<int64_t>(piece.size());
    }
    DataGoing_ = true;
    StartLimit(kDataBlockLimit);
    Send(std::move(pieces.front()));
}

void SmtpConnection::Finish() {
    Control_->CloseSocket();
}

void SmtpConnection::Close(std::string_view lastCommand) {
    if (Open_ && !lastCommand.empty()) {
        try {
            Control_->SendData(std::string(lastCommand));
        } catch (const RaisedError&) {
            // Nobody waits for its reply: what matters is that the connection goes.
        }
    }
    Open_ = false;
    Connected_ = false;
    DataGoing_ = false;
    Limit_.Stop();
    AttemptLimit_.Stop();
    Unsent_.clear();
    Replies_.Clear();
    Control_->CloseSocket();
    if (Control_->State() == sckClosing) {
        Control_->CloseSocket();  // a second CloseSocket does not wait for the server
    }
}

bool SmtpConnection::ConnectNextAddress() {
    StartAttemptLimit();
    const int32_t attempt = ++Attempts_;
    if (!Control_->ConnectNextAddress()) {
        --Attempts_;
        AttemptLimit_.Stop();  // the last address has the rest of the limit
        return false;
    }
    // That address may have failed inside the call and a later one been tried (or the connection
    // ended): only the latest attempt of a connection still open asks for TLS.
    if (ImplicitTls_ && Open_ && attempt == Attempts_) {
        try {
            Control_->StartTls(*ImplicitTls_);
        } catch (const RaisedError& error) {
            EndWith({.Kind = ConnectionEnd::Kind::TlsFailed,
                     .Error = error.Record().Number,
                     .Description = error.Record().Description});
        }
    }
    return true;
}

// Each address but the last may take half of what is left of the greeting's limit.
void SmtpConnection::StartAttemptLimit() {
    const auto left = GreetingDeadline_ - std::chrono::steady_clock::now();
    AttemptLimit_.Start(std::chrono::duration_cast<std::chrono::milliseconds>(left / 2));
}

void SmtpConnection::OnDataArrival() {
    TypedValue arrival;
    Control_->GetData(arrival, static_cast<int32_t>(TypeCode::Text));
    if (!Open_ || arrival.Type() != TypeCode::Text) {
        return;
    }
    Replies_.Add(arrival.As<std::string>());
    // The socket took every byte of the data before this came: it answers the end of data,
    // although the control's SendComplete for it may still be on its way.
    if (DataGoing_ && Unsent_.empty() && Control_->AllSent()) {
        DataOut();
    }
    // A reply may end the connection, and the dialogue's host may open the next one; what is
    // still collected then belongs to neither.
    while (Open_) {
        std::optional<std::string> reply = Replies_.TakeReply();
        if (!reply) {
            break;
        }
        Events_.Reply(*reply);
    }
    if (Open_ && Replies_.TooLong()) {
        EndWith({.Kind = ConnectionEnd::Kind::ReplyTooLong});
    }
}

void SmtpConnection::OnError(int32_t error, const std::string& description) {
    if (!Open_) {
        return;
    }
    if (!IsTlsErrorNumber(error)) {
        if (Connected_) {
            EndWith({.Kind = ConnectionEnd::Kind::Lost, .Error = error});
        } else if (!ConnectNextAddress()) {
            EndWith({.Kind = ConnectionEnd::Kind::ConnectFailed,
                     .Error = error,
                     .Addresses = Attempts_});
        }
        return;
    }
    switch (const tls::Failure& failure = Control_->TlsFailure(); failure.Kind) {
        case tls::FailureKind::NotTrusted:
        case tls::FailureKind::Expired:
        case tls::FailureKind::OtherName:
            RefusedCertificate_ = failure.Certificate;
            break;
        default:
            break;
    }
    EndWith({.Kind = ConnectionEnd::Kind::TlsFailed, .Error = error, .Description = description});
}

// SendData replaces whatever is still waiting to go out, so each later piece, the end-of-data
// line last, is handed over only once the one before has gone out whole.
void SmtpConnection::OnSendComplete() {
    if (!Unsent_.empty()) {
        Bytes next = std::move(Unsent_.front());
        Unsent_.pop_front();
        Send(std::move(next));
    } else if (DataGoing_) {
        DataOut();
    }
}

void SmtpConnection::OnSendProgress(int32_t bytesSent) {
    if (!DataGoing_) {
        return;
    }
    StartLimit(kDataBlockLimit);
    DataSent_ += bytesSent;
    if (Events_.DataProgress) {
        Events_.DataProgress(DataSent_, DataTotal_);
    }
}

void SmtpConnection::DataOut() {
    DataGoing_ = false;
    StartLimit(kEndOfDataReplyLimit);
    if (Events_.DataOut) {
        Events_.DataOut();
    }
}

void SmtpConnection::StartLimit(std::chrono::seconds limit) {
    LimitSeconds_ = static_cast<int32_t>(limit.count());
    if (Timeout_ > 0) {
        LimitSeconds_ = std::min(LimitSeconds_, Timeout_);
    }
    Limit_.Start(std::chrono::seconds(LimitSeconds_));
}

void SmtpConnection::EndWith(ConnectionEnd end) {
    Close();
    Events_.Ended(end);
}

}  // namespace quillpost
