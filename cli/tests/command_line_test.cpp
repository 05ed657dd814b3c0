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

TEST_P(BadUsageTest, ExitsWithStatus2AndNamesTheOption) {
    const TemporaryFolder home;
    const auto result = RunSender(GetParam().Options, home.Path());
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "quillpost-send: " + GetParam().Message +
                              "\nTry 'quillpost-send --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadUsageTest,
    ::testing::Values(
        BadUsage{{"--bogus"}, "unknown option '--bogus'"},
        BadUsage{{"--bogus=1"}, "unknown option '--bogus'"},
        BadUsage{{"-x"}, "unknown option '-x'"},
        BadUsage{{"--quiet", "-xq"}, "unknown option '-x'"},
        BadUsage{{"--p", "1"}, "unknown option '--p'"},
        BadUsage{{"--help=yes"}, "option '--help' takes no value"},
        BadUsage{{"--qui"}, "unknown option '--qui'"},
        BadUsage{{"--qui=1"}, "unknown option '--qui'"},
        // An abbreviation is refused and its value, a password typed for another option, is
        // never repeated.
        BadUsage{{"--to", "a@example.org", "--password", "SECRET"}, "unknown option '--password'"},
        BadUsage{{"--to", "a@example.org", "--pass=SECRET"}, "unknown option '--pass'"},
        BadUsage{{"--to", "a@example.org", "--password"}, "unknown option '--password'"},
        BadUsage{{"--subject", "--password-file"}, "--to is required to send"},
        BadUsage{{"--to"}, "option '--to' needs a value"},
        BadUsage{{"--subject", "s"}, "--to is required to send"},
        BadUsage{{"--to", ""}, "--to is required to send"},
        BadUsage{{"--subject", "s", "-t"}, "option '-t' needs a value"},
        BadUsage{{"--provider", "yandex"}, "--provider must be auto, not 'yandex'"},
        BadUsage{{"--provider", "auto", "--server", "localhost"},
                 "--provider cannot be used with --server, --port or --tls"},
        BadUsage{
            {"--tls", std::string(CommandLineWord(Security::ImplicitTls)), "--provider", "auto"},
            "--provider cannot be used with --server, --port or --tls"},
        BadUsage{{"-p", "25", "--provider=auto"},
                 "--provider cannot be used with --server, --port or --tls"},
        BadUsage{{"--priority", "urgent"}, "--priority must be low, normal or high, not 'urgent'"},
        BadUsage{{"--priority", "3"}, "--priority must be low, normal or high, not '3'"},
        BadUsage{{"--port", "65536"}, "--port needs a whole number from 0 to 65535, not '65536'"},
        BadUsage{{"--port", "-1"}, "--port needs a whole number from 0 to 65535, not '-1'"},
        BadUsage{{"--port", "25x"}, "--port needs a whole number from 0 to 65535, not '25x'"},
        BadUsage{{"--port", "2.5"}, "--port needs a whole number from 0 to 65535, not '2.5'"},
        BadUsage{{"-p", ""}, "--port needs a whole number from 0 to 65535, not ''"},
        BadUsage{{"--timeout", "0"},
                 "--timeout needs a whole number of seconds, at least 1, not '0'"},
        BadUsage{{"--timeout", "1.5"},
                 "--timeout needs a whole number of seconds, at least 1, not '1.5'"},
        BadUsage{{"--body", "text", "--body-file", "-"},
                 "--body and --body-file cannot be used together"},
        BadUsage{{"--body-file", "-", "--password-file", "-"},
                 "--body-file and --password-file cannot both read standard input"},
        BadUsage{{"--to", "a@example.org", "stray"}, "unexpected argument 'stray'"},
        BadUsage{{"--tls", "tls"}, "--tls must be none, starttls or ssl, not 'tls'"},
        BadUsage{{"--tls", "SSL"}, "--tls must be none, starttls or ssl, not 'SSL'"},
        BadUsage{{"--trust-fingerprint", "ab:cd"},
                 "--trust-fingerprint needs a SHA-256 fingerprint of 64 hexadecimal digits, not "
                 "'ab:cd'"}),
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
                               "--trust-fingerprint"}) {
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
