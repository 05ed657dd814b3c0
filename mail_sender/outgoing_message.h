#pragma once

#include <cstddef>
#include <cstdint>

#include "common/typed_value.h"
#include "message/wire_addresses.h"

namespace quillpost {

// A message composed and addressed, ready for a transaction.
struct OutgoingMessage {
    // The whole message; moved out to the socket when the server asks for the data.
    Bytes Text;
    // Only the lines of Text before it can begin with "." (the Base64 parts after it cannot).
    std::size_t TextPartEnd = 0;
    WireAddresses Envelope;
    // The number of the preparation that made it.
    uint64_t Preparation = 0;
};

}  // namespace quillpost
