#include "cli/credential_rules.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "cli/input_error.h"
#include "common/secret_memory.h"
#include "settings/send_settings.h"
#include "settings/server_port.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"

namespace quillpost {
namespace {

Security UsualSecurity(int32_t port) {
    const auto* found =
        std::find_if(std::begin(kSecurities), std::end(kSecurities),
                     [port](Security security) { return UsualPort(security) == port; });
    return found != std::end(kSecurities) ? *found : Security::None;
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return text;
}

std::string StoredText(const char* key) {
    return StoredSetting(key).value_or(BuiltInText(key));
}

// Whether smtp names the server the store holds; a stored value that cannot be read names none.
bool IsStoredServer(const SMTP& smtp) {
    const std::optional<int32_t> port = ServerPort(StoredText(kMailServerPortKey));
    if (!port || *port != smtp.MailServerPort ||
        Lowercase(StoredText(kMailServerKey)) != Lowercase(smtp.MailServer)) {
        return false;
    }
    const std::optional<std::string> security = StoredSetting(kSecurityKey);
    return (security ? SecurityFromSetting(*security) : UsualSecurity(*port)) == smtp.Security;
}

void DropStoredCredentials(SMTP& smtp, const SendOptions& options) {
    if (!options.Given.AuthLogin) {
        smtp.AuthLogin = BuiltInText(kAuthLoginKey);
    }
    if (!options.PasswordFile) {
        Wipe(smtp.AuthPassword);
    }
    if (StoredSetting(kAuthLoginKey) && (!options.Given.AuthLogin || !options.PasswordFile)) {
        std::fputs(
            "Сохранённые логин и пароль относятся к другому серверу и для этого сервера не "
            "используются: укажите --login и --password-file\n",
            stderr);
    }
}

}  // namespace

void ChooseSecurityByPort(SMTP& smtp, const SendOptions& options) {
    if (!options.Given.Security &&
        (options.Settings == SettingsUse::BuiltInOnly || !StoredSetting(kSecurityKey))) {
        smtp.Security = UsualSecurity(smtp.MailServerPort);
    }
}

void ApplyCredentialRules(SMTP& smtp, const SendOptions& options) {
    const bool fromStore = options.Settings == SettingsUse::FromStore;
    const bool storedServer = fromStore && IsStoredServer(smtp);
    if (fromStore && !storedServer) {
        DropStoredCredentials(smtp, options);
    }
    if (storedServer && !options.PasswordFile && ReadPassword("").Unreadable) {
        throw SettingsError(kUnreadablePasswordText);
    }
    if (!CarriesPassword(smtp) || smtp.Security != Security::None) {
        return;
    }
    // A stored "none" counts only as stored for this server, never as the built-in default.
    const bool chosen = options.Given.Security == Security::None ||
                        (storedServer && !options.Given.Security &&
                         StoredSetting(kSecurityKey) == SettingText(Security::None));
    if (!chosen) {
        throw InputError(
            "пароль не будет передан без шифрования: укажите --tls starttls или --tls ssl; "
            "--tls none передаст его открыто");
    }
    std::fputs("Пароль будет передан без шифрования\n", stderr);
}

}  // namespace quillpost
