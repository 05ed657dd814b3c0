#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/tests/sender_command.h"
#include "common/security.h"
#include "settings/settings_store.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"
#include "test_support/test_certificates.h"

namespace quillpost::testing {
namespace {

// The home whose settings store the tests write and the command reads. The store's location is
// fixed for the life of a process once it is first used, so every test of this process shares
// one home and writes all six settings itself.
struct StoreHomeFolder {
    // The variables are set in the test process itself because WriteSetting runs there; the final
    // 1 replaces inherited values. Folder is already constructed when this body runs.
    StoreHomeFolder() {
        for (const auto& [name, value] : HomeEnvironment(Folder.Path())) {
            std::filesystem::create_directories(value);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    TemporaryFolder Folder;
};

const TemporaryFolder& StoreHome() {
    static const StoreHomeFolder home;
    return home.Folder;
}

struct StoredSettings {
    std::string FromName = "Склад";
    std::string MailServer = "127.0.0.1";
    std::string MailServerPort = "25";
    std::string FromMail = "store@example.org";
    std::string AuthLogin = "storeuser";
    std::string AuthPassword = "st0red";
    std::string Security = std::string(SettingText(quillpost::Security::None));
    std::string TrustedCertificate;
};

// StoreHome must come before the first WriteSetting, or the store's location would be fixed from
// the inherited environment. Defaults are written too, so these keys keep nothing from an earlier
// test.
void Store(const StoredSettings& settings) {
    StoreHome();
    WriteSetting("FromName", settings.FromName);
    WriteSetting("MailServer", settings.MailServer);
    WriteSetting("MailServerPort", settings.MailServerPort);
    WriteSetting("FromMail", settings.FromMail);
    WriteSetting("AuthLogin", settings.AuthLogin);
    WriteSetting("AuthPassword", settings.AuthPassword);
    WriteSetting("Security", settings.Security);
    WriteSetting("TrustedCertificate", settings.TrustedCertificate);
}

// Returns the From header without its line break, or an empty string. The search includes the
// preceding break, so a From on the very first line is not found. With no break after it, the
// length exceeds what is left and substr runs to the end.
std::string FromLine(const std::string& message) {
    const auto start = message.find("\r\nFrom: ");
    return start == std::string::npos
               ? ""
               : message.substr(start + 2, message.find("\r\n", start + 2) - start - 2);
}

TEST(SettingsTest, StoredSettingsFillTheSend) {
    const CaptureSmtpServer server;
    // The window's reading of the port: the number at the start, rounded.
    Store({.MailServerPort = std::to_string(server.Port()) + ".4 and letters"});

    const auto sent = RunSender({"--to", "a@example.org"}, StoreHome().Path());

    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Login, "storeuser");
    EXPECT_EQ(messages[0].Password, "st0red");
    EXPECT_EQ(messages[0].From, "store@example.org");
    EXPECT_EQ(messages[0].To, std::vector<std::string>{"a@example.org"});
    // "Склад" is D1 EA EB E0 E4 in windows-1251, and those five bytes give 0err4OQ= in Base64.
    EXPECT_EQ(FromLine(messages[0].Data),
              "From: =?windows-1251?B?0err4OQ=?= <store@example.org > ");
    EXPECT_EQ(sent.Err.find("st0red"), std::string::npos);
}

TEST(SettingsTest, OptionsOverrideTheStore) {
    Store({});
    const auto printed = RunSender({"--print-message", "--to", "a@example.org", "--from-name",
                                    "Quillpost", "--from", "option@example.org"},
                                   StoreHome().Path());
    ASSERT_EQ(printed.ExitCode, 0) << printed.Err;
    EXPECT_EQ(FromLine(printed.Out),
              "From: =?windows-1251?B?UXVpbGxwb3N0?= <option@example.org > ");
}

TEST(SettingsTest, NoSettingsIgnoresTheStore) {
    Store({});
    const auto printed = RunSender({"--print-message", "--no-settings", "--to", "a@example.org"},
                                   StoreHome().Path());
    ASSERT_EQ(printed.ExitCode, 0) << printed.Err;
    EXPECT_EQ(FromLine(printed.Out),
              "From: =?windows-1251?B?UXVpbGxwb3N0?= <quillpost@localhost > ");
}

TEST(SettingsTest, WithoutAStoreTheBuiltInTextsApply) {
    const TemporaryFolder emptyHome;
    const auto printed = RunSender({"--print-message", "--to", "a@example.org"}, emptyHome.Path());
    ASSERT_EQ(printed.ExitCode, 0) << printed.Err;
    EXPECT_EQ(FromLine(printed.Out),
              "From: =?windows-1251?B?UXVpbGxwb3N0?= <quillpost@localhost > ");
    EXPECT_FALSE(std::filesystem::exists(emptyHome.Path() / "config"));
}

TEST(SettingsTest, StoredSecurityAndTrustedCertificateFillTheSend) {
    CaptureSmtpServer::TlsOptions tls;
    tls.Start = CaptureSmtpServer::TlsStart::Implicit;
    tls.Certificate = TestCertificates::Get().SelfSigned();
    const CaptureSmtpServer server(tls);
    Store({.MailServerPort = std::to_string(server.Port()),
           .Security = std::string(SettingText(Security::ImplicitTls)),
           .TrustedCertificate = TestCertificates::Fingerprint(tls.Certificate.Certificate)});

    const auto sent = RunSender({"--to", "a@example.org"}, StoreHome().Path());

    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Encrypted);
    EXPECT_EQ(messages[0].Password, "st0red");
}

// A stored value that cannot be used is refused with the compose window's text.
TEST(SettingsTest, StoredSecurityOutOfRangeIsReported) {
    Store({.Security = "7"});
    const auto sent = RunSender({"--to", "a@example.org"}, StoreHome().Path());
    EXPECT_EQ(sent.ExitCode, 1);
    EXPECT_EQ(sent.Err, "quillpost-send: Недопустимое значение шифрования: 7\n");
}

TEST(SettingsTest, StoredPortBeyond32BitsIsReported) {
    Store({.MailServerPort = "99999999999"});
    const auto sent = RunSender({"--to", "a@example.org"}, StoreHome().Path());
    EXPECT_EQ(sent.ExitCode, 1);
    EXPECT_EQ(sent.Err,
              "quillpost-send: Недопустимый SMTP-порт: «99999999999». Укажите число от 1 до "
              "65535.\n");
}

// A port that fits 32 bits but no server: refused before anything connects, as the window does,
// rather than left to the connection to fail.
TEST(SettingsTest, StoredPortAbove65535IsRefusedWithTheWindowsText) {
    Store({.MailServerPort = "70000"});
    const auto sent = RunSender({"--to", "a@example.org"}, StoreHome().Path());
    EXPECT_EQ(sent.ExitCode, 1);
    EXPECT_EQ(sent.Out, "");
    EXPECT_EQ(sent.Err,
              "quillpost-send: Недопустимый SMTP-порт: «70000». Укажите число от 1 до 65535.\n");
}

// The stored "Timeout" shortens the time limits; --timeout overrides it.
TEST(SettingsTest, StoredTimeoutAndTheOptionLimitTheWait) {
    Store({});
    WriteSetting("Timeout", "1");
    // The server greets, takes the HELO and then stays silent, so the command runs into its time
    // limit in the first step.
    const char* const script = "S: 220 ready\nC: HELO *\n";
    for (const auto& [option, limit] :
         {std::pair<std::vector<std::string>, std::string>{{}, "1"}, {{"--timeout", "2"}, "2"}}) {
        ScriptedSmtpServer server(script);
        std::vector<std::string> options = {
            "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
            "--login",  "",          "--to",   "a@example.org"};
        options.insert(options.end(), option.begin(), option.end());
        const auto sent = RunSender(options, StoreHome().Path());
        EXPECT_EQ(sent.ExitCode, 1);
        EXPECT_NE(
            sent.Err.find("Сервер не ответил за " + limit + " с на шаге «[1/9] Идентификация»."),
            std::string::npos)
            << sent.Err;
    }
    // Store does not write Timeout, so it is emptied here for later tests. The checks in the loop
    // are EXPECT because a failed ASSERT would return and skip this line.
    WriteSetting("Timeout", "");
}

}  // namespace
}  // namespace quillpost::testing
