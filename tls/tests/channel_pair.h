#pragma once

#include <cstddef>
#include <string>

#include "tls/channel.h"

namespace quillpost::tls::testing {

// Moves what each channel has to send into the other until neither has anything left; with a
// piece size, the bytes go over in pieces of that many, each put in on its own.
inline void Exchange(Channel& a, Channel& b, std::size_t piece = 0) {
    auto carry = [piece](Channel& from, Channel& to) {
        const std::string bytes = from.TakeOutgoing();
        const std::size_t step = piece == 0 ? bytes.size() : piece;
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            to.PutReceived(std::string_view(bytes).substr(at, step));
        }
        return !bytes.empty();
    };
    while (carry(a, b) | carry(b, a)) {
    }
}

}  // namespace quillpost::tls::testing
