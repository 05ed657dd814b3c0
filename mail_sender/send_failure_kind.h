#pragma once

#include <cstdint>

#include "mail_sender/smtp_connection.h"
#include "mail_sender/smtp_dialogue.h"

namespace quillpost {

// What made a send fail, for a host that acts on the cause (a script's exit status) rather than
// on the text ErrorSend shows.
struct SendFailure {
    enum class Kind {
        None,                    // no failure
        Message,                 // the message could not be prepared: no recipient, bad address
        Refusal,                 // the server refused with ReplyCode (400 or more)
        AuthenticationRefused,   // a permanent refusal of the login (RFC 4954's 530, 534, 535,
                                 // 538, or any 5xx to AUTH), with ReplyCode
        ServerUnfit,             // the server cannot take this send: no STARTTLS, no SMTPUTF8,
                                 // too small a SIZE, no password login, a reply out of turn
        ConnectionRefused,       // nothing listens on the port
        HostNotFound,            // the name did not resolve, or the resolver failed
        ConnectionFailed,        // the host is unreachable, or the connect broke off
        ConnectionLost,          // the server closed or reset an established connection
        TimeLimit,               // no reply within the time limit
        CertificateRefused,      // the server's certificate failed its checks
        SecureConnectionFailed,  // the TLS session failed otherwise
    };
    Kind Cause = Kind::None;
    int32_t ReplyCode = 0;  // for Refusal and AuthenticationRefused

    // The reply's class (RFC 5321, section 4.2.1): 4 transient, 5 permanent; 0 without a reply.
    int32_t ReplyClass() const { return ReplyCode / 100; }
};

// The failure a reply of that code in that step leads to, should it end the dialogue: a
// refusal for 400 or more, else the server's unfitness for what the send needs.
SendFailure ReplyFailure(double replyCode, Step step);

// The failure a connection that could not be made, with that Windows Sockets error, is.
SendFailure ConnectFailure(int32_t error);

// The failure an end of the connection that the client did not ask for is; a TLS failure is a
// refused certificate when the channel holds one.
SendFailure ConnectionEndFailure(const ConnectionEnd& end, bool certificateRefused);

}  // namespace quillpost
