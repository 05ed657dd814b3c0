#include "mail_sender/refusal_explanation.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpost {
namespace {

constexpr const char* kLogin =
    "Сервер не принял логин или пароль. Проверьте их в настройках сервера.";
constexpr const char* kProtection =
    "Сервер принимает письма только после входа по логину и паролю по защищённому соединению: "
    "укажите логин и пароль и выберите шифрование в настройках сервера.";
constexpr const char* kTooLarge =
    "Письмо слишком большое для этого сервера. Уберите или уменьшите вложения.";
constexpr const char* kNoMailbox = "Такого почтового ящика нет: проверьте адрес получателя.";
constexpr const char* kMalformed =
    "Сервер счёл адрес неправильным: проверьте адреса отправителя и получателей.";
constexpr const char* kLater =
    "Сервер временно не может принять письмо. Попробуйте отправить его позже.";

TEST(RefusalExplanationTest, ChoosesByReplyCodeAndEnhancedStatusCode) {
    const struct {
        std::string reply;
        std::string explanation;
    } cases[] = {
        {"535 5.7.8 Authentication credentials invalid\r\n", kLogin},
        {"535 Authentication failed\r\n", kLogin},
        {"554 5.7.8 Error: authentication failed\r\n", kLogin},
        {"530 5.7.0 Must issue a STARTTLS command first\r\n", kProtection},
        {"530 Authentication required\r\n", kProtection},
        {"550 5.7.11 Encryption required for requested authentication mechanism\r\n", kProtection},
        {"552 5.3.4 Message size exceeds fixed limit\r\n", kTooLarge},
        {"552 Too big\r\n", kTooLarge},
        {"554 5.3.4 Message too big for system\r\n", kTooLarge},
        {"550 5.1.1 <nobody@mail.test>: Recipient address rejected: User unknown\r\n", kNoMailbox},
        {"550-5.1.1 The email account that you tried to reach does not exist.\r\n"
         "550 5.1.1 Please try again.\r\n",
         kNoMailbox},
        {"553 5.1.3 Bad recipient address syntax\r\n", kMalformed},
        {"553 sorry, that domain isn't allowed\r\n", kMalformed},
        {"501 5.1.7 Bad sender address syntax\r\n", kMalformed},
        {"451 4.7.1 Greylisting in action, please come back later\r\n", kLater},
        {"421 4.3.2 Service not available, closing channel\r\n", kLater},
        {"450 4.1.1 mailbox busy\r\n", kLater},
        // Those without a common cause keep the server's words alone.
        {"554 5.0.0 refused\r\n", ""},
        {"550 no\r\n", ""},
        {"552 5.2.2 Mailbox full\r\n", ""},
        {"550 5.1.10 not a status code of five digits\r\n", ""},
        {"500 5.5.2 Syntax error\r\n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusalExplanation(c.reply, std::nullopt), c.explanation) << c.reply;
    }
}

TEST(RefusalExplanationTest, TooLargeNamesTheServersLimitWhenKnown) {
    EXPECT_EQ(RefusalExplanation("552 5.3.4 too big\r\n", 10485760),
              "Письмо слишком большое для этого сервера: он принимает письма до 10485760 байт. "
              "Уберите или уменьшите вложения.");
}

TEST(RefusalExplanationTest, TheServersWordsFollowTheExplanation) {
    EXPECT_EQ(ExplainedRefusal("535 5.7.8 Authentication credentials invalid\r\n", std::nullopt),
              std::string(kLogin) + "\r\n535 5.7.8 Authentication credentials invalid\r\n");
    EXPECT_EQ(ExplainedRefusal("554 no\r\n", std::nullopt), "554 no\r\n");
    EXPECT_EQ(ExplainedRefusal("550 5.1.1 User unknown\r\n", std::nullopt, "nobody@mail.test"),
              "Сервер не принял получателя «nobody@mail.test», поэтому письмо не отправлено "
              "никому.\r\n" +
                  std::string(kNoMailbox) + "\r\n550 5.1.1 User unknown\r\n");
    EXPECT_EQ(ExplainedRefusal("550 no\r\n", std::nullopt, "a@b.c"),
              "Сервер не принял получателя «a@b.c», поэтому письмо не отправлено никому.\r\n"
              "550 no\r\n");
}

}  // namespace
}  // namespace quillpost
