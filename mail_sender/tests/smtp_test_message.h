#pragma once

#include <string>
#include <string_view>

#include "common/typed_value.h"
#include "mail_sender/smtp.h"
#include "test_support/scripted_smtp_server.h"

namespace quillpost::testing {

// A small message from sender@mail.test to first@ and second@mail.test through the server on
// 127.0.0.1 at the port.
void Address(SMTP& smtp, int32_t port);

// A send to the one recipient only@mail.test that the server accepts, closing after QUIT.
inline constexpr const char* kOneRecipientAccepted = R"(
    S: 220 ready
    C: HELO *
    S: 250 hello
    C: MAIL FROM: <sender@mail.test>
    S: 250 ok
    C: RCPT TO:<only@mail.test>
    S: 250 ok
    C: DATA
    S: 354 go ahead
    C: <message>
    S: 250 queued
    C: QUIT
    X:
)";

// The server's conversation is over and the component's control is closed.
bool Settled(SMTP& smtp, const ScriptedSmtpServer& server);

// The text without its "Date: " and "Message-ID: " header lines and with the random digits of
// its boundary masked: what differs between two compositions.
std::string WithoutDateLine(std::string_view message);

// The message as it goes over the wire after DATA: dot-stuffed, then the end-of-data line.
std::string OnTheWire(const Bytes& message);

}  // namespace quillpost::testing
