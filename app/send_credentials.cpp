#include "app/send_credentials.h"

#include <string>

#include "app/message_box.h"
#include "mail_sender/smtp.h"
#include "settings/send_settings.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"

namespace quillpost {
namespace {

// "host:port", the host in lower case: names compare without regard to case.
std::string ServerName(const SMTP& smtp) {
    std::string host = smtp.MailServer;
    for (char& c : host) {
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return host + ":" + std::to_string(smtp.MailServerPort);
}

}  // namespace

bool ConfirmSendCredentials(QWidget* owner, const SMTP& smtp) {
    if (ReadPassword("").Unreadable) {
        ShowMessage(owner, QMessageBox::Critical, kUnreadablePasswordText);
        return false;
    }
    if (!CarriesPassword(smtp) || smtp.Security != Security::None ||
        StoredSetting(kClearPasswordServerKey) == ServerName(smtp)) {
        return true;
    }
    if (!AskYesNo(owner, "Пароль будет передан без шифрования. Отправить?")) {
        return false;
    }
    try {
        WriteSetting(kClearPasswordServerKey, ServerName(smtp));
    } catch (const SettingsStoreError&) {
        // The user agreed to this send; a store that cannot keep it only means asking again.
    }
    return true;
}

}  // namespace quillpost
