#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C, a service manager) turned into an
// event: the handler only notes the signal and writes a byte into a pipe, which the event loop
// watches and a key's hold waits on. Nothing else runs inside the handler. A second signal,
// while the end the first asked for has not come, ends the process at once; a signal that was
// ignored when the program started is left ignored.

#include <cstdint>
#include <functional>

namespace tk::posix {

class TerminationSignals {
public:
    // Catches the three signals from now on. Without a pipe nothing is caught (Installed() is
    // false) and the signals keep ending the process. One instance at a time.
    TerminationSignals();
    // Gives the signals back their earlier handlers.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool Installed() const { return readFd_ >= 0; }
    // Readable once a signal has come.
    int Descriptor() const { return readFd_; }
    // A signal has come since the start (it stays so).
    bool Arrived() const;
    // Empties the pipe, so that a watcher of the descriptor does not fire again.
    void Drain();
    // Blocks until CLOCK_MONOTONIC reaches deadlineUs (the clock of MonotonicClock) or a
    // signal comes; false when a signal cut it short or had come before. With `otherFd`, it
    // also asks `otherEnds` whenever that descriptor is readable (and once at the start), and
    // ends, false, when it says so.
    bool SleepUntilUs(std::int64_t deadlineUs, int otherFd = -1,
                      const std::function<bool()>& otherEnds = {});

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace tk::posix
