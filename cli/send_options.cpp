#include "cli/send_options.h"

#include <getopt.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "tls/certificate_summary.h"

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
    kTls,
    kCaFile,
    kTrustFingerprint,
    kTimeout,
    kProgress,
    kProvider,
    kServerInfo,
    kBodyCharset,
    kCc,
    kBcc,
    kReplyTo,
};

constexpr option kOptions[] = {
    {"server", required_argument, nullptr, 's'},
    {"port", required_argument, nullptr, 'p'},
    {"provider", required_argument, nullptr, kProvider},
    {"from", required_argument, nullptr, 'f'},
    {"from-name", required_argument, nullptr, kFromName},
    {"login", required_argument, nullptr, kLogin},
    {"password-file", required_argument, nullptr, kPasswordFile},
    {"to", required_argument, nullptr, 't'},
    {"cc", required_argument, nullptr, kCc},
    {"bcc", required_argument, nullptr, kBcc},
    {"reply-to", required_argument, nullptr, kReplyTo},
    {"subject", required_argument, nullptr, kSubject},
    {"body", required_argument, nullptr, 'b'},
    {"body-file", required_argument, nullptr, kBodyFile},
    {"body-charset", required_argument, nullptr, kBodyCharset},
    {"attach", required_argument, nullptr, 'a'},
    {"priority", required_argument, nullptr, kPriority},
    {"tls", required_argument, nullptr, kTls},
    {"cafile", required_argument, nullptr, kCaFile},
    {"trust-fingerprint", required_argument, nullptr, kTrustFingerprint},
    {"print-message", no_argument, nullptr, kPrintMessage},
    {"serverinfo", no_argument, nullptr, kServerInfo},
    {"verbose", no_argument, nullptr, 'v'},
    {"no-settings", no_argument, nullptr, kNoSettings},
    {"timeout", required_argument, nullptr, kTimeout},
    {"quiet", no_argument, nullptr, 'q'},
    {"progress", no_argument, nullptr, kProgress},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The leading ":" makes getopt_long report a missing value apart from an unknown option, and
// keeps it silent: the messages below name the option as it was typed.
constexpr const char* kShortOptions = ":s:p:f:t:b:a:qvhV";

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

// The long option getopt_long has just taken, as typed and without its value; empty for a short
// one. optarg is the next argument itself when the value was given apart.
std::string TypedLongOption(char* argv[]) {
    const std::string_view typed = optarg != nullptr && optind >= 2 && optarg == argv[optind - 1]
                                       ? argv[optind - 2]
                                       : argv[optind - 1];
    return typed.starts_with("--") ? std::string(typed.substr(0, typed.find('='))) : "";
}

// getopt_long would take any unique abbreviation of a long option; this command takes none, so
// that a mistyped option ("--password" for "--password-file") is never read as another one.
bool IsWrittenInFull(std::string_view typed) {
    for (const option& known : kOptions) {
        if (known.name != nullptr && typed == "--" + std::string(known.name)) {
            return true;
        }
    }
    return false;
}

// getopt_long has refused an option that is written in full: a known option given a value it
// does not take (optopt is the option's value), or an unknown short option (its character).
UsageError RefusedOption() {
    for (const option& known : kOptions) {
        if (known.name != nullptr && known.val == optopt) {
            return UsageError{"параметр «--" + std::string(known.name) + "» не принимает значения"};
        }
    }
    return UsageError{"неизвестный параметр «" + std::string{'-', static_cast<char>(optopt)} + "»"};
}

// The --tls words as a list: "none, starttls or ssl", with the given last conjunction.
std::string TlsWords(std::string_view lastConjunction) {
    std::string words;
    for (std::size_t i = 0; i < std::size(kSecurities); ++i) {
        words += i == 0                            ? ""
                 : i + 1 == std::size(kSecurities) ? std::string(lastConjunction)
                                                   : ", ";
        words += CommandLineWord(kSecurities[i]);
    }
    return words;
}

// The help's lines on encryption, from its heading to --tls with each word's usual port.
std::string TlsUsage() {
    std::string usage = "Encryption (default: the settings store, else the port's, else " +
                        std::string(CommandLineWord(Security::None)) +
                        "):\n"
                        "      --tls MODE             " +
                        TlsWords(" or ") +
                        "; with TLS the server's\n"
                        "                             certificate is checked and nothing goes "
                        "out in clear\n";
    for (Security security : kSecurities) {
        std::string word(CommandLineWord(security));
        word.resize(10, ' ');
        usage += "                               " + word + "usually port " +
                 std::to_string(UsualPort(security)) + "\n";
    }
    return usage;
}

}  // namespace

