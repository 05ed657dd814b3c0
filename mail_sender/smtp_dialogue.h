#pragma once

#include <cstdint>
#include <string_view>

#include "common/security.h"

// The reply-driven SMTP dialogue: its steps, and what each complete server reply leads to in a
// step, in each encryption mode.
namespace quillpost {

// The steps of the dialogue; each names the last thing sent. The session half gets a session
// ready (greeting, identification, STARTTLS and the second EHLO, authentication); the
// transaction half sends one message over it (MAIL FROM to the reply to the end of data).
enum class Step {
    None,  // no dialogue has run yet
    // The session half.
    Securing,             // the TLS handshake: at connect (SSL/TLS) or after the 220 to STARTTLS
    Identifying,          // HELO or EHLO
    RequestingTls,        // STARTTLS
    Authenticating,       // AUTH LOGIN
    AuthenticatingPlain,  // AUTH PLAIN with its initial response
    SendingLogin,         // the Base64 login line
    SendingPassword,      // the Base64 password line
    // The transaction half.
    SettingSender,     // MAIL FROM, or an RCPT TO after which recipients remain
    SettingRecipient,  // the RCPT TO for the last recipient
    StartingData,      // DATA
    SendingMessage,    // the message and the end of data
    Quitting,          // QUIT
    Closed,            // nothing: the connection is closed
};

// The progress text the host is shown for a step; empty for None.
std::string_view StepText(Step step);

enum class DialogueAction {
    Identify,      // HELO, or EHLO when encrypting, authenticating or an address needs SMTPUTF8
    RequestTls,    // STARTTLS
    StartTls,      // the handshake, after the 220 to STARTTLS
    Authenticate,  // AUTH LOGIN
    AuthenticatePlain,  // AUTH PLAIN
    SendLogin,          // the Base64 login line
    SendPassword,       // the Base64 password line
    SetSender,          // MAIL FROM: the transaction begins
    SetRecipient,       // RCPT TO for the next recipient (gone already when pipelined)
    StartData,          // DATA (gone already when pipelined)
    SendMessage,        // the message, then the end of data
    Quit,               // QUIT, close, Sent
    Probed,             // QUIT, close, Sent: a probe's session is ready, and nothing goes out
    Fail,               // QUIT when speaking EHLO, ErrorSend with the reply, close
    RefuseAddress,      // QUIT, then ErrorSend: the server cannot take an address in UTF-8
    StartTlsMissing,    // ErrorSend: STARTTLS was chosen and the server does not offer it
    StartTlsRefused,    // ErrorSend: a reply below 400 to STARTTLS but 220
    NoPasswordLogin,    // ErrorSend: the server offers neither AUTH PLAIN nor AUTH LOGIN
    Close,  // ErrorSend naming the step, with the reply: it answers no command the client sent
};

// What the judgement of a reply depends on beside its code, the step and the mode.
enum class Facts : uint8_t {
    None = 0,
    Credentials = 1 << 0,      // a login and a password are given
    InClear = 1 << 1,          // the connection is not encrypted (yet)
    StartTlsOffered = 1 << 2,  // by the reply to EHLO (RFC 3207)
    PlainOffered = 1 << 3,     // AUTH PLAIN, by the reply to EHLO (RFC 4954, RFC 4616)
    LoginOffered = 1 << 4,     // AUTH LOGIN, by the reply to EHLO
    Utf8Refused = 1 << 5,  // an address needs SMTPUTF8 (RFC 6531), which the reply to EHLO lacks
    Probing = 1 << 6,      // the server is probed, not sent to
};

constexpr Facts operator|(Facts a, Facts b) {
    return static_cast<Facts>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr Facts operator&(Facts a, Facts b) {
    return static_cast<Facts>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}

// What to do with a complete reply of the given code in the given step of the dialogue in that
// mode. A code of 400 or more always fails; a code below 400 that no row names for the step
// closes.
DialogueAction NextAction(double replyCode, Step step, Security mode, Facts facts = Facts::None);

}  // namespace quillpost
