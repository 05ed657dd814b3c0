#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/security.h"

// The nine settings a send takes from the settings store, read and checked in one place for the
// compose window and quillpost-send alike, so that both fill the component the same way and
// refuse the same values with the same texts.
namespace quillpost {

class SMTP;

// The stored text of a key of setting_keys.h (a password unprotected), or nullopt when the key is
// not stored.
using SettingReader = std::function<std::optional<std::string>(const std::string& key)>;

// Values given in place of stored ones, as quillpost-send's options give them (already checked
// there); each one that is set is used and its key is never read.
struct SendSettingOverrides {
    std::optional<std::string> FromName;
    std::optional<std::string> MailServer;
    std::optional<int32_t> MailServerPort;
    std::optional<std::string> FromMail;
    std::optional<std::string> AuthLogin;
    std::optional<std::string> AuthPassword;
    std::optional<quillpost::Security> Security;
    std::optional<std::string> TrustedCertificate;
    std::optional<int32_t> Timeout;
};

// Reads the nine settings, each from its override, else the reader, else the built-in text of
// setting_keys.h ("0" for "Security", empty for "TrustedCertificate" and "Timeout"), and checks
// them before any is set. The port text gives its numeric value rounded half to even, which must
// be a port from 1 to 65535 (ServerPort); "Security" must be one of its setting texts; a
// "Timeout" that is no whole number of seconds from 1 up gives 0, the default limits. Then sets
// MailFromName, MailServer, MailServerPort, MailFrom, AuthLogin, AuthPassword, Security,
// TrustedCertificate and Timeout of smtp, and returns nullopt. A value that cannot be used leaves
// smtp unchanged and gives the Russian text to show: InvalidPortMessage with the port text as
// read, or "Недопустимое значение шифрования: …" with the stored text.
[[nodiscard]] std::optional<std::string> FillSendSettings(
    SMTP& smtp, const SettingReader& read, const SendSettingOverrides& overrides = {});

// The text a key of setting_keys.h has when nothing is stored.
std::string BuiltInText(std::string_view key);

// Whether smtp's AuthPassword holds more than spaces, so that a send would carry it.
bool CarriesPassword(const SMTP& smtp);

// Why a send stops when the stored password is sealed but does not open.
inline constexpr char kUnreadablePasswordText[] =
    "Сохранённый пароль не удалось прочитать. Введите пароль заново.";

}  // namespace quillpost
