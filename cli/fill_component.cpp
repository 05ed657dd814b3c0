#include "cli/fill_component.h"

#include "cli/credential_rules.h"
#include "cli/input_error.h"
#include "common/secret_memory.h"
#include "settings/send_settings.h"
#include "settings/settings_store.h"

namespace quillpost {

void FillComponent(SMTP& smtp, const SendOptions& options, const FileInputs& inputs) {
    smtp.Reset();
    const SettingReader read = [use = options.Settings](const std::string& key) {
        return use == SettingsUse::FromStore ? StoredSetting(key) : std::nullopt;
    };
    SendSettingOverrides overrides = options.Given;
    overrides.AuthPassword = inputs.Password;
    const std::optional<std::string> refusal = FillSendSettings(smtp, read, overrides);
    if (overrides.AuthPassword) {
        Wipe(*overrides.AuthPassword);
    }
    if (refusal) {
        throw SettingsError(*refusal);
    }
    ChooseSecurityByPort(smtp, options);
    smtp.CaFile = options.CaFile.value_or("");
    smtp.MailPriority = options.Priority;
    smtp.MailSubject = options.Subject;
    smtp.MailBody = inputs.Body.value_or("");
    smtp.MailTo = options.To;
    smtp.MailCc = options.Cc;
    smtp.MailBcc = options.Bcc;
    smtp.MailReplyTo = options.ReplyTo;
    for (const std::string& path : options.Attachments) {
        smtp.Attachments.push_back(path);
    }
}

}  // namespace quillpost
