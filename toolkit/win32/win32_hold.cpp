// A key's hold on Windows: the thread sleeps to the deadline and dispatches nothing, but a
// close posted to the main window meanwhile ends the hold at once, so that the key comes up
// before the close is handled by the next pass. Sent messages (the session's end among them)
// cannot be looked at without being handled: they wait for the end of the hold.

#include <algorithm>

#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

namespace {

constexpr std::int64_t kHundredNsPerUs = 10;
constexpr std::int64_t kLongestWaitUs = 0x7fffffffLL * 1000;

}  // namespace

bool Win32Backend::MainWindowClosePosted() const {
    // The main window is the program's first. PM_QS_POSTMESSAGE alone: no sent message is
    // handled by the look.
    MSG msg;
    return !windows_.empty() && PeekMessageW(&msg, windows_.front(), WM_CLOSE, WM_CLOSE,
                                             PM_NOREMOVE | PM_QS_POSTMESSAGE) != FALSE;
}

bool Win32Backend::HoldUntilUs(std::int64_t deadlineUs) {
    const std::int64_t wakeUs = deadlineUs - clock_.SpinMarginUs();
    if (!holdTimer_) holdTimer_ = Win32Clock::MakeTimer();
    for (std::int64_t nowUs = clock_.NowUs(); nowUs < wakeUs && holdTimer_;
         nowUs = clock_.NowUs()) {
        if (MainWindowClosePosted()) return false;
        LARGE_INTEGER due{};
        due.QuadPart = -std::min(wakeUs - nowUs, kLongestWaitUs) * kHundredNsPerUs;
        if (!SetWaitableTimer(holdTimer_.get(), &due, 0, nullptr, nullptr, FALSE)) break;
        HANDLE timer = holdTimer_.get();
        // Wakes for the timer or for a message posted since the queue was last looked at.
        DWORD woken = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_POSTMESSAGE, 0);
        if (woken == WAIT_FAILED) break;
        if (woken == WAIT_OBJECT_0) clock_.NoteTimerWake(wakeUs);
    }
    if (MainWindowClosePosted()) return false;
    clock_.SleepUntilUs(deadlineUs);
    return !EndRequested();
}

}  // namespace tk::win32
