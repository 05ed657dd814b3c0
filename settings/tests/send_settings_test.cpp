#include "settings/send_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "mail_sender/smtp.h"

namespace quillpost {
namespace {

using Stored = std::map<std::string, std::string>;

// What the component holds after a fill, as one comparable value.
struct Filled {
    std::string FromName;
    std::string Server;
    int32_t Port = 0;
    std::string From;
    std::string Login;
    std::string Password;
    quillpost::Security Security = Security::None;
    std::string TrustedCertificate;
    int32_t Timeout = 0;

    bool operator==(const Filled&) const = default;
};

Filled FilledOf(const SMTP& smtp) {
    return {smtp.MailFromName, smtp.MailServer,         smtp.MailServerPort,
            smtp.MailFrom,     smtp.AuthLogin,          smtp.AuthPassword,
            smtp.Security,     smtp.TrustedCertificate, smtp.Timeout};
}

const Filled kBuiltIn{"Quillpost",    "localhost", 25, "quillpost@localhost", "quillpost", "",
                      Security::None, "",          0};

Filled BuiltInWith(const std::function<void(Filled&)>& change) {
    Filled filled = kBuiltIn;
    change(filled);
    return filled;
}

SettingReader ReaderOf(const Stored& stored, std::vector<std::string>* keysRead = nullptr) {
    return [stored, keysRead](const std::string& key) -> std::optional<std::string> {
        if (keysRead != nullptr) {
            keysRead->push_back(key);
        }
        const auto found = stored.find(key);
        return found == stored.end() ? std::nullopt : std::optional(found->second);
    };
}

struct Row {
    const char* Name;
    Stored Values;
    // Either what the component holds afterwards or the text shown instead.
    std::optional<Filled> Expected;
    std::string Refusal;
};

class SendSettingsTest : public ::testing::TestWithParam<Row> {};

TEST_P(SendSettingsTest, StoredTextsAreCheckedAndFillTheComponent) {
    const Row& row = GetParam();
    SMTP smtp;
    smtp.MailServer = "untouched";
    const std::optional<std::string> refusal = FillSendSettings(smtp, ReaderOf(row.Values));
    if (row.Expected) {
        EXPECT_EQ(refusal, std::nullopt);
        EXPECT_EQ(FilledOf(smtp), *row.Expected);
    } else {
        EXPECT_EQ(refusal, row.Refusal);
        EXPECT_EQ(smtp.MailServer, "untouched");
    }
}

const Stored kEveryValue{
    {"FromName", "Склад"},     {"MailServer", "mail.example.org"},
    {"MailServerPort", "587"}, {"FromMail", "a@example.org"},
    {"AuthLogin", "user"},     {"AuthPassword", "s3cret"},
    {"Security", "1"},         {"TrustedCertificate", "ab12"},
    {"Timeout", "30"},
};

Stored EveryValueWith(const std::string& key, const std::string& value) {
    Stored stored = kEveryValue;
    stored[key] = value;
    return stored;
}

Row Refused(const char* name, const std::string& key, const std::string& value,
            const std::string& refusal) {
    return {name, EveryValueWith(key, value), std::nullopt, refusal};
}

Row Port(const char* name, const std::string& text, int32_t port) {
    return {
        name, {{"MailServerPort", text}}, BuiltInWith([port](Filled& f) { f.Port = port; }), ""};
}

Row Timeout(const char* name, const std::string& text, int32_t seconds) {
    return {
        name, {{"Timeout", text}}, BuiltInWith([seconds](Filled& f) { f.Timeout = seconds; }), ""};
}

std::string PortRefusal(const std::string& text) {
    return "Недопустимый SMTP-порт: «" + text + "». Укажите число от 1 до 65535.";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SendSettingsTest,
    ::testing::Values(
        Row{"nothing_stored", {}, kBuiltIn, ""},
        Row{"every_value_stored", kEveryValue,
            Filled{"Склад", "mail.example.org", 587, "a@example.org", "user", "s3cret",
                   Security::StartTls, "ab12", 30},
            ""},
        Row{"implicit_tls",
            {{"Security", "2"}},
            BuiltInWith([](Filled& f) { f.Security = Security::ImplicitTls; }),
            ""},
        Port("port_with_letters", "587 and letters", 587), Port("port_half_to_even", "24.5", 24),
        Port("port_65535", "65535", 65535), Timeout("timeout_letters", "abc", 0),
        Timeout("timeout_negative", "-5", 0), Timeout("timeout_zero", "0", 0),
        Timeout("timeout_beyond_32_bits", "99999999999", 0),
        Timeout("timeout_with_letters", "12s", 12),
        Refused("port_0", "MailServerPort", "0", PortRefusal("0")),
        Refused("port_70000", "MailServerPort", "70000", PortRefusal("70000")),
        Refused("port_letters", "MailServerPort", "abc", PortRefusal("abc")),
        Refused("port_empty", "MailServerPort", "", PortRefusal("")),
        Refused("port_negative", "MailServerPort", "-1", PortRefusal("-1")),
        Refused("port_beyond_32_bits", "MailServerPort", "99999999999", PortRefusal("99999999999")),
        Refused("security_7", "Security", "7", "Недопустимое значение шифрования: 7"),
        Refused("security_empty", "Security", "", "Недопустимое значение шифрования: "),
        Refused("security_word", "Security", "starttls",
                "Недопустимое значение шифрования: starttls")),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SendSettingsOverridesTest, AnOverrideWinsAndItsKeyIsNeverRead) {
    const SendSettingOverrides overrides{.FromName = "Option",
                                         .MailServer = "127.0.0.1",
                                         .MailServerPort = 2525,
                                         .FromMail = "o@example.org",
                                         .AuthLogin = "",
                                         .AuthPassword = "given",
                                         .Security = Security::ImplicitTls,
                                         .TrustedCertificate = "cd34",
                                         .Timeout = 7};
    std::vector<std::string> keysRead;
    // Stored values that would be refused show that the overrides are not checked again.
    const Stored stored{{"MailServerPort", "70000"}, {"Security", "7"}};
    SMTP smtp;
    EXPECT_EQ(FillSendSettings(smtp, ReaderOf(stored, &keysRead), overrides), std::nullopt);
    EXPECT_EQ(FilledOf(smtp), (Filled{"Option", "127.0.0.1", 2525, "o@example.org", "", "given",
                                      Security::ImplicitTls, "cd34", 7}));
    EXPECT_EQ(keysRead, std::vector<std::string>{});
}

// The password is read only once every other value has passed.
TEST(SendSettingsOverridesTest, ARefusedValueLeavesThePasswordUnread) {
    for (const auto& [key, value] : {std::pair{"MailServerPort", "70000"}, {"Security", "7"}}) {
        std::vector<std::string> keysRead;
        SMTP smtp;
        EXPECT_NE(FillSendSettings(smtp, ReaderOf({{key, value}}, &keysRead)), std::nullopt);
        EXPECT_EQ(std::count(keysRead.begin(), keysRead.end(), "AuthPassword"), 0) << key;
        EXPECT_EQ(std::count(keysRead.begin(), keysRead.end(), key), 1) << key;
    }
}

}  // namespace
}  // namespace quillpost
