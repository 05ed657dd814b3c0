#include "message/random_bytes_p.h"

#include <sys/random.h>

#include <cerrno>

#include "message/message_error.h"

namespace quillpost {

void FillRandom(std::span<uint8_t> bytes) {
    for (std::size_t filled = 0; filled < bytes.size();) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno != EINTR) {
            throw MessageError(
                "Не удалось отправить письмо: системный источник случайных чисел недоступен.");
        }
        filled += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

}  // namespace quillpost
