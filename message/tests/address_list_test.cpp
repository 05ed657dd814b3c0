#include "message/address_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillpost {
namespace {

using Kind = AddressListError::Kind;
using Mailboxes = std::vector<Mailbox>;

TEST(AddressListTest, ParsesTheFormsUsersPaste) {
    const struct {
        const char* name;
        std::string_view text;
        Mailboxes entries;
    } cases[] = {
        {"a bare address", "ivan@mail.ru", {{"", "ivan@mail.ru"}}},
        {"a named address", "Иван Петров <ivan@mail.ru>", {{"Иван Петров", "ivan@mail.ru"}}},
        {"a quoted name with a comma",
         "\"Петров, Иван\" <ivan@mail.ru>",
         {{"Петров, Иван", "ivan@mail.ru"}}},
        {"escapes in a quoted name",
         R"("Иван \"Ваня\" \\ П." <ivan@mail.ru>)",
         {{R"(Иван "Ваня" \ П.)", "ivan@mail.ru"}}},
        {"brackets without a name", "<ivan@mail.ru>", {{"", "ivan@mail.ru"}}},
        {"spaces around and inside the brackets",
         "  Мария   <  maria@mail.ru >  ",
         {{"Мария", "maria@mail.ru"}}},
        {"\";\" and \",\" mixed, empty pieces skipped",
         "a@b.c; Бэ <d@e.f>,, \"Г, Д\" <g@h.i>;",
         {{"", "a@b.c"}, {"Бэ", "d@e.f"}, {"Г, Д", "g@h.i"}}},
        {"a separator inside quotes separates nothing", "\"x; y\" <x@y.z>", {{"x; y", "x@y.z"}}},
        {"\"<\" inside a quoted name", "\"a <b>\" <x@y.z>", {{"a <b>", "x@y.z"}}},
        {"the domain's full stop is the filter's business", "a@b", {{"", "a@b"}}},
        {"the last at sign ends the local part", "\"a@b\"@c.d", {{"", "\"a@b\"@c.d"}}},
        // Groups: the name is dropped, the members are entries.
        {"a group with members",
         "Отдел: a@x.ru, \"B, C\" <b@y.ru>;",
         {{"", "a@x.ru"}, {"B, C", "b@y.ru"}}},
        {"an empty group beside an address", "undisclosed-recipients:;, d@z.ru", {{"", "d@z.ru"}}},
        {"\";\" ends the group, then separates as outside",
         "a@x.ru; Группа: b@y.ru; c@z.ru; Вторая: d@w.ru;; e@v.ru",
         {{"", "a@x.ru"}, {"", "b@y.ru"}, {"", "c@z.ru"}, {"", "d@w.ru"}, {"", "e@v.ru"}}},
        {"empty members skipped", "G: , a@x.ru,, ;", {{"", "a@x.ru"}}},
        {"a quoted name with \":\" opens no group",
         "\"Отдел: продажи\" <a@x.ru>",
         {{"Отдел: продажи", "a@x.ru"}}},
        {"a quoted group name with \":\" and \";\"",
         "\"Отдел: продажи; склад\": \"Иван: зам\" <a@x.ru>;",
         {{"Иван: зам", "a@x.ru"}}},
        {"\":\" inside brackets opens no group", "Иван <a:b@x.ru>", {{"Иван", "a:b@x.ru"}}},
        {"\":\" inside brackets in a group", "G: <a:b@x.ru>;", {{"", "a:b@x.ru"}}},
        {"an unclosed group ends with the text",
         "G: a@x.ru, b@y.ru",
         {{"", "a@x.ru"}, {"", "b@y.ru"}}},
        {"a group with an empty name", ": a@x.ru;", {{"", "a@x.ru"}}},
    };
    for (const auto& c : cases) {
        const AddressList list = ParseAddressList(c.text);
        EXPECT_EQ(list.Error.has_value(), false)
            << c.name << ": " << (list.Error ? list.Error->Text : "");
        EXPECT_EQ(list.Entries, c.entries) << c.name;
    }
}

