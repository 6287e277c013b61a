#pragma once
// Linux: while the guard lives, the calling thread keeps ahead of busy programs beside it (a
// game): real-time round-robin when the process may take it itself (RLIMIT_RTPRIO, root) or
// RealtimeKit grants it, else the lowest nice value the user may take; and its timer slack
// at the least. Everything is put back when the guard ends; without any grant the thread
// runs as before and nothing is said.
//
// Under real-time the thread must block between keys, never spin: RealtimeKit's CPU time
// cap would end the process.

#include "toolkit/backend.h"
#include "toolkit/posix/thread_scheduling.h"
#include "toolkit/qt/timer_slack_guard.h"

namespace tk::qt {

class RealtimeKit;

class RealtimeGuard final : public OnTimeGuard {
public:
    explicit RealtimeGuard(RealtimeKit& kit);
    ~RealtimeGuard() override;
    RealtimeGuard(const RealtimeGuard&) = delete;
    RealtimeGuard& operator=(const RealtimeGuard&) = delete;

private:
    TimerSlackGuard slack_;
    posix::ThreadScheduling previous_;
    bool changed_ = false;
};

}  // namespace tk::qt
