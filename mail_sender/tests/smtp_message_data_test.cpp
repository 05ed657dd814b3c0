// The message data after DATA: large messages going out piece by piece, composing aside, the
// progress of the data, and the order in which the end of data and the server's reply to it come.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "socket_service/message_loop.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::Address;
using testing::kOneRecipientAccepted;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::Settled;
using testing::SmtpEventLog;

// Several socket buffers long, so the message goes out over many write notifications; each
// later piece, and the end-of-data line last, must wait until the one before is out.
TEST(SmtpTest, LargeMessageGoesOutWholeBeforeTheEndOfData) {
    const std::string attachment = ::testing::TempDir() + "smtp_test_large_attachment.bin";
    {
        std::mt19937 random(7);
        std::string bytes(6 << 20, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        std::ofstream(attachment, std::ios::binary) << bytes;
    }
    ScriptedSmtpServer server(kOneRecipientAccepted);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    smtp.MailBody = "first\r\n.dotted\r\nlast";
    smtp.Attachments = {attachment};
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const std::string expected = testing::OnTheWire(smtp.MessageText());
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }, 60));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.Lines().back(), "sent");
    EXPECT_TRUE(testing::WithoutDateLine(server.Message()) == testing::WithoutDateLine(expected))
        << "received " << server.Message().size() << " bytes of " << expected.size();
    EXPECT_TRUE(smtp.MessageText().empty()) << "the message is moved out, not copied";
    std::remove(attachment.c_str());
}

// A send to only@mail.test with an attachment large enough to be composed on a thread of its own.
class SmtpLargeAttachmentTest : public ::testing::Test {
  protected:
    SmtpLargeAttachmentTest() {
        std::mt19937 random(11);
        std::string bytes(9 << 20, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        attachment_ = folder_.Write("composed_aside.bin", bytes);
        Address(smtp_, server_.Port());
        smtp_.MailTo = "only@mail.test";
        smtp_.Attachments = {attachment_};
    }
    ~SmtpLargeAttachmentTest() override { platform::DestroyWindow(window_); }

    // Runs handler from the loop as soon as the loop handles its messages.
    void PostToLoop(std::function<void()> handler) {
        window_ = platform::CreateHiddenWindow("STATIC", "test");
        const platform::MessageId id = platform::RegisterWindowMessage("smtp_test.Posted");
        platform::SetWindowProc(window_,
                                [id, handler](platform::WindowHandle, platform::MessageId message,
                                              platform::WParam, platform::LParam) {
                                    if (message == id) {
                                        handler();
                                    }
                                    return intptr_t{0};
                                });
        platform::PostMessage(window_, id, 0, 0);
    }

    // Runs the loop until the dialogue has ended; whether the server saw what it expected.
    void Finish() {
        EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp_, server_); }, 60));
        EXPECT_TRUE(server_.Matched()) << server_.Transcript();
        EXPECT_EQ(log_.WithoutProgress().back(), "sent");
    }

    testing::TemporaryFolder folder_;
    std::string attachment_;
    ScriptedSmtpServer server_{kOneRecipientAccepted};
    SMTP smtp_;
    SmtpEventLog log_{smtp_};
    platform::WindowHandle window_ = 0;
};

TEST_F(SmtpLargeAttachmentTest, TheLoopRunsWhileTheMessageIsComposed) {
    std::optional<int32_t> stateWhenHandled;
    PostToLoop([&] { stateWhenHandled = smtp_.Winsock1().State(); });
    smtp_.Send();
    EXPECT_EQ(stateWhenHandled, sckClosed) << "handled before the connection was started";
    Finish();
    ASSERT_EQ(smtp_.PrepareMessage(), std::nullopt);
    EXPECT_TRUE(testing::WithoutDateLine(server_.Message()) ==
                testing::WithoutDateLine(testing::OnTheWire(smtp_.MessageText())));
}

// As the compose window does it: Reset, new properties, Send. The newer message is the one sent,
// over the one connection the first Send opens.
TEST_F(SmtpLargeAttachmentTest, SendWhileComposingRebuildsTheMessageAndConnectsNothing) {
    std::optional<int32_t> stateAfterSecondSend;
    PostToLoop([&] {
        smtp_.Reset();
        Address(smtp_, server_.Port());
        smtp_.MailTo = "only@mail.test";
        smtp_.MailBody = "the newer message";
        smtp_.Send();
        stateAfterSecondSend = smtp_.Winsock1().State();
    });
    smtp_.Send();
    EXPECT_EQ(stateAfterSecondSend, sckClosed);
    Finish();
    EXPECT_NE(server_.Message().find("the newer message"), std::string::npos);
    EXPECT_EQ(server_.Message().find("composed_aside.bin"), std::string::npos);
}

TEST(SmtpTest, MessageProgressCountsTheDataUpToItsEnd) {
    const testing::TemporaryFolder folder;
    ScriptedSmtpServer server(kOneRecipientAccepted);
    SMTP smtp;
    Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    smtp.Attachments = {folder.Write("large.bin", std::string(4 << 20, 'x'))};
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const auto onTheWire = static_cast<int64_t>(testing::OnTheWire(smtp.MessageText()).size());
    std::vector<std::pair<int64_t, int64_t>> progress;
    smtp.Events.MessageProgress = [&](int64_t sent, int64_t total) {
        progress.emplace_back(sent, total);
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    ASSERT_GT(progress.size(), 1u);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_LT(progress[i - 1].first, progress[i].first);
        EXPECT_EQ(progress[i].second, onTheWire);
    }
    EXPECT_EQ(progress.back().first, onTheWire);
}

// The control raises SendComplete for the end of data from a notification it posts itself once the
// socket has taken the last bytes; on Windows the server's reply can be dispatched before it. The
// host here holds that SendComplete back until the reply has been handled: the reply still comes
// after the whole message, so it is the reply to the data.
TEST(SmtpTest, ReplyBeforeTheLastSendCompleteAnswersTheData) {
    ScriptedSmtpServer server(kOneRecipientAccepted);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    bool allTaken = false;
    smtp.Events.MessageProgress = [&](int64_t sent, int64_t total) { allTaken = sent == total; };
    WinsockEvents& events = smtp.Winsock1().Events;
    const std::function<void()> complete = events.SendComplete;
    enum class Held { Not, Now, Released } held = Held::Not;
    events.SendComplete = [&] {
        if (allTaken && held == Held::Not) {
            held = Held::Now;
            return;
        }
        complete();
    };
    events.DataArrival = [&, arrival = events.DataArrival](int32_t bytesTotal) {
        arrival(bytesTotal);
        if (held == Held::Now) {
            held = Held::Released;
            complete();
        }
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(held, Held::Released) << "the reply came before the last SendComplete";
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "sent") << ::testing::PrintToString(log.Lines());
}

}  // namespace
}  // namespace quillpost
