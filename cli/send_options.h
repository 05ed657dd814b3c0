#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <variant>
#include <vector>
#include "settings/send_settings.h"

// The command line of quillpost-send, parsed but not yet acted on: no file is read here.
namespace quillpost {

enum class CommandAction { Send, PrintMessage, ShowServerInfo, ShowHelp, ShowVersion };
enum class SettingsUse { FromStore, BuiltInOnly };
enum class Progress { Shown, Quiet };
enum class UploadPercentage { Hidden, ShownOnATerminal };
enum class Transcript { Hidden, Shown };  // the dialogue's commands and replies (--verbose)
// What the bytes of --body-file are in (--body-charset).
enum class BodyCharset { Utf8, Windows1251 };
// Auto: the server comes from the sender address's provider or its DNS records (--provider auto).
enum class ProviderUse { None, Auto };

// The X-Priority values the compose window gives for low, normal and high.
inline constexpr int32_t kLowPriority = 4;
inline constexpr int32_t kNormalPriority = 3;
inline constexpr int32_t kHighPriority = 2;

struct SendOptions {
    CommandAction Action = CommandAction::Send;
    SettingsUse Settings = SettingsUse::FromStore;
    Progress ProgressLines = Progress::Shown;
    UploadPercentage Percentage = UploadPercentage::Hidden;
    ProviderUse Provider = ProviderUse::None;
    Transcript Dialogue = Transcript::Hidden;

    // Unset values come from the settings store or the built-in texts. The password is never
    // given here: it comes from PasswordFile. TrustedCertificate holds 64 hexadecimal digits,
    // Timeout at least 1 second.
    SendSettingOverrides Given;
    std::optional<std::string> PasswordFile;
    std::optional<std::string> CaFile;

    std::string To;  // required to send
    std::string Cc;
    std::string Bcc;
    std::string ReplyTo;
    std::string Subject;
    std::optional<std::string> Body;
    std::optional<std::string> BodyFile;  // "-" is standard input
    BodyCharset BodyFileCharset = BodyCharset::Utf8;
    std::vector<std::string> Attachments;
    int32_t Priority = kNormalPriority;
};

// What is wrong with the command line, naming the option; never the value given to a mistyped
// one, which may be a secret meant for another option.
struct UsageError {
    std::string Message;
};

std::variant<SendOptions, UsageError> ParseCommandLine(int argc, char* argv[]);

// The text --help prints.
std::string UsageText();

}  // namespace quillpost
