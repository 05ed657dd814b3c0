#include "app/certificate_trust.h"

#include <QMessageBox>
#include <QPushButton>

#include "settings/settings_store.h"

namespace quillpost {

bool OfferCertificateTrust(QWidget* owner, const QString& text, const QString& fingerprint) {
    QMessageBox box(QMessageBox::Critical, "Quillpost", text, QMessageBox::Ok, owner);
    QPushButton* trust = box.addButton("Доверять этому сертификату", QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() != trust) {
        return false;
    }
    try {
        WriteSetting(kTrustedCertificateKey, fingerprint.toStdString());
        return true;
    } catch (const SettingsStoreError& error) {
        QMessageBox::critical(
            owner, "Quillpost",
            QString("Не удалось запомнить сертификат.\n%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

}  // namespace quillpost
