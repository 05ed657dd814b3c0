#pragma once

#include <cstdint>
#include <string>

namespace quillpost {

// One step of the dialogue as it goes over the wire, for a host that shows the dialogue.
struct TranscriptEntry {
    enum class Kind {
        Command,  // Text: what the client sent, every line with its line end
        Reply,    // Text: a complete reply of the server, every line with its line end
        Message,  // the message and the end of data went out: Bytes on the wire
        Secured,  // the TLS handshake is done: Text names the protocol version, Subject the
                  // server certificate's subject
    };
    Kind Kind;
    std::string Text{};
    std::string Subject{};
    int64_t Bytes = 0;
};

}  // namespace quillpost
