#include <windows.h>

#include "test_support/under_wine.h"

namespace quillpost::testing {

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace quillpost::testing
