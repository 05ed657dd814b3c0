#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillpost {

// A read buffer that starts on a page boundary. The kernel copies file pages into it far faster
// than into memory that starts part-way into a page.
class PageAlignedBuffer {
  public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit PageAlignedBuffer(std::size_t size);

    std::span<uint8_t> Data() const { return {memory_.get(), size_}; }

  private:
    struct Free {
        void operator()(uint8_t* memory) const;
    };
    std::unique_ptr<uint8_t, Free> memory_;
    std::size_t size_;
};

}  // namespace quillpost
