#include "message/wire_addresses.h"

#include <gtest/gtest.h>

namespace quillpost {
namespace {

TEST(WireAddressesTest, DomainsGoOutAsALabelsAndAsciiStaysAsTyped) {
    const WireAddresses addresses =
        ToWireAddresses("Ivan@Пример.РФ", {"a@example.COM", "info@почта.рф"});
    EXPECT_EQ(addresses.Sender, (WireAddress{"Ivan@Пример.РФ", "Ivan@xn--e1afmkfd.xn--p1ai"}));
    EXPECT_EQ(addresses.Recipients,
              (std::deque<WireAddress>{{"a@example.COM", "a@example.COM"},
                                       {"info@почта.рф", "info@xn--80a1acny.xn--p1ai"}}));
    EXPECT_EQ(addresses.Utf8Address, std::nullopt);
}

// The root's empty label has no place in a path; IDNA would keep it.
TEST(WireAddressesTest, TrailingDotOfADomainIsDropped) {
    const WireAddresses addresses = ToWireAddresses("a@example.org.", {"ivan@пример.рф.", "b@."});
    EXPECT_EQ(addresses.Sender.Wire, "a@example.org");
    EXPECT_EQ(addresses.Recipients[0].Wire, "ivan@xn--e1afmkfd.xn--p1ai");
    EXPECT_EQ(addresses.Recipients[0].Typed, "ivan@пример.рф.");
    EXPECT_EQ(addresses.Recipients[1].Wire, "b@.");
}

TEST(WireAddressesTest, TheFirstLocalPartBeyondAsciiNeedsSmtpUtf8) {
    EXPECT_EQ(ToWireAddresses("иван@почта.рф", {"пётр@b.c"}).Utf8Address, "иван@почта.рф");
    EXPECT_EQ(ToWireAddresses("a@b.c", {"a@b.c", "пётр@пример.рф", "анна@b.c"}).Utf8Address,
              "пётр@пример.рф");
    EXPECT_EQ(ToWireAddresses("a@b.c", {""}).Utf8Address, std::nullopt);
}

TEST(WireAddressesTest, RefusedDomainIsNamed) {
    const struct {
        std::string sender;
        std::deque<std::string> recipients;
        std::string named;
    } cases[] = {
        {"a@☃.net", {"b@c.d"}, "a@☃.net"},
        {"a@b.c", {"b@c.d", "x@-пример.рф", "y@☃.net"}, "x@-пример.рф"},
    };
    for (const auto& c : cases) {
        try {
            ToWireAddresses(c.sender, c.recipients);
            ADD_FAILURE() << c.named;
        } catch (const AddressError& error) {
            EXPECT_EQ(error.what(), "Не удалось отправить письмо: в адресе «" + c.named +
                                        "» недопустимое имя домена.");
        }
    }
}

}  // namespace
}  // namespace quillpost
