#include "toolkit/qt/realtime_guard.h"

#include <sched.h>

#include "toolkit/qt/realtime_kit.h"

namespace tk::qt {
namespace {

// Above the priorities desktops give audio threads' helpers, below the kernel's own and the
// audio servers' (which ask for more): any real-time priority runs ahead of a game.
constexpr int kWantedPriority = 10;

}  // namespace

RealtimeGuard::RealtimeGuard(RealtimeKit& kit) : previous_(posix::CurrentThreadScheduling()) {
    // Already real-time (started so by the user): leave it be.
    if (previous_.policy != SCHED_OTHER) return;
    changed_ = posix::MakeRealtime(kWantedPriority) ||
               kit.MakeThreadRealtime(posix::CurrentThreadId(), kWantedPriority) ||
               posix::TakeLowestNice();
}

RealtimeGuard::~RealtimeGuard() {
    if (changed_) posix::RestoreThreadScheduling(previous_);
}

}  // namespace tk::qt
