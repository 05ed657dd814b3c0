#include "cli/send_options.h"

#include <getopt.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

namespace quillpost {
namespace {

// Values of the options that have no short form.
enum LongOnly : int {
    kFromName = 256,
    kLogin,
    kPasswordFile,
    kSubject,
    kBodyFile,
    kPriority,
    kPrintMessage,
    kNoSettings,
    kTimeout,
};

constexpr option kOptions[] = {
    {"server", required_argument, nullptr, 's'},
    {"port", required_argument, nullptr, 'p'},
    {"from", required_argument, nullptr, 'f'},
    {"from-name", required_argument, nullptr, kFromName},
    {"login", required_argument, nullptr, kLogin},
    {"password-file", required_argument, nullptr, kPasswordFile},
    {"to", required_argument, nullptr, 't'},
    {"subject", required_argument, nullptr, kSubject},
    {"body", required_argument, nullptr, 'b'},
    {"body-file", required_argument, nullptr, kBodyFile},
    {"attach", required_argument, nullptr, 'a'},
    {"priority", required_argument, nullptr, kPriority},
    {"print-message", no_argument, nullptr, kPrintMessage},
    {"no-settings", no_argument, nullptr, kNoSettings},
    {"timeout", required_argument, nullptr, kTimeout},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The leading ":" makes getopt_long report a missing value apart from an unknown option, and
// keeps it silent: the messages below name the option as it was typed.
constexpr const char* kShortOptions = ":s:p:f:t:b:a:qhV";

// A whole number in [least, most], digits only.
std::optional<int32_t> ParseWholeNumber(std::string_view text, int32_t least, int32_t most) {
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        number < least || number > most) {
        return std::nullopt;
    }
    return number;
}

std::optional<int32_t> ParsePriority(std::string_view text) {
    if (text == "low") {
        return kLowPriority;
    }
    if (text == "normal") {
        return kNormalPriority;
    }
    if (text == "high") {
        return kHighPriority;
    }
    return std::nullopt;
}

// The option getopt_long has just stopped at, as the user wrote it.
std::string OffendingOption(char* argv[]) {
    const std::string_view typed = argv[optind - 1];
    if (typed.starts_with("--")) {
        return std::string(typed.substr(0, typed.find('=')));
    }
    return std::string{'-', static_cast<char>(optopt)};
}

// getopt_long takes any unique abbreviation of a long option; a shorter one is ambiguous.
bool IsAmbiguous(std::string_view typed) {
    const std::string_view name = typed.substr(2);
    int matches = 0;
    for (const option& known : kOptions) {
        matches += known.name != nullptr && std::string_view(known.name).starts_with(name);
    }
    return matches > 1;
}

// getopt_long has refused an option. It leaves optopt 0 for a long name that it does not know or
// that abbreviates several; it sets optopt to the option's value for a known option given a value
// it does not take, and to the character of an unknown short option.
UsageError RefusedOption(char* argv[]) {
    if (optopt == 0) {
        const std::string name = OffendingOption(argv);
        return UsageError{(IsAmbiguous(name) ? "ambiguous option '" : "unknown option '") + name +
                          "'"};
    }
    for (const option& known : kOptions) {
        if (known.name != nullptr && known.val == optopt) {
            return UsageError{"option '--" + std::string(known.name) + "' takes no value"};
        }
    }
    return UsageError{"unknown option '" + std::string{'-', static_cast<char>(optopt)} + "'"};
}

}  // namespace

std::variant<SendOptions, UsageError> ParseCommandLine(int argc, char* argv[]) {
    SendOptions options;
    opterr = 0;
    int code = 0;
    while ((code = getopt_long(argc, argv, kShortOptions, kOptions, nullptr)) != -1) {
        switch (code) {
            case 's':
                options.Server = optarg;
                break;
            case 'p':
                options.Port = ParseWholeNumber(optarg, 0, 65535);
                if (!options.Port) {
                    return UsageError{"--port needs a whole number from 0 to 65535, not '" +
                                      std::string(optarg) + "'"};
                }
                break;
            case 'f':
                options.From = optarg;
                break;
            case kFromName:
                options.FromName = optarg;
                break;
            case kLogin:
                options.Login = optarg;
                break;
            case kPasswordFile:
                options.PasswordFile = optarg;
                break;
            case 't':
                options.To = optarg;
                break;
            case kSubject:
                options.Subject = optarg;
                break;
            case 'b':
                options.Body = optarg;
                break;
            case kBodyFile:
                options.BodyFile = optarg;
                break;
            case 'a':
                options.Attachments.emplace_back(optarg);
                break;
            case kPriority:
                if (const auto priority = ParsePriority(optarg)) {
                    options.Priority = *priority;
                    break;
                }
                return UsageError{"--priority must be low, normal or high, not '" +
                                  std::string(optarg) + "'"};
            case kPrintMessage:
                options.Action = CommandAction::PrintMessage;
                break;
            case kNoSettings:
                options.Settings = SettingsUse::BuiltInOnly;
                break;
            case kTimeout:
                options.Timeout = ParseWholeNumber(optarg, 1, INT32_MAX);
                if (!options.Timeout) {
                    return UsageError{
                        "--timeout needs a whole number of seconds, at least 1, not '" +
                        std::string(optarg) + "'"};
                }
                break;
            case 'q':
                options.ProgressLines = Progress::Quiet;
                break;
            case 'h':
                options.Action = CommandAction::ShowHelp;
                break;
            case 'V':
                options.Action = CommandAction::ShowVersion;
                break;
            case ':':
                return UsageError{"option '" + OffendingOption(argv) + "' needs a value"};
            default:
                return RefusedOption(argv);
        }
    }
    if (optind < argc) {
        return UsageError{"unexpected argument '" + std::string(argv[optind]) + "'"};
    }
    if (options.Body && options.BodyFile) {
        return UsageError{"--body and --body-file cannot be used together"};
    }
    if (options.BodyFile == "-" && options.PasswordFile == "-") {
        return UsageError{"--body-file and --password-file cannot both read standard input"};
    }
    return options;
}

std::string UsageText() {
    return R"(Usage: quillpost-send [OPTION]...
Sends one message through an SMTP server, as the Quillpost window does.

Server and sender (default: the settings store, else the built-in texts):
  -s, --server HOST          SMTP server host name or dotted address
  -p, --port N               SMTP port, 0 to 65535
  -f, --from ADDRESS         sender address
      --from-name NAME       sender display name
      --login NAME           login for AUTH LOGIN
      --password-file FILE   the password is the first line of FILE ("-" reads standard
                             input)
      --no-settings          ignore the settings store
      --timeout SECONDS      wait at most SECONDS for each server reply (default: the
                             settings store's "Timeout", else 5 minutes a command and
                             10 minutes for the message)

Message:
  -t, --to LIST              recipients separated by ";" or ","
      --subject TEXT         subject
  -b, --body TEXT            body
      --body-file FILE       body read from FILE ("-" reads standard input)
  -a, --attach FILE          attach FILE (repeatable, in order)
      --priority LEVEL       low, normal (default) or high

Other:
      --print-message        write the message as it would follow DATA and exit
  -q, --quiet                no progress lines
  -h, --help                 this text
  -V, --version              the version

Exit status: 0 sent (or printed), 1 not composed or not sent, 2 bad usage.
)";
}

}  // namespace quillpost
