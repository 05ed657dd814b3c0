/*
 * Turns a kind of TLS failure into the number and the Russian description of the Error event. One
 * table serves the lookup by kind, used for both number and text, and the reverse check by number,
 * so a new kind needs one row here to be known to all three functions.
 */
#include "socket_control/tls_errors.h"

#include <algorithm>

namespace quillpost {
namespace {

using tls::FailureKind;

struct TlsError {
    FailureKind Kind;
    int32_t Number;
    const char* Text;
};

// A failure of no kind of its own counts as a failed handshake.
constexpr TlsError kHandshakeFailed{FailureKind::HandshakeFailed, sckTlsHandshakeFailed,
                                    "Не удалось установить защищённое соединение с сервером."};
// The handshake row is listed too, so that IsTlsErrorNumber finds its number. The CA file text has
// no full stop because TlsErrorText adds the file name and the stop.
constexpr TlsError kTlsErrors[] = {
    {FailureKind::NotTrusted, sckTlsNotTrusted,
     "Сертификат сервера не заверен доверенным центром сертификации."},
    {FailureKind::Expired, sckTlsExpired,
     "Срок действия сертификата сервера истёк или ещё не наступил."},
    {FailureKind::OtherName, sckTlsOtherName, "Сертификат сервера выдан для другого имени."},
    {FailureKind::ProtocolTooOld, sckTlsProtocolTooOld,
     "Сервер предлагает только устаревшую версию TLS (нужна 1.2 или новее)."},
    kHandshakeFailed,
    {FailureKind::Broken, sckTlsBroken, "Защищённое соединение с сервером нарушено."},
    {FailureKind::CaFileUnreadable, sckTlsCaFileUnreadable,
     "Не удалось прочитать файл центров сертификации"},
};

// The result refers to static data and stays valid. A kind without a row, such as None, gets the
// handshake entry.
const TlsError& ErrorOf(FailureKind kind) {
    const auto* found = std::ranges::find(kTlsErrors, kind, &TlsError::Kind);
    return found != std::end(kTlsErrors) ? *found : kHandshakeFailed;
}

}  // namespace

int32_t TlsErrorNumber(FailureKind kind) {
    return ErrorOf(kind).Number;
}

bool IsTlsErrorNumber(int32_t number) {
    return std::ranges::find(kTlsErrors, number, &TlsError::Number) != std::end(kTlsErrors);
}

std::string TlsErrorText(const tls::Failure& failure) {
    std::string text = ErrorOf(failure.Kind).Text;
    // Returns before the certificate lines. A Detail of ca.pem ends the text with «ca.pem».
    if (failure.Kind == FailureKind::CaFileUnreadable) {
        return text + " «" + failure.Detail + "».";
    }
    // An empty fingerprint means there is no certificate to describe, and the text stays a single
    // line.
    if (const tls::CertificateSummary& certificate = failure.Certificate;
        !certificate.Sha256.empty()) {
        text += "\nКому выдан: " + certificate.Subject;
        text += "\nКем выдан: " + certificate.Issuer;
        text += "\nОтпечаток SHA-256: " + certificate.Sha256;
    }
    return text;
}

}  // namespace quillpost
