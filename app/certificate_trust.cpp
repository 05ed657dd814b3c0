#include "app/certificate_trust.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/message_box.h"
#include "settings/settings_store.h"

namespace quillpost {

bool OfferCertificateTrust(QWidget* owner, const QString& text, const QString& fingerprint) {
    QMessageBox box(QMessageBox::Critical, "Quillpost", text, QMessageBox::Ok, owner);
    QPushButton* trust = box.addButton("Доверять этому сертификату", QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Ok);
    // The text names the certificate's subject and issuer, which its maker chose.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    if (box.clickedButton() != trust) {
        return false;
    }
    try {
        WriteSetting(kTrustedCertificateKey, fingerprint.toStdString());
        return true;
    } catch (const SettingsStoreError& error) {
        ShowMessage(
            owner, QMessageBox::Critical,
            QString("Не удалось запомнить сертификат.\n%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

}  // namespace quillpost
