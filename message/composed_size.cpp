#include "message/composed_size.h"

#include <algorithm>
#include <array>

#include "message/available_memory.h"

namespace quillpost {

std::uint64_t ComposedSizeLimit() {
    return std::min(kLargestMessage, AvailableMemory().value_or(kLargestMessage));
}

std::optional<std::string> OversizeText(std::uint64_t size, std::uint64_t limit) {
    if (size <= limit) {
        return std::nullopt;
    }
    // The size rounded up and the limit down: a refused message never reads as fitting.
    return "Письмо слишком большое: " + SizeText(size) + ", допускается не больше " +
           SizeText(limit, true) + ".";
}

std::string SizeText(std::uint64_t bytes, bool roundDown) {
    struct Unit {
        std::uint64_t Bytes;
        const char* Name;
    };
    constexpr std::array<Unit, 3> kUnits{
        {{std::uint64_t{1} << 30, "ГБ"}, {std::uint64_t{1} << 20, "МБ"}, {1024, "КБ"}}};
    for (const Unit& unit : kUnits) {
        if (bytes >= unit.Bytes) {
            // In tenths of the unit; the remainder times ten stays far within 64 bits.
            const std::uint64_t rest = bytes % unit.Bytes * 10 + (roundDown ? 0 : unit.Bytes - 1);
            const std::uint64_t tenths = bytes / unit.Bytes * 10 + rest / unit.Bytes;
            return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " +
                   unit.Name;
        }
    }
    return std::to_string(bytes) + " байт";
}

}  // namespace quillpost
