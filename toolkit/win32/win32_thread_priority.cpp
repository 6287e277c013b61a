#include "toolkit/win32/win32_thread_priority.h"

#include <windows.h>

namespace tk::win32 {

ThreadPriorityGuard::ThreadPriorityGuard() : previous_(GetThreadPriority(GetCurrentThread())) {
    if (previous_ != THREAD_PRIORITY_ERROR_RETURN && previous_ < THREAD_PRIORITY_HIGHEST) {
        raised_ = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) != FALSE;
    }
}

ThreadPriorityGuard::~ThreadPriorityGuard() {
    if (raised_) SetThreadPriority(GetCurrentThread(), previous_);
}

}  // namespace tk::win32
