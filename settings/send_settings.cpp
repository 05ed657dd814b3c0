#include "settings/send_settings.h"

#include "common/numeric_value.h"
#include "mail_sender/smtp.h"
#include "settings/server_port.h"
#include "settings/setting_keys.h"

namespace quillpost {
namespace {

// A value that is given, or read from the text of its key. A text that parse refuses gives
// nullopt and stays in Text, for the refusal to name.
template <typename T>
struct ReadValue {
    std::optional<T> Value;
    std::string Text;
};

template <typename T, typename Text, typename Parse>
ReadValue<T> GivenOrParsed(const std::optional<T>& given, const Text& text, const std::string& key,
                           const Parse& parse) {
    if (given) {
        return {given, ""};
    }
    std::string stored = text(std::nullopt, key);
    return {parse(stored), std::move(stored)};
}

}  // namespace

std::string BuiltInText(std::string_view key) {
    for (const ServerSetting& setting : kServerSettings) {
        if (key == setting.Key) {
            return setting.BuiltInText;
        }
    }
    return key == kSecurityKey ? std::string(SettingText(Security::None)) : "";
}

bool CarriesPassword(const SMTP& smtp) {
    return smtp.AuthPassword.find_first_not_of(' ') != std::string::npos;
}

std::optional<std::string> FillSendSettings(SMTP& smtp, const SettingReader& read,
                                            const SendSettingOverrides& overrides) {
    const auto text = [&read](const std::optional<std::string>& given, const std::string& key) {
        return given ? *given : read(key).value_or(BuiltInText(key));
    };
    std::string fromName = text(overrides.FromName, kFromNameKey);
    std::string server = text(overrides.MailServer, kMailServerKey);
    const ReadValue<int32_t> port =
        GivenOrParsed(overrides.MailServerPort, text, kMailServerPortKey, ServerPort);
    if (!port.Value) {
        return InvalidPortMessage(port.Text);
    }
    std::string from = text(overrides.FromMail, kFromMailKey);
    std::string login = text(overrides.AuthLogin, kAuthLoginKey);
    const ReadValue<Security> security =
        GivenOrParsed(overrides.Security, text, kSecurityKey, SecurityFromSetting);
    if (!security.Value) {
        return "Недопустимое значение шифрования: " + security.Text;
    }
    std::string trusted = text(overrides.TrustedCertificate, kTrustedCertificateKey);
    const int32_t timeout = overrides.Timeout
                                ? *overrides.Timeout
                                : PositiveWholeNumber(text(std::nullopt, kTimeoutKey));

    smtp.MailFromName = std::move(fromName);
    smtp.MailServer = std::move(server);
    smtp.MailServerPort = *port.Value;
    smtp.MailFrom = std::move(from);
    smtp.AuthLogin = std::move(login);
    // Read last, so that no copy of it waits while the others are checked.
    smtp.AuthPassword = text(overrides.AuthPassword, kPasswordKey);
    smtp.Security = *security.Value;
    smtp.TrustedCertificate = std::move(trusted);
    smtp.Timeout = timeout;
    return std::nullopt;
}

}  // namespace quillpost
