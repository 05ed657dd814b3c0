#include <gtest/gtest.h>

#include "cli/tests/expected_message.h"
#include "cli/tests/sender_command.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

constexpr char kQuillpostBase64[] = "UXVpbGxwb3N0";

// A message from the built-in sender with the given recipients, subject and body.
ExpectedMessage BuiltInSender(std::string to, std::string subjectBase64, std::string body) {
    ExpectedMessage message;
    message.FromNameBase64 = kQuillpostBase64;
    message.From = "quillpost@localhost";
    message.To = std::move(to);
    message.SubjectBase64 = std::move(subjectBase64);
    message.Body = std::move(body);
    return message;
}

ExpectedMessage WithPriority(ExpectedMessage message, int priority) {
    message.Priority = priority;
    return message;
}

struct PrintCase {
    std::string Name;
    std::vector<std::string> Options;  // "{folder}" stands for the test's folder
    std::string Input;                 // standard input
    ExpectedMessage Expected;
};

void PrintTo(const PrintCase& row, std::ostream* out) {
    *out << row.Name;
}

class PrintMessageTest : public ::testing::TestWithParam<PrintCase> {
  protected:
    std::vector<std::string> Options() const {
        std::vector<std::string> options{"--print-message", "--no-settings"};
        for (std::string option : GetParam().Options) {
            if (const auto at = option.find("{folder}"); at != std::string::npos) {
                option.replace(at, 8, folder_.Path().string());
            }
            options.push_back(option);
        }
        return options;
    }

    void SetUp() override {
        folder_.Write("hello.txt", "hello\n");
        folder_.Write("body.txt", "from\na file\n");
    }

    TemporaryFolder folder_;
};

TEST_P(PrintMessageTest, WritesTheMessageAsItFollowsData) {
    const auto result = RunSender(Options(), folder_.Path(), GetParam().Input);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Masked(result.Out), MessageText(GetParam().Expected));
    EXPECT_EQ(result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PrintMessageTest,
    ::testing::Values(
        PrintCase{"NormalPriorityByDefault",
                  {"--to", "a@example.org", "--subject", "Hello", "--body", "Hi"},
                  "",
                  BuiltInSender("a@example.org", "SGVsbG8=", "Hi")},
        PrintCase{"LowPriority",
                  {"--to", "a@example.org", "--subject", "Hello", "--priority", "low"},
                  "",
                  WithPriority(BuiltInSender("a@example.org", "SGVsbG8=", ""), 4)},
        PrintCase{"HighPriority",
                  {"--to", "a@example.org", "--subject", "Hello", "--priority", "high"},
                  "",
                  WithPriority(BuiltInSender("a@example.org", "SGVsbG8=", ""), 2)},
        PrintCase{"ExplicitNormalPriority",
                  {"--to", "a@example.org", "--subject", "Hello", "--priority", "normal"},
                  "",
                  BuiltInSender("a@example.org", "SGVsbG8=", "")},
        PrintCase{"CyrillicSenderAndSubjectAreEncodedWords",
                  {"--from-name", "Пётр Иванов", "--from", "petr@example.org", "--to",
                   "a@example.org", "--subject", "Русская Тема", "--body", "Текст"},
                  "",
                  [] {
                      ExpectedMessage message;
                      message.FromNameBase64 = "z7jy8CDI4uDt7uI=";
                      message.From = "petr@example.org";
                      message.To = "a@example.org";
                      message.SubjectBase64 = "0PPx8erg/yDS5ezg";
                      message.MessageIdDomain = "example.org";
                      message.TextEncoding = "8bit";
                      message.Body = "\xD2\xE5\xEA\xF1\xF2";  // "Текст" in windows-1251
                      return message;
                  }()},
        PrintCase{"TextOutsideWindows1251MakesTheWholeMessageUtf8",
                  {"--to", "a@example.org", "--subject", "Ωmega", "--body", "Ω"},
                  "",
                  [] {
                      ExpectedMessage message = BuiltInSender("a@example.org", "zqltZWdh", "Ω");
                      message.Charset = "utf-8";
                      message.TextEncoding = "8bit";
                      return message;
                  }()},
        PrintCase{"LongBodyLineIsQuotedPrintable",
                  {"--to", "a@example.org", "--subject", "Hello", "--body", std::string(1000, 'x')},
                  "",
                  [] {
                      std::string body;
                      for (int line = 0; line < 13; ++line) {
                          body += std::string(75, 'x') + "=\r\n";
                      }
                      ExpectedMessage message =
                          BuiltInSender("a@example.org", "SGVsbG8=", body + std::string(25, 'x'));
                      message.TextEncoding = "quoted-printable";
                      return message;
                  }()},
        PrintCase{"ToListsTheEnvelopeRecipientsJoinedByCommas",
                  {"--to", "a@example.org, b@example.org;  c@example.org;nobody@localhost",
                   "--subject", "Hello"},
                  "",
                  BuiltInSender("a@example.org, b@example.org, c@example.org", "SGVsbG8=", "")},
        PrintCase{
            "EveryLineBreakOfTheBodyBecomesCrLf",
            {"--to", "a@example.org", "--subject", "Hello", "--body", "one\ntwo\rthree\r\nfour\n"},
            "",
            BuiltInSender("a@example.org", "SGVsbG8=", "one\r\ntwo\r\nthree\r\nfour\r\n")},
        PrintCase{
            "BodyFromAFile",
            {"--to", "a@example.org", "--subject", "Hello", "--body-file", "{folder}/body.txt"},
            "",
            BuiltInSender("a@example.org", "SGVsbG8=", "from\r\na file\r\n")},
        PrintCase{"BodyFromStandardInput",
                  {"--to", "a@example.org", "--subject", "Hello", "--body-file", "-"},
                  "piped\nin\n",
                  BuiltInSender("a@example.org", "SGVsbG8=", "piped\r\nin\r\n")},
        PrintCase{
            "AttachmentsInOrder",
            {"--to", "a@example.org", "--subject", "Hello", "--attach", "{folder}/hello.txt", "-a",
             "{folder}/body.txt"},
            "",
            [] {
                ExpectedMessage message = BuiltInSender("a@example.org", "SGVsbG8=", "");
                message.Attachments = {{"hello.txt", "aGVsbG8K"}, {"body.txt", "ZnJvbQphIGZpbGUK"}};
                return message;
            }()}),
    [](const auto& info) { return info.param.Name; });

