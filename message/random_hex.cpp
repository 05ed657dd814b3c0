#include "message/random_hex.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "message/message_error.h"

namespace quillpost {

std::string RandomHex(std::size_t byteCount) {
    std::vector<uint8_t> bytes(byteCount);
    for (std::size_t filled = 0; filled < bytes.size();) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno != EINTR) {
            throw MessageError(
                "Не удалось отправить письмо: системный источник случайных чисел недоступен.");
        }
        filled += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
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
