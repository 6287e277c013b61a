#pragma once
// The program's end of the pipe to its key guardian (toolkit/key_guardian.h): the guardian is
// this same executable, started with CreateProcessW, the read end of an anonymous pipe as its
// standard input and the one handle it inherits.

#include <memory>

#include "toolkit/key_guardian.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

class KeyGuardianLink {
public:
    // Starts the guardian; null when it cannot be started.
    static std::unique_ptr<KeyGuardianLink> Start();
    // Closing the write end lets the guardian release whatever is still down and end.
    ~KeyGuardianLink() = default;
    KeyGuardianLink(const KeyGuardianLink&) = delete;
    KeyGuardianLink& operator=(const KeyGuardianLink&) = delete;

    // One four-byte write; a guardian that has gone is no longer told.
    void Tell(const HeldKey& key, bool down);

private:
    explicit KeyGuardianLink(UniqueKernelHandle write) : write_(std::move(write)) {}

    UniqueKernelHandle write_;
};

}  // namespace tk::win32
