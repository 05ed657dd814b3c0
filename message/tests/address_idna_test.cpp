#include "message/address_idna.h"

#include <gtest/gtest.h>
#include <idn2.h>

#include <optional>
#include <string>

namespace quillpost {
namespace {

// libidn2's look-up entry point, a second way to the same A-labels.
std::string LibraryAnswer(const std::string& domain) {
    char* converted = nullptr;
    EXPECT_EQ(idn2_lookup_u8(reinterpret_cast<const uint8_t*>(domain.c_str()),
                             reinterpret_cast<uint8_t**>(&converted), IDN2_NONTRANSITIONAL),
              IDN2_OK)
        << domain;
    std::string answer = converted != nullptr ? converted : "";
    idn2_free(converted);
    return answer;
}

TEST(AddressIdnaTest, DomainsBecomeALabels) {
    const struct {
        std::string address;
        std::string sent;
    } cases[] = {
        {"info@пример.рф", "info@xn--e1afmkfd.xn--p1ai"},
        {"info@ПРИМЕР.РФ", "info@xn--e1afmkfd.xn--p1ai"},                // mapped to lower case
        {"info@ПрИмЕр.рф", "info@xn--e1afmkfd.xn--p1ai"},                // mixed case
        {"info@пример．рф", "info@xn--e1afmkfd.xn--p1ai"},               // full-width full stop
        {"info@ｍａｉｌ.пример.рф", "info@mail.xn--e1afmkfd.xn--p1ai"},  // full-width letters
        {"ivan@почта.рф", "ivan@xn--80a1acny.xn--p1ai"},
        {"иван@почта.рф", "иван@xn--80a1acny.xn--p1ai"},  // the local part is left alone
        {"a@b@bücher.de", "a@b@xn--bcher-kva.de"},        // the last at sign starts the domain
        {"shop@faß.de", "shop@xn--fa-hia.de"},            // non-transitional: ß stays ß
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithAsciiDomain(c.address), c.sent) << c.address;
        const std::string domain = c.address.substr(c.address.rfind('@') + 1);
        EXPECT_EQ(c.sent.substr(c.sent.rfind('@') + 1), LibraryAnswer(domain)) << c.address;
    }
}

TEST(AddressIdnaTest, AsciiAddressesStayByteForByte) {
    for (const std::string address : {"Quillpost@Example.COM", "a@b..c", "x@under_score.test", "",
                                      "no-at-sign", "иван", "a@xn--e1afmkfd.xn--p1ai", "a@"}) {
        EXPECT_EQ(WithAsciiDomain(address), address) << address;
    }
}

TEST(AddressIdnaTest, DomainsThatIdnaRefusesGiveNothing) {
    for (const std::string address : {"a@☃.net", "a@-пример.рф", "a@пр--имер.рф", "a@xn--abc.рф",
                                      "a@при\xe2\x80\x8dмер.рф", "a@\xd0"}) {
        EXPECT_EQ(WithAsciiDomain(address), std::nullopt) << address;
    }
}

// A domain is read by the same decoder as every other text: a surrogate, a lead byte beyond
// U+10FFFF or an overlong "." is no character of a name.
TEST(AddressIdnaTest, DomainsOfMalformedUtf8GiveNothing) {
    for (const std::string address : {"a@\xed\xa0\x80.\xd1\x80\xd1\x84", "a@\xf5\x80\x80\x80.рф",
                                      "a@пример\xc0\xae\xd1\x80\xd1\x84", "a@пример.\xd1"}) {
        EXPECT_EQ(WithAsciiDomain(address), std::nullopt) << address;
    }
}

// A server's name goes through the same conversion as an address's domain, whole.
TEST(AddressIdnaTest, ServerNamesBecomeALabelsOrNothing) {
    const struct {
        std::string name;
        std::optional<std::string> ascii;
    } cases[] = {
        {"Почта.рф", "xn--80a1acny.xn--p1ai"},
        {"smtp.почта.quillpost.test", "smtp.xn--80a1acny.quillpost.test"},
        {"smtp．пример．рф", "smtp.xn--e1afmkfd.xn--p1ai"},  // full-width full stops
        {"Mail.Example.COM", "Mail.Example.COM"},            // ASCII stays byte for byte
        {"127.0.0.1", "127.0.0.1"},
        {"", ""},
        {"☃.net", std::nullopt},
        {"-почта.рф", std::nullopt},
        {"\xcf\xee\xf7\xf2\xe0.\xf0\xf4", std::nullopt},  // "Почта.рф" in windows-1251
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiHostName(c.name), c.ascii) << c.name;
    }
}

}  // namespace
}  // namespace quillpost