std::variant<SendOptions, UsageError> ParseCommandLine(int argc, char* argv[]) {
    SendOptions options;
    opterr = 0;
    for (;;) {
        optarg = nullptr;  // an option without a value leaves it as the last one set it
        const int code = getopt_long(argc, argv, kShortOptions, kOptions, nullptr);
        if (code == -1) {
            break;
        }
        if (const std::string typed = TypedLongOption(argv);
            !typed.empty() && !IsWrittenInFull(typed)) {
            return UsageError{"неизвестный параметр «" + typed + "»"};
        }
        switch (code) {
            case 's':
                options.Given.MailServer = optarg;
                break;
            case 'p':
                options.Given.MailServerPort = ParseWholeNumber(optarg, 0, 65535);
                if (!options.Given.MailServerPort) {
                    return UsageError{"--port требует целое число от 0 до 65535, а не «" +
                                      std::string(optarg) + "»"};
                }
                break;
            case 'f':
                options.Given.FromMail = optarg;
                break;
            case kFromName:
                options.Given.FromName = optarg;
                break;
            case kLogin:
                options.Given.AuthLogin = optarg;
                break;
            case kPasswordFile:
                options.PasswordFile = optarg;
                break;
            case 't':
                options.To = optarg;
                break;
            case kCc:
                options.Cc = optarg;
                break;
            case kBcc:
                options.Bcc = optarg;
                break;
            case kReplyTo:
                options.ReplyTo = optarg;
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
                return UsageError{"--priority может быть low, normal или high, а не «" +
                                  std::string(optarg) + "»"};
            case kTls:
                options.Given.Security = SecurityFromCommandLineWord(optarg);
                if (!options.Given.Security) {
                    return UsageError{"--tls может быть " + TlsWords(" или ") + ", а не «" +
                                      std::string(optarg) + "»"};
                }
                break;
            case kCaFile:
                options.CaFile = optarg;
                break;
            case kTrustFingerprint:
                options.Given.TrustedCertificate = tls::NormalizedFingerprint(optarg);
                if (!options.Given.TrustedCertificate) {
                    return UsageError{
                        "--trust-fingerprint требует отпечаток SHA-256 из 64 "
                        "шестнадцатеричных цифр, а не «" +
                        std::string(optarg) + "»"};
                }
                break;
            case kProvider:
                if (std::string_view(optarg) != "auto") {
                    return UsageError{"--provider может быть только auto, а не «" +
                                      std::string(optarg) + "»"};
                }
                options.Provider = ProviderUse::Auto;
                break;
            case kPrintMessage:
                options.Action = CommandAction::PrintMessage;
                break;
            case kServerInfo:
                options.Action = CommandAction::ShowServerInfo;
                break;
            case 'v':
                options.Dialogue = Transcript::Shown;
                break;
            case kBodyCharset:
                if (std::string_view(optarg) == "utf-8") {
                    options.BodyFileCharset = BodyCharset::Utf8;
                } else if (std::string_view(optarg) == "windows-1251") {
                    options.BodyFileCharset = BodyCharset::Windows1251;
                } else {
                    return UsageError{"--body-charset может быть utf-8 или windows-1251, а не «" +
                                      std::string(optarg) + "»"};
                }
                break;
            case kNoSettings:
                options.Settings = SettingsUse::BuiltInOnly;
                break;
            case kTimeout:
                options.Given.Timeout = ParseWholeNumber(optarg, 1, INT32_MAX);
                if (!options.Given.Timeout) {
                    return UsageError{"--timeout требует целое число секунд, не меньше 1, а не «" +
                                      std::string(optarg) + "»"};
                }
                break;
            case 'q':
                options.ProgressLines = Progress::Quiet;
                break;
            case kProgress:
                options.Percentage = UploadPercentage::ShownOnATerminal;
                break;
            case 'h':
                options.Action = CommandAction::ShowHelp;
                break;
            case 'V':
                options.Action = CommandAction::ShowVersion;
                break;
            case ':':
                return UsageError{"параметру «" + OffendingOption(argv) + "» нужно значение"};
            default:
                return RefusedOption();
        }
    }
    if (optind < argc) {
        return UsageError{"лишний аргумент «" + std::string(argv[optind]) + "»"};
    }
    if (options.Body && options.BodyFile) {
        return UsageError{"--body и --body-file нельзя указывать вместе"};
    }
    if (options.Provider == ProviderUse::Auto &&
        (options.Given.MailServer || options.Given.MailServerPort || options.Given.Security)) {
        return UsageError{"--provider нельзя указывать вместе с --server, --port или --tls"};
    }
    if (options.BodyFile == "-" && options.PasswordFile == "-") {
        return UsageError{"--body-file и --password-file не могут оба читать стандартный ввод"};
    }
    // Without one the server would be asked for the empty recipient.
    if (options.Action == CommandAction::Send && options.To.empty()) {
        return UsageError{"для отправки нужен --to"};
    }
    return options;
}

