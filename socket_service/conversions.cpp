#include "common/ansi_text.h"
#include "common/error_record.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost::ws2_32_dll {

std::shared_ptr<SocketEventSink> ObjectFromPointer(const SinkHandle& handle) {
    return handle.lock();
}

uint16_t LoWord(int32_t value) {
    return static_cast<uint16_t>(static_cast<uint32_t>(value));
}

uint16_t HiWord(int32_t value) {
    return static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
}

// The caller replaces the empty source with its own when it re-raises.
uint16_t LongToWord(int32_t value) {
    if (value < 0 || value > 0xFFFF) {
        Raise(kOverflowError, kOverflowText, "");
    }
    return static_cast<uint16_t>(value);
}

int32_t WordToLong(int16_t value) {
    return value < 0 ? value + 0x10000 : value;
}

std::string StringFromPointer(const char* ansi) {
    return ansi != nullptr ? FromAnsi(ansi) : std::string();
}

}  // namespace quillpost::ws2_32_dll
