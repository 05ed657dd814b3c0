#include "socket_control/send_buffer.h"

#include <utility>

#include "socket_control/page_release_p.h"

namespace quillpost {
namespace {

// Giving memory back costs a system call; doing it per megabyte keeps that out of small sends.
constexpr std::size_t kReleaseStep = 1 << 20;

}  // namespace

void SendBuffer::Replace(Bytes bytes) {
    bytes_ = std::move(bytes);
    sent_ = 0;
    released_ = 0;
}

std::span<const uint8_t> SendBuffer::Unsent() const {
    return std::span<const uint8_t>(bytes_).subspan(sent_);
}

void SendBuffer::Consume(std::size_t count) {
    sent_ += count;
    if (Empty()) {
        Replace(Bytes());
    } else if (sent_ - released_ >= kReleaseStep) {
        released_ += ReleasePages(bytes_.data() + released_, bytes_.data() + sent_);
    }
}

}  // namespace quillpost
