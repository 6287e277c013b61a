#pragma once
// Windows: the calling thread's priority raised while the guard lives, so that a thread that
// sleeps between key events is run as soon as its timer ends, also while other programs keep
// every core busy. THREAD_PRIORITY_HIGHEST stays inside the process's priority class and
// needs no privilege.

#include "toolkit/backend.h"

namespace tk::win32 {

class ThreadPriorityGuard final : public OnTimeGuard {
public:
    ThreadPriorityGuard();
    ~ThreadPriorityGuard() override;
    ThreadPriorityGuard(const ThreadPriorityGuard&) = delete;
    ThreadPriorityGuard& operator=(const ThreadPriorityGuard&) = delete;

private:
    int previous_;
    bool raised_ = false;
};

}  // namespace tk::win32
