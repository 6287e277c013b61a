// How the Windows build ends with the session, and its key guardian.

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

void Win32Backend::StartKeyGuardian() {
    if (guardian_) return;
    guardian_ = KeyGuardianLink::Start();
    if (!guardian_) return;
    KeyGuardianLink* link = guardian_.get();
    keys_.SetHeldKeyWatcher([link](const HeldKey& key, bool down) { link->Tell(key, down); });
}

}  // namespace tk::win32
