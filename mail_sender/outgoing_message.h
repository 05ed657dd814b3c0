#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/typed_value.h"
#include "message/text_part.h"
#include "message/wire_addresses.h"

namespace quillpost {

// A message composed and addressed, ready for a transaction.
struct OutgoingMessage {
    // The whole message; moved out to the socket when the server asks for the data.
    Bytes Text;
    // Where the text part stands; only the lines of Text before its end can begin with "." (the
    // Base64 parts after it cannot).
    TextPartPlace TextPart;
    WireAddresses Envelope;
    // The recipients the "*@*.*" filter left out, as typed: the message does not go to them.
    std::vector<std::string> Dropped;
    // The number of the preparation that made it.
    uint64_t Preparation = 0;
    // A ready message with bytes above 127: declared 8BITMIME where offered, never recoded.
    bool EightBitAsIs = false;
};

}  // namespace quillpost
