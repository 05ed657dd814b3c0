// An SMTP session through the real component and socket control, against a server on 127.0.0.1
// that sends the input's bytes split where the input says (fuzzed_smtp_server.h). The input starts
// with the message's fields, one "key: value" line each (keys from, to, name, subject, body,
// login, password; "\r", "\n", "\0", "\xHH" and "\\" escapes), then an empty line, then the
// server's script. Every send must end exactly once, Sent only after the end of data went out and
// a reply came after it, and whatever the server sends, the client's side of the wire must be
// commands of one line each, made of the fields alone, and a dot-stuffed message.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/ansi_text.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzzed_smtp_server.h"
#include "fuzz/input_fields.h"
#include "mail_sender/recipient_list.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"
#include "mail_sender/smtp_dialogue.h"
#include "message/message_composer.h"
#include "message/wire_addresses.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"

using namespace quillpost;
using fuzz::Require;

namespace {

constexpr std::size_t kMaxLine = 998;  // RFC 5321 section 4.5.3.1.6, without CR LF

// The message's fields; a field given twice keeps its last value.
struct Fields {
    std::string from = "me@example.org";
    std::string to = "you@example.org";
    std::string name = "Me";
    std::string subject = "Subject";
    std::string body = "Body";
    std::string login;
    std::string password;

    // Reads the field lines at the start of the input and returns the script after them.
    std::string_view Read(std::string_view input) {
        std::vector<std::string> values[7];
        std::string* fields[7] = {&from, &to, &name, &subject, &body, &login, &password};
        const std::string_view script = fuzz::ReadFields(input, {{"from: ", &values[0]},
                                                                 {"to: ", &values[1]},
                                                                 {"name: ", &values[2]},
                                                                 {"subject: ", &values[3]},
                                                                 {"body: ", &values[4]},
                                                                 {"login: ", &values[5]},
                                                                 {"password: ", &values[6]}});
        for (int i = 0; i < 7; ++i) {
            if (!values[i].empty()) {
                *fields[i] = values[i].back();
            }
        }
        return script;
    }
};

// The client's side of the wire, line by line: every command one of those the fields make, in
// an order the dialogue can give, and the message dot-stuffed and ended by a "." line.
class WireCheck {
  public:
    WireCheck(const Fields& fields)
        : login_(EncodeTextBase64(fields.login)), password_(EncodeTextBase64(fields.password)) {
        // The envelope goes out with its domains as A-labels, in UTF-8 when an address needs
        // SMTPUTF8, else through the code page; a domain that IDNA refuses sends nothing.
        const std::variant<RecipientList, std::string> listed =
            ListRecipients(fields.from, {.To = fields.to, .Cc = {}, .Bcc = {}});
        if (std::holds_alternative<std::string>(listed)) {
            return;
        }
        const WireAddresses& addresses = std::get<RecipientList>(listed).Envelope;
        const bool utf8 = addresses.Utf8Address.has_value();
        const auto onWire = [utf8](const std::string& command) {
            return Line(utf8 ? command : ToAnsi(command));
        };
        mailFrom_ = onWire(MailFromCommand(addresses.Sender.Wire,
                                           utf8 ? EnvelopeText::Utf8 : EnvelopeText::Ascii));
        for (const std::string& recipient : addresses.WireRecipients()) {
            rcptTo_.push_back(onWire(RcptToCommand(recipient)));
        }
    }

    void Check(std::string_view wire) {
        std::size_t start = 0;
        for (std::size_t end; (end = wire.find("\r\n", start)) != std::string_view::npos;
             start = end + 2) {
            const std::string_view line = wire.substr(start, end - start);
            Require(line.size() <= kMaxLine, "no line on the wire is over 998 bytes");
            Require(line.find_first_of("\r\n") == std::string_view::npos,
                    "every CR and LF on the wire is a line end");
            inData_ ? DataLine(line) : CommandLine(line);
        }
        // Only a message cut short by the end of the connection may stop inside a line.
        Require(start == wire.size() || inData_, "commands end with CR LF");
    }

  private:
    static std::string Line(const std::string& command) {
        return command.substr(0, command.size() - kCrLf.size());
    }

