#include "message/random_bytes_p.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <limits>

#include "message/message_error.h"

namespace quillpost {

void FillRandom(std::span<uint8_t> bytes) {
    for (std::size_t filled = 0; filled < bytes.size();) {
        const auto chunk = static_cast<ULONG>(
            std::min<std::size_t>(bytes.size() - filled, std::numeric_limits<ULONG>::max()));
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data() + filled, chunk,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            throw MessageError(
                "Не удалось отправить письмо: системный источник случайных чисел недоступен.");
        }
        filled += chunk;
    }
}

}  // namespace quillpost
