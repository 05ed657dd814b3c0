#include "cli/fill_component.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/input_error.h"
#include "cli/stored_settings.h"
#include "common/error_record.h"
#include "common/numeric_value.h"
#include "settings/setting_keys.h"

namespace quillpost {
namespace {

class ServerSettings {
  public:
    explicit ServerSettings(SettingsUse use) : use_(use) {}

    // The value for one of the six: the option when given, else the stored text, else the
    // built-in one.
    std::string Value(const std::optional<std::string>& option, std::string_view key) const {
        const auto setting = std::find_if(std::begin(kServerSettings), std::end(kServerSettings),
                                          [key](const ServerSetting& s) { return s.Key == key; });
        return Extra(option, setting->Key, setting->BuiltInText);
    }

    // A setting beside the six: the option when given, else the stored text, else builtIn.
    std::string Extra(const std::optional<std::string>& option, const std::string& key,
                      const std::string& builtIn) const {
        if (option) {
            return *option;
        }
        return UsesStore() ? ReadStoredSetting(key, builtIn) : builtIn;
    }

  private:
    // The store is first asked when a value is not on the command line, so a run given every
    // value never loads the store's code.
    bool UsesStore() const {
        if (!usesStore_) {
            usesStore_ = use_ == SettingsUse::FromStore && StoredSettingsExist();
        }
        return *usesStore_;
    }

    SettingsUse use_;
    mutable std::optional<bool> usesStore_;
};

// The window's reading of the port text: its numeric value, rounded half to even.
int32_t PortFromText(const std::string& text) {
    try {
        return RoundToInt32(NumericValue(text), "MailServerPort");
    } catch (const RaisedError& error) {
        throw InputError("the port \"" + text + "\" is not usable: " + error.Record().Description);
    }
}

// The stored "Security" is 0, 1 or 2; anything else is refused rather than read as no encryption.
Security SecurityFromText(const std::string& text) {
    if (const std::optional<Security> security = SecurityFromSetting(text)) {
        return *security;
    }
    throw InputError("the stored Security \"" + text + "\" is not 0, 1 or 2");
}

}  // namespace

void FillComponent(SMTP& smtp, const SendOptions& options, const FileInputs& inputs) {
    const ServerSettings settings(options.Settings);
    smtp.Reset();
    smtp.MailFromName = settings.Value(options.FromName, "FromName");
    smtp.MailServer = settings.Value(options.Server, "MailServer");
    smtp.MailServerPort =
        options.Port ? *options.Port : PortFromText(settings.Value(std::nullopt, "MailServerPort"));
    smtp.MailFrom = settings.Value(options.From, "FromMail");
    smtp.AuthLogin = settings.Value(options.Login, "AuthLogin");
    smtp.AuthPassword = settings.Value(inputs.Password, "AuthPassword");
    smtp.Security = options.Security
                        ? *options.Security
                        : SecurityFromText(settings.Extra(std::nullopt, kSecurityKey, "0"));
    smtp.CaFile = options.CaFile.value_or("");
    smtp.TrustedCertificate =
        settings.Extra(options.TrustedFingerprint, kTrustedCertificateKey, "");
    smtp.MailPriority = options.Priority;
    smtp.MailSubject = options.Subject;
    smtp.MailBody = inputs.Body.value_or("");
    smtp.MailTo = options.To;
    // A stored "Timeout" that is missing or unusable gives 0: the default limits.
    smtp.Timeout = options.Timeout
                       ? *options.Timeout
                       : PositiveWholeNumber(settings.Extra(std::nullopt, kTimeoutKey, ""));
    for (const std::string& path : options.Attachments) {
        smtp.Attachments.push_back(path);
    }
}

}  // namespace quillpost
