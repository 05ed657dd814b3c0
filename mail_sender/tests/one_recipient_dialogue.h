#pragma once

namespace quillpost::testing {

// A send from sender@mail.test to the one recipient only@mail.test that the server accepts,
// closing after QUIT.
inline constexpr const char* kOneRecipientAccepted = R"(
    S: 220 ready
    C: HELO *
    S: 250 hello
    C: MAIL FROM:<sender@mail.test>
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

}  // namespace quillpost::testing
