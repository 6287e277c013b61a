#pragma once
// The program's end of the pipe to its key guardian (toolkit/key_guardian.h). The guardian is
// a copy of the program made with fork at its very start, before any thread or library has
// state worth copying: it needs no exec, so it loads nothing and touches almost none of the
// program's memory. The pipe is a socket pair of packets: a message is never split, and a
// write to a guardian that has gone fails with EPIPE instead of raising SIGPIPE in the program.

#include <sys/types.h>

#include <memory>

#include "toolkit/key_guardian.h"

namespace tk::posix {

class KeyGuardianLink {
public:
    using Guardian = int (*)();

    // Forks the guardian, which runs `guardian` with the pipe as its standard input and exits
    // with what it returns. Only while the process has one thread. The link waits for Take.
    static void Fork(Guardian guardian);
    // The link made by Fork, once; null when there is none.
    static std::unique_ptr<KeyGuardianLink> Take();
    // Closes the program's end: the guardian puts back whatever is still down or lent and ends.
    ~KeyGuardianLink();
    KeyGuardianLink(const KeyGuardianLink&) = delete;
    KeyGuardianLink& operator=(const KeyGuardianLink&) = delete;

    // One short write, never waiting: a guardian that has gone is no longer told.
    void Tell(const HeldKey& key, bool down);
    void Tell(const LentKeycode& loan, bool lent);

private:
    KeyGuardianLink(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
    void Send(const GuardianMessage& message);

    int fd_;
    pid_t pid_;
};

}  // namespace tk::posix
