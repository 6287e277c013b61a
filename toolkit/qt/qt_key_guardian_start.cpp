// The start of the Linux build's key guardian: forked as the program starts, told the keys
// once the program knows it is the copy that runs.

#include "toolkit/qt/qt_backend.h"

namespace tk {

void PrepareKeyGuardian() {
    posix::KeyGuardianLink::Fork(&RunKeyGuardian);
}

}  // namespace tk

namespace tk::qt {

void QtBackend::StartKeyGuardian() {
    if (guardian_) return;
    guardian_ = posix::KeyGuardianLink::Take();
    if (!guardian_) return;  // not forked (a test's backend), or the fork failed
    posix::KeyGuardianLink* link = guardian_.get();
    keys_.SetHeldKeyWatcher([link](const HeldKey& key, bool down) { link->Tell(key, down); });
    keys_.SetLentKeycodeWatcher(
        [link](const LentKeycode& loan, bool lent) { link->Tell(loan, lent); });
}

}  // namespace tk::qt
