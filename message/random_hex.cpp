#include "message/random_hex.h"

#include <cstdint>
#include <vector>

#include "message/random_bytes_p.h"

namespace quillpost {

std::string RandomHex(std::size_t byteCount) {
    std::vector<uint8_t> bytes(byteCount);
    FillRandom(bytes);
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (uint8_t byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

}  // namespace quillpost
