#include "mail_sender/recipient_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_sender/send_failure_text.h"

namespace quillpost {
namespace {

using Strings = std::vector<std::string>;

Strings Envelope(const RecipientList& list) {
    const std::deque<std::string> wire = list.Envelope.WireRecipients();
    return Strings(wire.begin(), wire.end());
}

TEST(RecipientListTest, KeepsTheAddressesThatLookLikeAddressesAsTheyGoOut) {
    const struct {
        std::string_view mailTo;
        Strings envelope;
    } cases[] = {
        {"a@b.c; d@e.f", {"a@b.c", "d@e.f"}},
        {"a@b.c, nobody@localhost", {"a@b.c"}},
        {"a@b.c;", {"a@b.c"}},
        {" x@y.z ", {"x@y.z"}},
        {"Иван <ivan@mail.test>, \"Петров, Иван\" <petrov@mail.test>",
         {"ivan@mail.test", "petrov@mail.test"}},
        // The pattern looks at the address with its domain mapped by IDNA.
        {"ivan@ПОЧТА．рф", {"ivan@xn--80a1acny.xn--p1ai"}},
        {"ivan@mail\xE3\x80\x82ru", {"ivan@mail.ru"}},
    };
    for (const auto& c : cases) {
        const auto listed =
            ListRecipients("sender@mail.test", {.To = c.mailTo, .Cc = {}, .Bcc = {}});
        ASSERT_TRUE(std::holds_alternative<RecipientList>(listed))
            << c.mailTo << ": " << std::get<std::string>(listed);
        EXPECT_EQ(Envelope(std::get<RecipientList>(listed)), c.envelope) << c.mailTo;
    }
}

TEST(RecipientListTest, CopiesFollowInTheEnvelopeAndOnlyToAndCcAreShown) {
    const auto listed =
        ListRecipients("sender@mail.test", {.To = "Иван <ivan@mail.test>",
                                            .Cc = "copy@mail.test; Мария <maria@почта.рф>",
                                            .Bcc = "hidden@mail.test"});
    ASSERT_TRUE(std::holds_alternative<RecipientList>(listed)) << std::get<std::string>(listed);
    const RecipientList& list = std::get<RecipientList>(listed);
    EXPECT_EQ(Envelope(list), (Strings{"ivan@mail.test", "copy@mail.test",
                                       "maria@xn--80a1acny.xn--p1ai", "hidden@mail.test"}));
    EXPECT_EQ(list.To, (std::vector<Mailbox>{{"Иван", "ivan@mail.test"}}));
    EXPECT_EQ(list.Cc, (std::vector<Mailbox>{{"", "copy@mail.test"},
                                             {"Мария", "maria@xn--80a1acny.xn--p1ai"}}));
    EXPECT_EQ(list.Envelope.Sender.Wire, "sender@mail.test");
}

TEST(RecipientListTest, RefusesNamingWhatIsWrong) {
    const struct {
        RecipientFields fields;
        std::string error;
    } cases[] = {
        {{.To = "", .Cc = "a@b.c", .Bcc = {}},
         "Не удалось отправить письмо: не указан ни один адрес получателя."},
        {{.To = "ivan petrov@mail.ru", .Cc = {}, .Bcc = {}},
         "Не удалось отправить письмо: в адресе «ivan petrov@mail.ru» пробел, а в адресах "
         "пробелов не бывает."},
        {{.To = "a@b.c", .Cc = "ivan.petrov", .Bcc = {}},
         "Не удалось отправить письмо: «ivan.petrov» не адрес электронной почты (нужен вид "
         "имя@домен.зона)."},
        {{.To = "a@b.c", .Cc = {}, .Bcc = "x@y.z> NOTIFY=NEVER"},
         std::string(kUnsafeRecipientText)},
        {{.To = "\"a<b\"@c.d", .Cc = {}, .Bcc = {}}, std::string(kUnsafeRecipientText)},
        {{.To = "a@b; c.d@e", .Cc = {}, .Bcc = {}}, std::string(kNoRecipientText)},
        {{.To = "a@b.c", .Cc = {}, .Bcc = "x@-пример.рф"},
         "Не удалось отправить письмо: в адресе «x@-пример.рф» недопустимое имя домена."},
    };
    for (const auto& c : cases) {
        const auto listed = ListRecipients("sender@mail.test", c.fields);
        ASSERT_TRUE(std::holds_alternative<std::string>(listed)) << c.error;
        EXPECT_EQ(std::get<std::string>(listed), c.error);
    }
}

TEST(RecipientListTest, NamesTheAddressesThePatternDropsAsTyped) {
    const struct {
        RecipientFields fields;
        Strings dropped;
    } cases[] = {
        {{.To = "a@b.c", .Cc = {}, .Bcc = {}}, {}},
        {{.To = "a@b.c; boss@localhost", .Cc = {}, .Bcc = {}}, {"boss@localhost"}},
        {{.To = "Начальник <boss@localhost>, a@b.c", .Cc = "ivan@mail", .Bcc = "x@почта"},
         {"boss@localhost", "ivan@mail", "x@почта"}},
    };
    for (const auto& c : cases) {
        const auto listed = ListRecipients("sender@mail.test", c.fields);
        ASSERT_TRUE(std::holds_alternative<RecipientList>(listed)) << std::get<std::string>(listed);
        const RecipientList& list = std::get<RecipientList>(listed);
        EXPECT_EQ(list.Dropped, c.dropped) << c.fields.To;
        EXPECT_EQ(Envelope(list), Strings{"a@b.c"}) << c.fields.To;
    }
}

TEST(RecipientListTest, TheDroppedLineNamesOneAddressOrSeveral) {
    EXPECT_EQ(DroppedRecipientsText({"boss@localhost"}),
              "Не отправлено по адресу, не похожему на имя@домен.зона: boss@localhost");
    EXPECT_EQ(DroppedRecipientsText({"boss@localhost", "ivan@mail"}),
              "Не отправлено по адресам, не похожим на имя@домен.зона: boss@localhost, ivan@mail");
}

TEST(RecipientListTest, PatternWantsAFullStopAfterTheAtSign) {
    EXPECT_TRUE(LooksLikeAddress("a@b.c"));
    EXPECT_TRUE(LooksLikeAddress("@."));
    EXPECT_FALSE(LooksLikeAddress("a.b@c"));
    EXPECT_FALSE(LooksLikeAddress("nobody"));
}

}  // namespace
}  // namespace quillpost
