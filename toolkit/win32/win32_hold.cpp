// A key's hold on Windows: the thread sleeps to the deadline and dispatches nothing, but a
// close posted to the main window meanwhile, Esc or a click on a window of the program end the
// hold at once, so that the key comes up before they are handled by the next pass. Sent
// messages (the session's end among them) cannot be looked at without being handled: they
// wait for the end of the hold.

#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

bool Win32Backend::MainWindowClosePosted() const {
    // The main window is the program's first. PM_QS_POSTMESSAGE alone: no sent message is
    // handled by the look.
    MSG msg;
    return !windows_.empty() && PeekMessageW(&msg, windows_.front(), WM_CLOSE, WM_CLOSE,
                                             PM_NOREMOVE | PM_QS_POSTMESSAGE) != FALSE;
}

bool Win32Backend::PlayerInputQueued() const {
    // Looked at, not taken: PM_QS_INPUT alone handles no sent message either. Only the first
    // key press in the queue is seen; keys typed before Esc during a hold are rare.
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_QS_INPUT) &&
        msg.wParam == VK_ESCAPE && IsOurs(GetAncestor(msg.hwnd, GA_ROOT))) {
        return true;
    }
    for (UINT button : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_NCLBUTTONDOWN,
                        WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN}) {
        if (PeekMessageW(&msg, nullptr, button, button, PM_NOREMOVE | PM_QS_INPUT) &&
            IsOurs(GetAncestor(msg.hwnd, GA_ROOT))) {
            return true;
        }
    }
    return false;
}

bool Win32Backend::HoldUntilUs(std::int64_t deadlineUs) {
    if (!holdTimer_) holdTimer_ = Win32Clock::MakeTimer();
    HANDLE timer = holdTimer_.get();
    clock_.WaitInSteps(deadlineUs - clock_.SpinMarginUs(), [&](std::int64_t leftUs) {
        if (MainWindowClosePosted() || PlayerInputQueued() ||
            !Win32Clock::ArmTimer(timer, leftUs)) {
            return Win32Clock::Woken::kStop;
        }
        // Wakes for the timer, or for a message posted or a key or button pressed since the
        // queue was last looked at.
        DWORD woken = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE,
                                                  QS_POSTMESSAGE | QS_KEY | QS_MOUSEBUTTON, 0);
        if (woken == WAIT_FAILED) return Win32Clock::Woken::kStop;
        return woken == WAIT_OBJECT_0 ? Win32Clock::Woken::kTimer : Win32Clock::Woken::kOther;
    });
    if (MainWindowClosePosted() || PlayerInputQueued()) return false;
    clock_.SleepUntilUs(deadlineUs);
    return !EndRequested();
}

}  // namespace tk::win32