struct Refusal {
    std::string Name;
    std::vector<std::string> Options;
    std::string Fragment;  // a part of the message on standard error
    int ExitCode;          // 66 for an input file, 65 for the message's data
};

void PrintTo(const Refusal& row, std::ostream* out) {
    *out << row.Name;
}

class RefusedMessageTest : public ::testing::TestWithParam<Refusal> {};

// Every check a send makes before connecting runs for --print-message too.
TEST_P(RefusedMessageTest, ExitsWithTheInputsStatusAndPrintsNothing) {
    const TemporaryFolder folder;
    // A file whose name would break the attachment's header lines.
    folder.Write("a\nb.txt", "x");
    std::vector<std::string> options{"--print-message", "--no-settings", "--to", "a@example.org"};
    for (std::string option : GetParam().Options) {
        if (const auto at = option.find("{folder}"); at != std::string::npos) {
            option.replace(at, 8, folder.Path().string());
        }
        options.push_back(option);
    }
    const auto result = RunSender(options, folder.Path());
    EXPECT_EQ(result.ExitCode, GetParam().ExitCode);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(GetParam().Fragment), std::string::npos) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedMessageTest,
    ::testing::Values(
        Refusal{"MissingAttachment",
                {"--attach", "{folder}/missing.jpg"},
                "/missing.jpg»: нет такого файла или папки\n",
                66},
        Refusal{"FolderAsAttachment", {"--attach", "{folder}"}, "»: это не обычный файл\n", 66},
        Refusal{"LineFeedInSender",
                {"--from", "a@example.org\nRCPT TO:<b@example.org>"},
                "Не удалось отправить письмо: адрес отправителя содержит управляющий символ, «<» "
                "или «>».\n",
                65},
        Refusal{"CarriageReturnInSender",
                {"--from", "a@example.org\rX"},
                "Не удалось отправить письмо: адрес отправителя содержит управляющий символ, «<» "
                "или «>».\n",
                65},
        Refusal{"EsmtpParameterAfterTheSender",
                {"--from", "a@b.c> RET=FULL"},
                "Не удалось отправить письмо: адрес отправителя содержит управляющий символ, «<» "
                "или «>».\n",
                65},
        Refusal{"LineFeedInRecipient",
                {"--to", "b@example.org\nDATA"},
                "Не удалось отправить письмо: список получателей содержит управляющий символ, «<» "
                "или «>».\n",
                65},
        Refusal{"EscapeInRecipient",
                {"--to", "b\x1b@example.org"},
                "Не удалось отправить письмо: список получателей содержит управляющий символ, «<» "
                "или «>».\n",
                65},
        Refusal{"LineFeedInAttachmentName",
                {"--attach", "{folder}/a\nb.txt"},
                "Не удалось отправить письмо: имя файла вложения содержит перевод строки или "
                "нулевой символ.\n",
                65},
        Refusal{"NoRecipientLeft",
                {"--to", "first@localhost;second@localhost"},
                "Не удалось отправить письмо: в списке получателей нет ни одного адреса вида "
                "имя@домен.зона.\n",
                65},
        Refusal{"MissingBodyFile",
                {"--body-file", "{folder}/none.txt"},
                "quillpost-send: не удалось прочитать файл текста письма «",
                66},
        Refusal{"MissingPasswordFile",
                {"--password-file", "{folder}/none"},
                "quillpost-send: не удалось прочитать файл пароля «",
                66}),
    [](const auto& info) { return info.param.Name; });

// The unreadable file is named with the reason; reading creates nothing.
TEST(PrintMessageTest, UnreadableAttachmentIsNamedWithTheReason) {
    const TemporaryFolder folder;
    const std::string path = (folder.Path() / "нет.jpg").string();
    const auto result =
        RunSender({"--print-message", "--no-settings", "--attach", path}, folder.Path());
    EXPECT_EQ(result.ExitCode, 66);
    EXPECT_EQ(result.Err, "quillpost-send: не удалось прочитать файл вложения «" + path +
                              "»: нет такого файла или папки\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quillpost::testing
