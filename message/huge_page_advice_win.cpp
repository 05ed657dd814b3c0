#include "message/huge_page_advice.h"

namespace quillpost {

// Windows gives large pages only to VirtualAlloc with MEM_LARGE_PAGES and the "Lock pages in
// memory" privilege, never to memory already allocated: the buffer keeps its ordinary pages.
void AdviseHugePages(void*, std::size_t) {}

}  // namespace quillpost
