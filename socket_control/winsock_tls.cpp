#include <utility>

#include "common/error_record.h"
#include "socket_control/error_source_p.h"
#include "socket_control/raise_event_p.h"
#include "socket_control/stream_layer_p.h"
#include "socket_control/tls_errors.h"
#include "socket_control/tls_layer_p.h"
#include "socket_control/winsock.h"

namespace quillpost {

void Winsock::StartTls(tls::ClientOptions options) {
    RunWithSource("CSocket.StartTls", [&] {
        if (Connection_.SocketHandle == -1 || IsUdp() || Tls_->Running()) {
            Raise(kWrongStateError, kWrongStateText, "CSocket.StartTls");
        }
        Tls_->Request(std::move(options));
        if (Connection_.State == sckConnected) {
            BeginTls();
        }
    });
}

bool Winsock::Secure() const {
    return Tls_->Secure();
}

const tls::Failure& Winsock::TlsFailure() const {
    return Tls_->Failure();
}

std::optional<tls::SessionSummary> Winsock::TlsSession() const {
    return Tls_->Session();
}

void Winsock::BeginTls() {
    Tls_->Begin();
    AnnounceLayerProgress();
}

// A handler may close the socket and with it the session, so the layer in place is asked again
// after every event.
bool Winsock::AnnounceLayerProgress() {
    StreamLayer& layer = Stream();
    AnnounceSent(layer.Flush(Connection_.SocketHandle, Sending_.SendBuffer.Unsent()));
    if (&Stream() != &layer) {
        return false;
    }
    switch (layer.TakeChange()) {
        case StreamLayer::Change::None:
            return true;
        case StreamLayer::Change::Failed: {
            const tls::Failure& failure = Tls_->Failure();
            EndWithError(TlsErrorNumber(failure.Kind), TlsErrorText(failure));
            return false;
        }
        case StreamLayer::Change::Secured:
            RaiseEvent(Events.SecureConnect);
            if (&Stream() == &layer && !Sending_.SendBuffer.Empty()) {
                AnnounceSent(layer.Send(Connection_.SocketHandle, Sending_.SendBuffer.Unsent()));
            }
            return &Stream() == &layer;
    }
    return true;
}

}  // namespace quillpost
