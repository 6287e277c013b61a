#pragma once
// Windows: the calling thread ahead of busy programs beside it (a game) while the guard
// lives: registered with the multimedia class scheduler as a "Games" task (avrt.dll, looked
// up at run time: it may be missing) and at THREAD_PRIORITY_TIME_CRITICAL, the highest a
// thread of a normal process may take without privilege. Both are put back at the end.

#include <windows.h>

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
    HANDLE task_ = nullptr;  // the scheduler's handle of the registration

    void JoinGamesTask();
};

}  // namespace tk::win32
