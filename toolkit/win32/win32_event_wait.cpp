#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

// The thread sleeps on a high-resolution timer and the message queue together, so that a
// message that arrives is dispatched at once, not at the next pass. The timer ends the wait
// for messages shortly before the deadline (the margin the clock's precise sleeps use); the
// clock then spins the rest, with nothing dispatched.
void Win32Backend::WaitUntilUs(std::int64_t deadlineUs) {
    const std::int64_t messagesUntil = deadlineUs - clock_.SpinMarginUs();
    // A handler run from the wait may wait itself: each level has its own timer.
    if (waitTimers_.size() <= static_cast<size_t>(waitDepth_)) {
        waitTimers_.push_back(Win32Clock::MakeTimer());
    }
    HANDLE timer = waitTimers_[static_cast<size_t>(waitDepth_)].get();
    ++waitDepth_;
    Nesting nesting(depth_);
    clock_.WaitInSteps(messagesUntil, [&](std::int64_t leftUs) {
        if (!Win32Clock::ArmTimer(timer, leftUs)) return Win32Clock::Woken::kStop;
        // Returns at once for input already waiting, whether or not it was seen before.
        DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) return Win32Clock::Woken::kTimer;
        if (woken != WAIT_OBJECT_0 + 1) return Win32Clock::Woken::kStop;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Left for the loop that ends on it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return Win32Clock::Woken::kStop;
            }
            Dispatch(msg);
            RunDueDestroys();
        }
        return Win32Clock::Woken::kOther;
    });
    --waitDepth_;
    clock_.SleepUntilUs(deadlineUs);
}

}  // namespace tk::win32
