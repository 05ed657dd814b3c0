#include "settings/send_settings.h"

#include "common/numeric_value.h"
#include "mail_sender/smtp.h"
#include "settings/server_port.h"
#include "settings/setting_keys.h"

namespace quillpost {
namespace {

std::string BuiltInText(std::string_view key) {
    for (const ServerSetting& setting : kServerSettings) {
        if (key == setting.Key) {
            return setting.BuiltInText;
        }
    }
    return key == kSecurityKey ? std::string(SettingText(Security::None)) : "";
}

}  // namespace

std::optional<std::string> FillSendSettings(SMTP& smtp, const SettingReader& read,
                                            const SendSettingOverrides& overrides) {
    const auto text = [&read](const std::optional<std::string>& given, const std::string& key) {
        return given ? *given : read(key).value_or(BuiltInText(key));
    };
    std::string fromName = text(overrides.FromName, kFromNameKey);
    std::string server = text(overrides.MailServer, kMailServerKey);
    std::optional<int32_t> port = overrides.MailServerPort;
    if (!port) {
        const std::string portText = text(std::nullopt, kMailServerPortKey);
        port = ServerPort(portText);
        if (!port) {
            return InvalidPortMessage(portText);
        }
    }
    std::string from = text(overrides.FromMail, kFromMailKey);
    std::string login = text(overrides.AuthLogin, kAuthLoginKey);
    std::optional<Security> security = overrides.Security;
    if (!security) {
        const std::string securityText = text(std::nullopt, kSecurityKey);
        security = SecurityFromSetting(securityText);
        if (!security) {
            return "Недопустимое значение шифрования: " + securityText;
        }
    }
    std::string trusted = text(overrides.TrustedCertificate, kTrustedCertificateKey);
    const int32_t timeout = overrides.Timeout
                                ? *overrides.Timeout
                                : PositiveWholeNumber(text(std::nullopt, kTimeoutKey));

    smtp.MailFromName = std::move(fromName);
    smtp.MailServer = std::move(server);
    smtp.MailServerPort = *port;
    smtp.MailFrom = std::move(from);
    smtp.AuthLogin = std::move(login);
    // Read last, so that no copy of it waits while the others are checked.
    smtp.AuthPassword = text(overrides.AuthPassword, kPasswordKey);
    smtp.Security = *security;
    smtp.TrustedCertificate = std::move(trusted);
    smtp.Timeout = timeout;
    return std::nullopt;
}

}  // namespace quillpost
