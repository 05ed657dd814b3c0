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

// The server's conversation is over and the component's control is closed.
bool Settled(SMTP& smtp, const ScriptedSmtpServer& server);

// The text without its "Date: " and "Message-ID: " header lines and with the random digits of
// its boundary masked: what differs between two compositions.
std::string WithoutDateLine(std::string_view message);

// The message as it goes over the wire after DATA: dot-stuffed, then the end-of-data line.
std::string OnTheWire(const Bytes& message);

}  // namespace quillpost::testing
