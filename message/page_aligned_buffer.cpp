#include "message/page_aligned_buffer.h"

#include <new>

#include "message/aligned_memory_p.h"

namespace quillpost {
namespace {

constexpr std::size_t kPageSize = 4096;

}  // namespace

PageAlignedBuffer::PageAlignedBuffer(std::size_t size) : size_(size) {
    const std::size_t rounded = (size + kPageSize - 1) / kPageSize * kPageSize;
    memory_.reset(
        static_cast<uint8_t*>(AllocateAligned(kPageSize, rounded == 0 ? kPageSize : rounded)));
    if (!memory_) {
        throw std::bad_alloc();
    }
}

void PageAlignedBuffer::Free::operator()(uint8_t* memory) const {
    FreeAligned(memory);
}

}  // namespace quillpost
