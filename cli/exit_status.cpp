#include "cli/exit_status.h"

namespace quillpost {

int ExitStatusFor(const SendFailure& failure) {
    using Kind = SendFailure::Kind;
    switch (failure.Cause) {
        case Kind::None:
            return kExitSuccess;
        case Kind::Message:
            return kExitDataError;
        case Kind::Refusal:
            return failure.ReplyClass() == 4 ? kExitTemporaryFailure : kExitUnavailable;
        case Kind::AuthenticationRefused:
            return kExitNoPermission;
        case Kind::ConnectionRefused:
        case Kind::HostNotFound:
        case Kind::ConnectionFailed:
        case Kind::ConnectionLost:
        case Kind::TimeLimit:
            return kExitTemporaryFailure;
        case Kind::ServerUnfit:
        case Kind::CertificateRefused:
        case Kind::SecureConnectionFailed:
            return kExitUnavailable;
    }
    return kExitUnavailable;
}

int ExitStatusFor(const InputError& error) {
    if (dynamic_cast<const DataError*>(&error) != nullptr) {
        return kExitDataError;
    }
    if (dynamic_cast<const SettingsError*>(&error) != nullptr) {
        return kExitSettings;
    }
    return kExitNoInput;
}

}  // namespace quillpost
