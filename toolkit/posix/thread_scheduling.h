#pragma once
// Linux: the calling thread's scheduling (its policy, real-time priority and nice value), read,
// raised as far as the process's own limits allow, and put back. Each call acts on the calling
// thread only, never on the rest of the process.

namespace tk::posix {

struct ThreadScheduling {
    int policy = 0;    // SCHED_OTHER, SCHED_RR, ...
    int priority = 0;  // the real-time priority, 0 outside the real-time policies
    int nice = 0;
};

ThreadScheduling CurrentThreadScheduling();

// The calling thread's id, as the kernel, /proc and RealtimeKit name it.
long CurrentThreadId();

// Round-robin real-time at `priority`, or at the highest below it that RLIMIT_RTPRIO allows,
// children forked meanwhile getting the normal policy. The kernel decides: a privileged
// process (root, CAP_SYS_NICE) may take any priority. False when nothing changed.
bool MakeRealtime(int priority);

// The lowest nice value the thread may take (-20 when privileged, else as RLIMIT_NICE
// allows), taken when it is lower than the current one. False when nothing changed.
bool TakeLowestNice();

// Caps the CPU time the process's real-time threads may use without blocking (RLIMIT_RTTIME),
// as RealtimeKit requires before it grants real-time; a cap already lower stays. False when
// the limit cannot be set.
bool CapRealtimeCpuTime(long microseconds);

// Back to `previous` (lowering a priority needs no privilege).
void RestoreThreadScheduling(const ThreadScheduling& previous);

}  // namespace tk::posix
