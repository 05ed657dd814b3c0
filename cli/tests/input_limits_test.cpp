#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tests/sender_command.h"
#include "test_support/temporary_folder.h"

// The files the command line names are read with limits: an endless or huge input ends the
// command with a text that names the limit, never with an abort.
namespace quillpost::testing {
namespace {

struct LimitCase {
    std::string Name;
    std::vector<std::string> Options;  // "{long}" and "{fits}" name files written by the test
    int ExitCode;
    std::string Err;
};

void PrintTo(const LimitCase& row, std::ostream* out) {
    *out << row.Name;
}

class InputLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(InputLimitTest, EndsWithTheLimitNamed) {
    const TemporaryFolder home;
    const std::string fits = home.Write("fits", std::string(4096, 'p') + "\nrest");
    const std::string tooLong = home.Write("long", std::string(4097, 'p') + "\n");
    std::vector<std::string> options = {"--print-message", "--no-settings", "--to",
                                        "a@example.org",   "--login",       "user"};
    for (const std::string& option : GetParam().Options) {
        options.push_back(option == "{fits}" ? fits : option == "{long}" ? tooLong : option);
    }
    const auto printed = RunSender(options, home.Path());
    EXPECT_EQ(printed.ExitCode, GetParam().ExitCode) << printed.Err;
    std::string err = GetParam().Err;
    if (const auto at = err.find("{long}"); at != std::string::npos) {
        err.replace(at, 6, tooLong);
    }
    EXPECT_EQ(printed.Err, err);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InputLimitTest,
    ::testing::Values(
        LimitCase{"EndlessPasswordFile",
                  {"--password-file", "/dev/zero"},
                  66,
                  "quillpost-send: первая строка файла пароля «/dev/zero» длиннее предела в 4096 "
                  "байт\n"},
        LimitCase{"PasswordLineOverTheLimit",
                  {"--password-file", "{long}"},
                  66,
                  "quillpost-send: первая строка файла пароля «{long}» длиннее предела в 4096 "
                  "байт\n"},
        LimitCase{"PasswordLineAtTheLimit", {"--password-file", "{fits}"}, 0, ""},
        LimitCase{"EndlessBodyFile",
                  {"--body-file", "/dev/zero"},
                  66,
                  "quillpost-send: файл текста письма «/dev/zero» больше предела в 64 МиБ\n"}),
    [](const auto& info) { return info.param.Name; });

TEST(InputLimitTest, HelpNamesBothLimits) {
    const TemporaryFolder home;
    const auto help = RunSender({"--help"}, home.Path());
    EXPECT_NE(help.Out.find("the first line of FILE, at most 4 KiB"), std::string::npos);
    EXPECT_NE(help.Out.find("body read from FILE, at most 64 MiB"), std::string::npos);
}

}  // namespace
}  // namespace quillpost::testing
