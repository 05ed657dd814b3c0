#include "cli/send_dialogue.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/terminal_text.h"
#include "socket_control/winsock.h"
#include "socket_service/message_loop.h"

namespace quillpost {
namespace {

constexpr std::string_view kSentText = "OK! Мыло отправлено, проверьте ящик.";

// Long enough for QUIT's reply and the server's close on any live server; a server that never
// closes does not hold the command longer than this.
constexpr std::chrono::seconds kCloseWait{2};

// Status texts and failures carry the server's text, which must not drive the terminal.
void PrintLine(std::string_view text) {
    const std::string shown = TerminalText(text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    if (!shown.ends_with('\n')) {
        std::fputc('\n', stderr);
    }
}

}  // namespace

int RunSendDialogue(SMTP& smtp, Progress progress) {
    enum class Outcome { Pending, Sent, Failed } outcome = Outcome::Pending;
    smtp.Events.StatusChange = [&](const std::string& text) {
        if (progress == Progress::Shown) {
            PrintLine(text);
        }
    };
    // The failure is printed when it comes, so it stands among the progress lines in order.
    smtp.Events.ErrorSend = [&](const std::string& text) {
        PrintLine(text);
        outcome = Outcome::Failed;
    };
    smtp.Events.Sent = [&] { outcome = Outcome::Sent; };

    // Every dialogue ends in Sent or ErrorSend; after ErrorSend the socket is already gone.
    smtp.Send();
    platform::RunUntil([&] { return outcome != Outcome::Pending; });
    if (outcome == Outcome::Failed) {
        return kExitFailure;
    }
    platform::RunUntil([&] { return smtp.Winsock1().SocketHandle() == -1; }, kCloseWait);
    if (progress == Progress::Shown) {
        PrintLine(kSentText);
    }
    return kExitSuccess;
}

}  // namespace quillpost
