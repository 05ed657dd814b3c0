#include "server_setup/provider_table.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace quillpost {
namespace {

using enum Security;

TEST(ProviderTableTest, KnownDomainsFindTheirProvider) {
    const struct {
        std::string_view domain;
        std::string_view name;
        SubmissionServer server;
    } cases[] = {
        {"yandex.ru", "Яндекс", {"smtp.yandex.ru", 465, ImplicitTls}},
        {"Ya.RU", "Яндекс", {"smtp.yandex.ru", 465, ImplicitTls}},
        {"bk.ru", "Mail.ru", {"smtp.mail.ru", 465, ImplicitTls}},
        {"inbox.ru", "Mail.ru", {"smtp.mail.ru", 465, ImplicitTls}},
        {"rambler.ru", "Рамблер", {"smtp.rambler.ru", 465, ImplicitTls}},
        {"gmail.com", "Gmail", {"smtp.gmail.com", 465, ImplicitTls}},
        {"hotmail.com", "Outlook", {"smtp-mail.outlook.com", 587, StartTls}},
        {"icloud.com", "iCloud", {"smtp.mail.me.com", 587, StartTls}},
    };
    for (const auto& c : cases) {
        const Provider* provider = FindProvider(c.domain);
        ASSERT_NE(provider, nullptr) << c.domain;
        EXPECT_EQ(provider->Name, c.name);
        EXPECT_EQ(provider->Server, c.server) << c.domain;
    }
}

TEST(ProviderTableTest, OtherDomainsFindNone) {
    for (std::string_view domain :
         {"", "example.org", "mail.yandex.ru", "yandex", "пример.рф", "yandex.ru.", "☃.net"}) {
        EXPECT_EQ(FindProvider(domain), nullptr) << domain;
    }
}

TEST(ProviderTableTest, EveryBuiltInRowIsWhole) {
    const std::vector<Provider>& table = KnownProviders();
    ASSERT_GE(table.size(), 6u);
    std::set<std::string> domains;
    for (const Provider& provider : table) {
        EXPECT_TRUE(provider.AppPasswordPage.starts_with("https://")) << provider.Name;
        EXPECT_TRUE(provider.Source.starts_with("https://")) << provider.Name;
        for (const std::string& domain : provider.Domains) {
            EXPECT_TRUE(domains.insert(domain).second) << domain << " is listed twice";
        }
    }
}

TEST(ProviderTableTest, IdnDomainsAreComparedAsALabels) {
    const auto table = ReadProviderTable(
        "Почта\txn--80a1acny.xn--p1ai\tsmtp.xn--80a1acny.xn--p1ai\t587\tSTARTTLS\thttps://"
        "a\thttps://b\n");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(FindProvider("ПОЧТА.рф", table), &table[0]);
    EXPECT_EQ(FindProvider("xn--80a1acny.xn--p1ai", table), &table[0]);
}

TEST(ProviderTableTest, ReaderSkipsCommentsAndEmptyLinesAndTakesCrLf) {
    const auto table = ReadProviderTable(
        "# comment\n\nA\ta.test  b.test\tsmtp.a.test\t465\tSSL/TLS\thttps://p\thttps://s\r\n");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], (Provider{"A",
                                  {"a.test", "b.test"},
                                  {"smtp.a.test", 465, ImplicitTls},
                                  "https://p",
                                  "https://s"}));
}

TEST(ProviderTableTest, MalformedRowsAreRefusedWithTheirLine) {
    for (std::string_view row : {
             "A\ta.test\tsmtp.a.test\t465\tSSL/TLS\thttps://p",              // six columns
             "A\ta.test\tsmtp.a.test\t465x\tSSL/TLS\thttps://p\thttps://s",  // port
             "A\ta.test\tsmtp.a.test\t0\tSSL/TLS\thttps://p\thttps://s",
             "A\ta.test\tsmtp.a.test\t65536\tSSL/TLS\thttps://p\thttps://s",
             "A\ta.test\tsmtp.a.test\t465\tTLS\thttps://p\thttps://s",  // security
             "A\t \tsmtp.a.test\t465\tSSL/TLS\thttps://p\thttps://s",   // no domain
             "A\ta.test\t\t465\tSSL/TLS\thttps://p\thttps://s",         // no host
         }) {
        try {
            ReadProviderTable("# first\n" + std::string(row));
            ADD_FAILURE() << row;
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("provider table, line 2: "))
                << error.what();
        }
    }
}

TEST(ProviderTableTest, SizeLimitColumnIsOptionalAndInMegabytes) {
    const auto table = ReadProviderTable(
        "A\ta.test\tsmtp.a.test\t465\tSSL/TLS\thttps://p\thttps://s\t25\n"
        "B\tb.test\tsmtp.b.test\t465\tSSL/TLS\thttps://p\thttps://s\t\n"
        "C\tc.test\tsmtp.c.test\t465\tSSL/TLS\thttps://p\thttps://s\n");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].SizeLimit, std::optional<uint64_t>(25u << 20));
    EXPECT_EQ(table[1].SizeLimit, std::nullopt);
    EXPECT_EQ(table[2].SizeLimit, std::nullopt);
    for (std::string_view limit : {"0", "25MB", "-1", "2.5", "99999999999"}) {
        EXPECT_THROW(
            ReadProviderTable("A\ta.test\tsmtp.a.test\t465\tSSL/TLS\thttps://p\thttps://s\t" +
                              std::string(limit)),
            std::invalid_argument)
            << limit;
    }
    EXPECT_EQ(FindProvider("gmail.com")->SizeLimit, std::optional<uint64_t>(25u << 20));
    EXPECT_EQ(FindProvider("yandex.ru")->SizeLimit, std::optional<uint64_t>(30u << 20));
}

TEST(ProviderTableTest, AppPasswordHintNamesTheProviderAndItsPage) {
    const Provider* yandex = FindProvider("yandex.ru");
    ASSERT_NE(yandex, nullptr);
    EXPECT_EQ(AppPasswordHint(*yandex),
              "Яндекс не пускает почтовые программы с обычным паролем от ящика: нужен пароль "
              "приложения. Создайте его в настройках почты (" +
                  yandex->AppPasswordPage + ") и впишите в поле пароля.");
}

TEST(ProviderTableTest, AddressDomainIsWhatFollowsTheLastAt) {
    EXPECT_EQ(AddressDomain("ivan@yandex.ru"), "yandex.ru");
    EXPECT_EQ(AddressDomain("a@b@пример.рф"), "пример.рф");
    EXPECT_EQ(AddressDomain("ivan@"), "");
    EXPECT_EQ(AddressDomain("ivan"), "");
}

}  // namespace
}  // namespace quillpost
