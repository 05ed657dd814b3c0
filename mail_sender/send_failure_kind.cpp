#include "mail_sender/send_failure_kind.h"

#include "socket_service/winsock/winsock_errors.h"

namespace quillpost {
namespace {

using Kind = SendFailure::Kind;

bool IsAuthenticationStep(Step step) {
    return step == Step::Authenticating || step == Step::AuthenticatingPlain ||
           step == Step::SendingLogin || step == Step::SendingPassword;
}

// RFC 4954, section 6: authentication required, mechanism too weak, credentials invalid,
// encryption required for the mechanism.
bool IsAuthenticationCode(int32_t code) {
    return code == 530 || code == 534 || code == 535 || code == 538;
}

}  // namespace

SendFailure ReplyFailure(double replyCode, Step step) {
    if (replyCode < 400) {
        return {.Cause = Kind::ServerUnfit};
    }
    const auto code = static_cast<int32_t>(replyCode);
    const bool login = IsAuthenticationCode(code) || (code >= 500 && IsAuthenticationStep(step));
    return {.Cause = login ? Kind::AuthenticationRefused : Kind::Refusal, .ReplyCode = code};
}

SendFailure ConnectFailure(int32_t error) {
    using namespace winsock;
    switch (error) {
        case kWSAECONNREFUSED:
            return {.Cause = Kind::ConnectionRefused};
        case kWSAHOST_NOT_FOUND:
        case kWSANO_DATA:
        case kWSATRY_AGAIN:
        case kWSANO_RECOVERY:
            return {.Cause = Kind::HostNotFound};
        default:
            return {.Cause = Kind::ConnectionFailed};
    }
}

SendFailure ConnectionEndFailure(const ConnectionEnd& end, bool certificateRefused) {
    switch (end.Kind) {
        case ConnectionEnd::Kind::ConnectFailed:
            return ConnectFailure(end.Error);
        case ConnectionEnd::Kind::Lost:
            return {.Cause = Kind::ConnectionLost};
        case ConnectionEnd::Kind::TimeLimit:
            return {.Cause = Kind::TimeLimit};
        case ConnectionEnd::Kind::TlsFailed:
            return {.Cause = certificateRefused ? Kind::CertificateRefused
                                                : Kind::SecureConnectionFailed};
        case ConnectionEnd::Kind::ReplyTooLong:
            return {.Cause = Kind::ServerUnfit};
    }
    return {.Cause = Kind::ServerUnfit};
}

}  // namespace quillpost
