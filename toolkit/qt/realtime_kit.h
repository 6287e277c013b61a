#pragma once
// RealtimeKit, the desktop's broker of real-time scheduling on the system bus: it makes a
// thread of an ordinary user's process real-time, within the limits it announces.

namespace tk::qt {

class RealtimeKit {
public:
    // Makes thread `threadId` of this process round-robin real-time at `priority` or the
    // highest RealtimeKit allows below it. False when it is not there or refuses; after a
    // first miss it is not asked again.
    bool MakeThreadRealtime(long threadId, int priority);

private:
    bool looked_ = false;
    bool usable_ = false;
    int maxPriority_ = 0;
    long maxCpuTimeUs_ = 0;

    void Look();
};

}  // namespace tk::qt
