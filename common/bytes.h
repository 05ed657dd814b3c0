#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quillpost {

// std::allocator, except that an element made without a value is default-initialised: for bytes
// that leaves it unset instead of zeroing it. Bytes(n) and resize(n) then cost nothing per byte,
// so a large buffer that is about to be written whole (the message, a receive area) is not
// zeroed first, and its pages are first touched by whoever writes them.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// A byte string. Bytes(n) and resize(n) leave the new bytes unset: write them, or give the value
// (Bytes(n, 0), resize(n, 0)).
using Bytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

}  // namespace quillpost
