#include <algorithm>

#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

namespace {

constexpr std::int64_t kHundredNsPerUs = 10;
constexpr std::int64_t kLongestWaitUs = 0x7fffffffLL * 1000;

}  // namespace

// The thread sleeps on a high-resolution timer and the message queue together, so that a
// message that arrives is dispatched at once, not at the next pass. The timer ends the wait
// for messages shortly before the deadline (the margin the clock's precise sleeps use); the
// clock then spins the rest, with nothing dispatched. The due time is relative, computed from
// the deadline once per wait: one in wall-clock time would follow any change of the system's
// clock.
void Win32Backend::WaitUntilUs(std::int64_t deadlineUs) {
    const std::int64_t messagesUntil = deadlineUs - clock_.SpinMarginUs();
    // A handler run from the wait may wait itself: each level has its own timer.
    if (waitTimers_.size() <= static_cast<size_t>(waitDepth_)) {
        waitTimers_.push_back(Win32Clock::MakeTimer());
    }
    HANDLE timer = waitTimers_[static_cast<size_t>(waitDepth_)].get();
    ++waitDepth_;
    Nesting nesting(depth_);
    bool quitSeen = false;
    for (std::int64_t nowUs = clock_.NowUs(); nowUs < messagesUntil && !quitSeen;
         nowUs = clock_.NowUs()) {
        LARGE_INTEGER due{};
        due.QuadPart = -std::min(messagesUntil - nowUs, kLongestWaitUs) * kHundredNsPerUs;
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) break;
        // Returns at once for input already waiting, whether or not it was seen before.
        DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) {  // the timer: the loop's test ends the wait
            clock_.NoteTimerWake(messagesUntil);
            continue;
        }
        if (woken != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (!quitSeen && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Left for the loop that ends on it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                quitSeen = true;
                break;
            }
            Dispatch(msg);
            RunDueDestroys();
        }
    }
    --waitDepth_;
    clock_.SleepUntilUs(deadlineUs);
}

}  // namespace tk::win32
