#include "socket_control/tls_errors.h"

namespace quillpost {

using tls::FailureKind;

int32_t TlsErrorNumber(FailureKind kind) {
    switch (kind) {
        case FailureKind::NotTrusted:
            return sckTlsNotTrusted;
        case FailureKind::Expired:
            return sckTlsExpired;
        case FailureKind::OtherName:
            return sckTlsOtherName;
        case FailureKind::ProtocolTooOld:
            return sckTlsProtocolTooOld;
        case FailureKind::Broken:
            return sckTlsBroken;
        case FailureKind::CaFileUnreadable:
            return sckTlsCaFileUnreadable;
        case FailureKind::None:
        case FailureKind::HandshakeFailed:
            break;
    }
    return sckTlsHandshakeFailed;
}

bool IsTlsErrorNumber(int32_t number) {
    switch (number) {
        case sckTlsNotTrusted:
        case sckTlsExpired:
        case sckTlsOtherName:
        case sckTlsProtocolTooOld:
        case sckTlsHandshakeFailed:
        case sckTlsBroken:
        case sckTlsCaFileUnreadable:
            return true;
        default:
            return false;
    }
}

std::string TlsErrorText(const tls::Failure& failure) {
    std::string text;
    switch (failure.Kind) {
        case FailureKind::NotTrusted:
            text = "Сертификат сервера не заверен доверенным центром сертификации.";
            break;
        case FailureKind::Expired:
            text = "Срок действия сертификата сервера истёк или ещё не наступил.";
            break;
        case FailureKind::OtherName:
            text = "Сертификат сервера выдан для другого имени.";
            break;
        case FailureKind::ProtocolTooOld:
            text = "Сервер предлагает только устаревшую версию TLS (нужна 1.2 или новее).";
            break;
        case FailureKind::Broken:
            text = "Защищённое соединение с сервером нарушено.";
            break;
        case FailureKind::CaFileUnreadable:
            return "Не удалось прочитать файл центров сертификации «" + failure.Detail + "».";
        case FailureKind::None:
        case FailureKind::HandshakeFailed:
            text = "Не удалось установить защищённое соединение с сервером.";
            break;
    }
    if (const tls::CertificateSummary& certificate = failure.Certificate;
        !certificate.Sha256.empty()) {
        text += "\nКому выдан: " + certificate.Subject;
        text += "\nКем выдан: " + certificate.Issuer;
        text += "\nОтпечаток SHA-256: " + certificate.Sha256;
    }
    return text;
}

}  // namespace quillpost
