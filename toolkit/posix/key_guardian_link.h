#pragma once
// The program's end of the pipe to its key guardian (toolkit/key_guardian.h): the guardian is
// this same executable, started with fork and exec, the other end as its standard input and no
// other descriptor of ours. The pipe is a socket pair: a write to a guardian that has gone
// fails with EPIPE instead of raising SIGPIPE in the program.

#include <sys/types.h>

#include <memory>

#include "toolkit/key_guardian.h"

namespace tk::posix {

class KeyGuardianLink {
public:
    // Starts the guardian; null when it cannot be started.
    static std::unique_ptr<KeyGuardianLink> Start();
    // Closes the program's end: the guardian releases whatever is still down and ends.
    ~KeyGuardianLink();
    KeyGuardianLink(const KeyGuardianLink&) = delete;
    KeyGuardianLink& operator=(const KeyGuardianLink&) = delete;

    // One short write, never waiting: a guardian that has gone is no longer told.
    void Tell(const HeldKey& key, bool down);

private:
    KeyGuardianLink(int fd, pid_t pid) : fd_(fd), pid_(pid) {}

    int fd_;
    pid_t pid_;
};

}  // namespace tk::posix
