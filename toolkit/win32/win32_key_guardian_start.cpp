// The start of the Windows build's key guardian: the program's executable run again, once the
// program knows it is the copy that runs.

#include "toolkit/win32/win32_backend.h"

namespace tk {

// CreateProcess copies nothing of the program: there is nothing to prepare before it starts.
void PrepareKeyGuardian() {}

}  // namespace tk

namespace tk::win32 {

void Win32Backend::StartKeyGuardian() {
    if (guardian_) return;
    guardian_ = KeyGuardianLink::Start();
    if (!guardian_) return;
    KeyGuardianLink* link = guardian_.get();
    keys_.SetHeldKeyWatcher([link](const HeldKey& key, bool down) { link->Tell(key, down); });
}

}  // namespace tk::win32