TEST(AddressListTest, RefusesTheFirstBadEntryNamingIt) {
    const struct {
        const char* name;
        std::string_view text;
        Kind reason;
        std::string entry;
        std::string shown;  // the text must name this
    } cases[] = {
        {"empty", "", Kind::Empty, "", "не указан ни один адрес получателя"},
        {"only separators and spaces", " ; , ;", Kind::Empty, "", "не указан ни один"},
        {"a space inside an address", "a@b.c; ivan petrov@mail.ru", Kind::Whitespace,
         "ivan petrov@mail.ru", "«ivan petrov@mail.ru»"},
        {"a space inside a bracketed address", "Иван <ivan @mail.ru>", Kind::Whitespace,
         "Иван <ivan @mail.ru>", "«ivan @mail.ru»"},
        {"a no-break space inside an address", "ivan\xC2\xA0petrov@mail.ru", Kind::Whitespace,
         "ivan\xC2\xA0petrov@mail.ru", "«ivan\xC2\xA0petrov@mail.ru»"},
        {"a name without brackets", "Иван Петров ivan@mail.ru", Kind::Whitespace,
         "Иван Петров ivan@mail.ru", "«Иван Петров ivan@mail.ru»"},
        {"no at sign", "a@b.c, ivan.petrov", Kind::NotAnAddress, "ivan.petrov", "«ivan.petrov»"},
        {"nothing before the at sign", "@mail.ru", Kind::NotAnAddress, "@mail.ru", "«@mail.ru»"},
        {"nothing after the at sign", "ivan@", Kind::NotAnAddress, "ivan@", "«ivan@»"},
        {"empty brackets", "Иван <>", Kind::NotAnAddress, "Иван <>", "«Иван <>»"},
        {"a name alone", "Иван", Kind::NotAnAddress, "Иван", "«Иван»"},
        {"an unclosed quote", "\"Петров, Иван <ivan@mail.ru>", Kind::UnclosedQuote,
         "\"Петров, Иван <ivan@mail.ru>", "не закрыта кавычка"},
        {"ESMTP parameters after an address", "a@b.c> NOTIFY=NEVER", Kind::Unsafe,
         "a@b.c> NOTIFY=NEVER", "«a@b.c> NOTIFY=NEVER»"},
        {"text after the brackets", "Иван <a@b.c> x", Kind::Unsafe, "Иван <a@b.c> x", "«Иван"},
        {"two pairs of brackets", "<a@b.c> <d@e.f>", Kind::Unsafe, "<a@b.c> <d@e.f>", "«<a@b.c>"},
        {"a line break, shown as \"?\"", "a@b.c\r\nRCPT TO:<x@y.z>", Kind::Unsafe,
         "a@b.c\r\nRCPT TO:<x@y.z>", "«a@b.c??RCPT TO:<x@y.z>»"},
        {"a tab", "\tx@y.z", Kind::Unsafe, "\tx@y.z", "управляющий символ"},
        {"only an empty group", "undisclosed-recipients:;", Kind::Empty, "", "не указан ни один"},
        {"only empty groups and separators", " ; A:; , B: , ;", Kind::Empty, "", "не указан ни"},
        {"a nested group", "Все: a@x.ru, Отдел: b@y.ru;;", Kind::NestedGroup, "Отдел: b@y.ru",
         "«Отдел: b@y.ru» группа внутри группы"},
        {"a nested empty group", "A: B:;", Kind::NestedGroup, "A: B:", "«A: B:»"},
        {"a bad first member names itself", "G: Иван <>;", Kind::NotAnAddress, "Иван <>",
         "«Иван <>»"},
        {"a bad member names itself", "G: a@x.ru, ivan.petrov;", Kind::NotAnAddress, "ivan.petrov",
         "«ivan.petrov»"},
        {"an unclosed quote in a group", "G: \"Иван <a@x.ru>;", Kind::UnclosedQuote,
         "G: \"Иван <a@x.ru>;", "не закрыта кавычка"},
        {"an address before a colon", "ivan@mail.ru: petr@mail.ru", Kind::GroupName,
         "ivan@mail.ru: petr@mail.ru", "«ivan@mail.ru: petr@mail.ru» перед двоеточием адрес"},
        {"brackets before a colon", "Иван <a@x.ru>: b@y.ru", Kind::Unsafe, "Иван <a@x.ru>: b@y.ru",
         "«Иван <a@x.ru>: b@y.ru»"},
        {"a control character in a group name", "G\x01: a@x.ru;", Kind::Unsafe, "G\x01: a@x.ru",
         "«G?: a@x.ru»"},
    };
    for (const auto& c : cases) {
        const AddressList list = ParseAddressList(c.text);
        ASSERT_TRUE(list.Error.has_value()) << c.name;
        EXPECT_EQ(list.Error->Reason, c.reason) << c.name;
        EXPECT_EQ(list.Error->Entry, c.entry) << c.name;
        EXPECT_TRUE(list.Error->Text.starts_with("Не удалось отправить письмо: ")) << c.name;
        EXPECT_NE(list.Error->Text.find(c.shown), std::string::npos)
            << c.name << ": " << list.Error->Text;
        EXPECT_TRUE(list.Entries.empty()) << c.name;
    }
}

}  // namespace
}  // namespace quillpost
