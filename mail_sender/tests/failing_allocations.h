#pragma once

#include <cstddef>

// The test program's own operator new and delete, which can be told to fail large allocations
// with std::bad_alloc, on every thread, as a machine out of memory would.
namespace quillpost::testing {

// From now on every allocation through operator new of at least `bytes` throws std::bad_alloc
// (or gives nullptr in the nothrow forms); 0 lets every one through again.
void FailAllocationsOfAtLeast(std::size_t bytes);

}  // namespace quillpost::testing