std::string UsageText() {
    return R"(Usage: quillpost-send [OPTION]...
Sends one message through an SMTP server, as the Quillpost window does.

Server and sender (default: the settings store, else the built-in texts; the stored login and
password only when server, port and encryption are the stored ones):
  -s, --server HOST          SMTP server host name or dotted address
  -p, --port N               SMTP port, 0 to 65535
      --provider auto        server, port and encryption for the sender address: its
                             provider's, else what its domain publishes in DNS (RFC 6186)
  -f, --from ADDRESS         sender address
      --from-name NAME       sender display name
      --login NAME           login for AUTH (PLAIN over TLS when offered, else LOGIN)
      --password-file FILE   the password is the first line of FILE, at most 4 KiB ("-"
                             reads standard input; on a terminal it asks without echo)
      --no-settings          ignore the settings store
      --timeout SECONDS      wait at most SECONDS for each server reply (default: the
                             settings store's "Timeout", else 5 minutes for the
                             greeting and a command, 10 minutes for the message)

)" + TlsUsage() +
           R"(                             a password goes out in clear only with --tls none or a
                             stored choice of none
      --cafile FILE          trust the authorities in FILE (PEM) instead of the system's
      --trust-fingerprint SHA256
                             accept the server certificate with this SHA-256 fingerprint
                             whatever else its checks say

Message:
  -t, --to LIST              recipients separated by ";" or "," (required to send), each
                             an address or a name and one: 'Иван <ivan@example.org>',
                             '"Петров, Иван" <ivan@example.org>'
      --cc LIST              copy recipients, in the Cc header
      --bcc LIST             blind copy recipients, in the envelope alone
      --reply-to ADDRESS     where answers go (a Reply-To header)
      --subject TEXT         subject
  -b, --body TEXT            body
      --body-file FILE       body read from FILE, at most 64 MiB, in UTF-8 ("-" reads
                             standard input)
      --body-charset CHARSET utf-8 (default) or windows-1251: what --body-file is in
  -a, --attach FILE          attach FILE (repeatable, in order)
      --priority LEVEL       low, normal (default) or high

Other:
      --print-message        write the message as it would follow DATA and exit
      --serverinfo           connect, greet, say EHLO (after STARTTLS with --tls
                             starttls), print what the server offers, quit; send nothing
  -q, --quiet                no progress lines
  -v, --verbose              the dialogue on standard error as it goes (C: and S: lines,
                             the password masked)
      --progress             the share of the message sent, when standard error is a
                             terminal
      --sendmail [-t] [-i] [-f ADDRESS] [-F NAME] [-v] [RECIPIENT]...
                             as the first option: the sendmail interface, also when
                             called as quillpost-sendmail; a whole message on standard
                             input goes as it is through the stored server
  -h, --help                 this text
  -V, --version              the version

Long options are written in full: abbreviations are refused.
Exit status (sysexits.h):
   0  sent (or printed, or the server described)
  64  bad command line
  65  bad message data: a body not in its encoding, an address that is not one
  66  an input file missing or unreadable
  69  refused for good: a 5xx reply, a refused certificate, a server that cannot
      take this message
  74  standard output could not be written
  75  try again later: a 4xx reply, a refused or lost connection, a time limit,
      the server's name not found
  77  authentication refused
  78  a settings problem: a stored value that cannot be used, no server found
Usage errors and progress lines are in Russian; this help is in English.
)";
}

}  // namespace quillpost
