#include "cli/send_dialogue.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "socket_control/winsock.h"
#include "socket_service/message_loop.h"

namespace quillpost {
namespace {

constexpr std::string_view kClosedStatus = "Соединение закрыто";
constexpr std::string_view kSentText = "OK! Мыло отправлено, проверьте ящик.";

// Long enough for QUIT's reply and the server's close on any live server; a server that never
// closes does not hold the command longer than this.
constexpr std::chrono::seconds kCloseWait{2};

void PrintLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (!text.ends_with('\n')) {
        std::fputc('\n', stderr);
    }
}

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

bool SocketGone(SMTP& smtp) {
    const int32_t state = smtp.Winsock1().State();
    return state == sckClosed || state == sckError;
}

struct DialogueRecord {
    bool Sent = false;
    bool Failed = false;
    bool Closed = false;   // "Соединение закрыто" was set
    std::string LastStep;  // the last other status text
};

}  // namespace

int RunSendDialogue(SMTP& smtp, Progress progress, UploadPercentage percentage) {
    DialogueRecord record;
    PercentageLine percentageLine;
    const auto print = [&](std::string_view text) {
        percentageLine.End();
        PrintLine(text);
    };
    if (percentage == UploadPercentage::ShownOnATerminal && isatty(STDERR_FILENO)) {
        smtp.Events.MessageProgress = [&](int64_t bytesSent, int64_t bytesTotal) {
            percentageLine.Show(bytesSent, bytesTotal);
        };
    }
    smtp.Events.StatusChange = [&](const std::string& text) {
        if (progress == Progress::Shown) {
            print(text);
        }
        if (text == kClosedStatus) {
            record.Closed = true;
        } else {
            record.LastStep = text;
        }
    };
    // The failure is printed when it comes, so it stands among the progress lines in order.
    smtp.Events.ErrorSend = [&](const std::string& text) {
        print(text);
        record.Failed = true;
    };
    smtp.Events.Sent = [&] { record.Sent = true; };

    smtp.Send();
    const auto ended = [&] {
        return record.Sent || record.Failed || record.Closed || SocketGone(smtp);
    };
    if (!ended()) {
        platform::RunUntil(ended);
    }
    if (!SocketGone(smtp)) {
        platform::RunUntil([&] { return SocketGone(smtp); }, kCloseWait);
    }

    if (record.Sent) {
        if (progress == Progress::Shown) {
            print(kSentText);
        }
        return kExitSuccess;
    }
    if (record.Failed) {
        return kExitFailure;
    }
    print(record.Closed
              ? "quillpost-send: the server ended the dialogue at \"" + record.LastStep +
                    "\" with the reply: " + smtp.ReplyText()
              : "quillpost-send: the server closed the connection at \"" + record.LastStep + "\"");
    return kExitFailure;
}

}  // namespace quillpost
