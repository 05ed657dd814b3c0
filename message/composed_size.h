#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How large a composed message may be. The composer knows a message's exact size from the
// attachments' file sizes before it reads a byte of them or allocates its buffer, and refuses one
// over the limit: the whole message is held in memory while it goes out.
namespace quillpost {

// The largest message composed on any machine: 2 GiB. Servers take far less (tens of MiB), and
// the socket control counts a send's bytes in 32 bits.
inline constexpr std::uint64_t kLargestMessage = std::uint64_t{2} << 30;

// The largest message that may be composed now: kLargestMessage, or the memory the machine can
// give when that is less.
std::uint64_t ComposedSizeLimit();

// The Russian refusal of a message of `size` bytes under `limit`, naming both
// ("Письмо слишком большое: 27,4 ГБ, допускается не больше 2,0 ГБ."); nullopt when it fits.
std::optional<std::string> OversizeText(std::uint64_t size, std::uint64_t limit);

// A size for people, in binary units with one decimal after a comma ("1,5 МБ", "27,4 ГБ"), or
// in bytes below 1 KiB ("900 байт"); rounded up, or down when roundDown is set.
std::string SizeText(std::uint64_t bytes, bool roundDown = false);

}  // namespace quillpost
