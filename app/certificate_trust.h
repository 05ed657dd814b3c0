#pragma once

#include <QString>

class QWidget;

namespace quillpost {

// The error box of a send that failed on the server's certificate: the failure's text and a
// button "Доверять этому сертификату" beside "OK". Choosing it stores the certificate's SHA-256
// fingerprint as "TrustedCertificate", so the next send accepts that certificate and no other;
// a store that cannot be written is told in a box of its own. Returns whether it was trusted.
bool OfferCertificateTrust(QWidget* owner, const QString& text, const QString& fingerprint);

}  // namespace quillpost
