#include <gtest/gtest.h>

#include <cctype>

#include "cli/tests/sender_command.h"
#include "common/security.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

struct BadUsage {
    std::vector<std::string> Options;
    std::string Message;
};

// The options as a test name: "--port", "2.5" gives "port_2_5".
std::string NameOf(const BadUsage& usage) {
    std::string name;
    for (const std::string& option : usage.Options) {
        for (const char c : option.empty() ? std::string("empty") : option) {
            const bool kept = std::isalnum(static_cast<unsigned char>(c));
            if (kept || (!name.empty() && name.back() != '_')) {
                name += kept ? c : '_';
            }
        }
        if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

void PrintTo(const BadUsage& usage, std::ostream* out) {
    *out << NameOf(usage);
}

class BadUsageTest : public ::testing::TestWithParam<BadUsage> {};

TEST_P(BadUsageTest, ExitsWithStatus64AndNamesTheOption) {
    const TemporaryFolder home;
    const auto result = RunSender(GetParam().Options, home.Path());
    EXPECT_EQ(result.ExitCode, 64);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err,
              "quillpost-send: " + GetParam().Message + "\nПодробнее: quillpost-send --help\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadUsageTest,
    ::testing::Values(
        BadUsage{{"--bogus"}, "неизвестный параметр «--bogus»"},
        BadUsage{{"--bogus=1"}, "неизвестный параметр «--bogus»"},
        BadUsage{{"-x"}, "неизвестный параметр «-x»"},
        BadUsage{{"--quiet", "-xq"}, "неизвестный параметр «-x»"},
        BadUsage{{"--p", "1"}, "неизвестный параметр «--p»"},
        BadUsage{{"--help=yes"}, "параметр «--help» не принимает значения"},
        BadUsage{{"--qui"}, "неизвестный параметр «--qui»"},
        BadUsage{{"--qui=1"}, "неизвестный параметр «--qui»"},
        // An abbreviation is refused and its value, a password typed for another option, is
        // never repeated.
        BadUsage{{"--to", "a@example.org", "--password", "SECRET"},
                 "неизвестный параметр «--password»"},
        BadUsage{{"--to", "a@example.org", "--pass=SECRET"}, "неизвестный параметр «--pass»"},
        BadUsage{{"--to", "a@example.org", "--password"}, "неизвестный параметр «--password»"},
        BadUsage{{"--subject", "--password-file"}, "для отправки нужен --to"},
        BadUsage{{"--to"}, "параметру «--to» нужно значение"},
        BadUsage{{"--subject", "s"}, "для отправки нужен --to"},
        BadUsage{{"--to", ""}, "для отправки нужен --to"},
        BadUsage{{"--subject", "s", "-t"}, "параметру «-t» нужно значение"},
        BadUsage{{"--provider", "yandex"}, "--provider может быть только auto, а не «yandex»"},
        BadUsage{{"--provider", "auto", "--server", "localhost"},
                 "--provider нельзя указывать вместе с --server, --port или --tls"},
        BadUsage{
            {"--tls", std::string(CommandLineWord(Security::ImplicitTls)), "--provider", "auto"},
            "--provider нельзя указывать вместе с --server, --port или --tls"},
        BadUsage{{"-p", "25", "--provider=auto"},
                 "--provider нельзя указывать вместе с --server, --port или --tls"},
        BadUsage{{"--priority", "urgent"},
                 "--priority может быть low, normal или high, а не «urgent»"},
        BadUsage{{"--priority", "3"}, "--priority может быть low, normal или high, а не «3»"},
        BadUsage{{"--port", "65536"}, "--port требует целое число от 0 до 65535, а не «65536»"},
        BadUsage{{"--port", "-1"}, "--port требует целое число от 0 до 65535, а не «-1»"},
        BadUsage{{"--port", "25x"}, "--port требует целое число от 0 до 65535, а не «25x»"},
        BadUsage{{"--port", "2.5"}, "--port требует целое число от 0 до 65535, а не «2.5»"},
        BadUsage{{"-p", ""}, "--port требует целое число от 0 до 65535, а не «»"},
        BadUsage{{"--timeout", "0"}, "--timeout требует целое число секунд, не меньше 1, а не «0»"},
        BadUsage{{"--timeout", "1.5"},
                 "--timeout требует целое число секунд, не меньше 1, а не «1.5»"},
        BadUsage{{"--body", "text", "--body-file", "-"},
                 "--body и --body-file нельзя указывать вместе"},
        BadUsage{{"--body-file", "-", "--password-file", "-"},
                 "--body-file и --password-file не могут оба читать стандартный ввод"},
        BadUsage{{"--to", "a@example.org", "stray"}, "лишний аргумент «stray»"},
        BadUsage{{"--tls", "tls"}, "--tls может быть none, starttls или ssl, а не «tls»"},
        BadUsage{{"--tls", "SSL"}, "--tls может быть none, starttls или ssl, а не «SSL»"},
        BadUsage{{"--trust-fingerprint", "ab:cd"},
                 "--trust-fingerprint требует отпечаток SHA-256 из 64 шестнадцатеричных цифр, а "
                 "не «ab:cd»"}),
    [](const auto& info) { return NameOf(info.param); });

TEST(CommandLineTest, HelpListsTheOptions) {
    const TemporaryFolder home;
    const auto result = RunSender({"--help"}, home.Path());
    EXPECT_EQ(result.ExitCode, 0);
    for (const char* option : {"--server",
                               "--port",
                               "--from",
                               "--from-name",
                               "--login",
                               "--password-file",
                               "--to",
                               "--subject",
                               "--body",
                               "--body-file",
                               "--attach",
                               "--priority",
                               "--print-message",
                               "--no-settings",
                               "--timeout",
                               "--quiet",
                               "--progress",
                               "--help",
                               "--version",
                               "--tls",
                               "--cafile",
                               "--trust-fingerprint",
                               "--verbose",
                               "--serverinfo",
                               "--body-charset",
                               "--sendmail",
                               "--cc",
                               "--bcc",
                               "--reply-to",
                               "  75  "}) {
        EXPECT_NE(result.Out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(result.Err, "");
}

TEST(CommandLineTest, VersionIsTheProjectVersion) {
    const TemporaryFolder home;
    const auto result = RunSender({"--version"}, home.Path());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "quillpost-send " QUILLPOST_VERSION "\n");
}

}  // namespace
}  // namespace quillpost::testing
