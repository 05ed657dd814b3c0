#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillpost {

// How the connection to the mail server is secured: not at all (the plain dialogue), STARTTLS
// after the greeting (RFC 3207, port 587), or TLS from the first byte (RFC 8314, port 465).
enum class Security { None, StartTls, ImplicitTls };

inline constexpr Security kSecurities[] = {Security::None, Security::StartTls,
                                           Security::ImplicitTls};

// The stored "Security" setting: "0", "1" or "2".
std::string_view SettingText(Security security);
// The setting's value for its text; nullopt for any other text.
std::optional<Security> SecurityFromSetting(std::string_view text);

// quillpost-send's --tls word: "none", "starttls" or "ssl".
std::string_view CommandLineWord(Security security);
std::optional<Security> SecurityFromCommandLineWord(std::string_view word);

// What the settings dialog and the messages show: "Нет", "STARTTLS" or "SSL/TLS".
std::string_view DisplayText(Security security);

// The port a server with that security usually listens on: 25, 587 or 465.
int32_t UsualPort(Security security);

}  // namespace quillpost
