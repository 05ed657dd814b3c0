#include "cli/send_dialogue.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/progress_lines.h"
#include "mail_sender/recipient_list.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost {
namespace {

constexpr std::string_view kSentText = "OK! Мыло отправлено, проверьте ящик.";

// The message is delivered at the 250 to it; QUIT only has to leave, which the socket's buffer,
// empty after that reply, allows at once. A socket that takes nothing does not hold the command
// longer than this.
constexpr std::chrono::seconds kQuitWait{2};

// The share of the message sent, on one terminal line that is rewritten in place.
class PercentageLine {
  public:
    void Show(int64_t bytesSent, int64_t bytesTotal) {
        const auto percent = static_cast<int>(bytesSent * 100 / bytesTotal);
        if (percent != shown_) {
            shown_ = percent;
            std::fprintf(stderr, "\r%3d%%", percent);
            open_ = true;
        }
    }
    // Ends the line, so that the next text starts on a line of its own.
    void End() {
        if (open_) {
            std::fputc('\n', stderr);
            open_ = false;
        }
    }

  private:
    int shown_ = -1;
    bool open_ = false;
};

}  // namespace

int RunSendDialogue(SMTP& smtp, Progress progress, UploadPercentage percentage) {
    enum class Outcome { Pending, Sent, Failed } outcome = Outcome::Pending;
    PercentageLine percentageLine;
    ProgressLines lines;
    const auto print = [&](std::string_view text) {
        percentageLine.End();
        ProgressLines::Print(text);
    };
    if (percentage == UploadPercentage::ShownOnATerminal && isatty(STDERR_FILENO)) {
        smtp.Events.MessageProgress = [&](int64_t bytesSent, int64_t bytesTotal) {
            percentageLine.Show(bytesSent, bytesTotal);
        };
    }
    smtp.Events.StatusChange = [&](const std::string& text) {
        if (progress == Progress::Shown) {
            percentageLine.End();
            lines.Show(text, smtp.WaitingForGreeting() && text != smtp.StatusText());
        }
    };
    // The failure is printed when it comes, so it stands among the progress lines in order.
    smtp.Events.ErrorSend = [&](const std::string& text) {
        print(text);
        outcome = Outcome::Failed;
    };
    smtp.Events.Sent = [&] { outcome = Outcome::Sent; };

    // Every dialogue ends in Sent or ErrorSend; after ErrorSend the socket is already gone.
    smtp.Send();
    platform::RunUntil([&] { return outcome != Outcome::Pending; });
    if (outcome == Outcome::Failed) {
        return ExitStatusFor(smtp.Failure());
    }
    // No wait for the reply to QUIT: once the socket has taken it, closing the socket at the exit
    // lets the system send it and the end of the connection.
    // Looked at before the loop runs, which could take the reply in.
    const Winsock& control = smtp.Winsock1();
    const auto quitTaken = [&] { return control.SocketHandle() == -1 || control.AllSent(); };
    if (!quitTaken()) {
        platform::RunUntil(quitTaken, kQuitWait);
    }
    if (progress == Progress::Shown) {
        print(kSentText);
    }
    // The others have the letter, so the send succeeded; those left out are told even when quiet.
    if (!smtp.DroppedRecipients().empty()) {
        print(DroppedRecipientsText(smtp.DroppedRecipients()));
    }
    return kExitSuccess;
}

}  // namespace quillpost