    void CommandLine(std::string_view line) {
        const bool credential = last_ == "AUTH LOGIN" || last_ == login_;
        if (line.starts_with("HELO ") || line.starts_with("EHLO ")) {
            Require(line.find_first_of(" <>", 5) == std::string_view::npos, "the greeting name");
        } else if (credential && (line == login_ || line == password_)) {
        } else if (line == "AUTH LOGIN" || line == "DATA" || line == "QUIT") {
            inData_ = line == "DATA" && dataMayFollow_;
        } else if (line == mailFrom_) {
            dataMayFollow_ = true;
            nextRcptTo_ = 0;  // a transaction names every recipient, a restarted one too
        } else {
            Require(nextRcptTo_ < rcptTo_.size() && line == rcptTo_[nextRcptTo_],
                    "commands hold the fields and nothing from the server");
            ++nextRcptTo_;
        }
        last_ = line;
    }

    // The message is sent only after a 354, which the wire does not show; a command after DATA
    // is also taken as data until the end of data, so it shows as a line that is no command.
    void DataLine(std::string_view line) {
        if (line == ".") {
            inData_ = false;
            dataMayFollow_ = false;
            return;
        }
        Require(!line.starts_with(".") || line.starts_with(".."), "the message is dot-stuffed");
    }

    std::string mailFrom_;
    std::string login_;
    std::string password_;
    std::vector<std::string> rcptTo_;
    std::size_t nextRcptTo_ = 0;
    std::string last_;
    bool inData_ = false;
    bool dataMayFollow_ = false;
};

bool EndOfDataSent(const std::string& wire) {
    const std::size_t data = wire.find("\r\nDATA\r\n");
    return data != std::string::npos && wire.find("\r\n.\r\n", data + 6) != std::string::npos;
}

struct Session {
    fuzz::FuzzedSmtpServer server;
    // The server always ends the session, so Send's 50 greeting passes need not take 5 s.
    SMTP smtp{std::chrono::milliseconds(1)};
    int sent = 0;
    int failed = 0;
    bool inArrival = false;
    bool endOfDataOut = false;

    Session() {
        // The server learns what the client took and sent; what the client had sent when a
        // reply arrived is what a Sent may rest on.
        WinsockEvents& events = smtp.Winsock1().Events;
        events.DataArrival = [this, component = events.DataArrival](int32_t bytesTotal) {
            server.ClientTook(static_cast<std::size_t>(bytesTotal));
            server.ReadClient();
            inArrival = true;
            endOfDataOut = EndOfDataSent(server.Received());
            component(bytesTotal);
            inArrival = false;
        };
        events.SendProgress = [this, component = events.SendProgress](int32_t sent,
                                                                      int32_t remaining) {
            server.ClientSent(static_cast<std::size_t>(sent));
            component(sent, remaining);
        };
        smtp.Events.Sent = [this] {
            ++sent;
            Require(inArrival && endOfDataOut,
                    "Sent only when the end of data went out and a reply came after it");
            Require(!smtp.Busy, "Busy is false at Sent");
        };
        smtp.Events.ErrorSend = [this](const std::string& text) {
            ++failed;
            Require(!text.empty(), "an error says what happened");
            Require(!smtp.Busy, "Busy is false at ErrorSend");
        };
    }

    bool Ended() {
        // A reset or a failed connection leaves the error state, from which Send starts afresh.
        const int32_t state = smtp.Winsock1().State();
        return sent + failed > 0 && (state == sckClosed || state == sckError) &&
               (!server.Connected() || server.Over());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Session& session = *new Session;  // never destroyed: the socket service may go first
    Fields fields;
    const std::string_view script =
        fields.Read(std::string_view(reinterpret_cast<const char*>(data), size));

    SMTP& smtp = session.smtp;
    smtp.Reset();
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = session.server.Port();
    smtp.MailFrom = fields.from;
    smtp.MailTo = fields.to;
    smtp.MailFromName = fields.name;
    smtp.MailSubject = fields.subject;
    smtp.MailBody = fields.body;
    smtp.AuthLogin = fields.login;
    smtp.AuthPassword = fields.password;
    session.sent = 0;
    session.failed = 0;
    session.server.Play(script, smtp.Winsock1());

    platform::SetHostEvents(&session.server);
    smtp.Send();
    const bool ended = platform::RunUntil([] { return session.Ended(); }, std::chrono::seconds(8));
    platform::SetHostEvents(nullptr);
    Require(ended, "the send ends and its connection with it");
    Require(session.sent + session.failed == 1, "a send ends exactly once");
    if (session.server.Connected()) {
        Require(smtp.StatusText() == StepText(Step::Closed),
                "every end sets \"Соединение закрыто\"");
    }
    session.server.ReadClient();
    WireCheck(fields).Check(session.server.Received());
    return 0;
}
