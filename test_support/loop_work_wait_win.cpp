#include <windows.h>

#include "test_support/loop_work_wait.h"

namespace quillpost::testing {

void WaitForLoopWork(std::chrono::milliseconds timeout) {
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeout.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

}  // namespace quillpost::testing
