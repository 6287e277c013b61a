// How the Windows build ends with the session.

#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

void Win32Backend::OnSessionEnding() {
    // Without a handler the program has not asked to end itself: the system ends it.
    if (sessionEnding_ || !endHandler_) return;
    sessionEnding_ = true;
    // Sent messages are not handled during a hold, so no key is down here: the program ends
    // as the exit prompt's OK ends it, and the process ends before the system takes it away.
    EndRequestHandler handler = endHandler_;
    handler(true);
    ExitProcess(0);
}

}  // namespace tk::win32
