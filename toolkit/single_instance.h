#pragma once
// One running copy of the program per folder: two copies started from the same run directory
// would fight over the digit hotkeys and write the same files.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace tk {

// Held by the copy that owns the folder; releasing it (or the process ending, even by a
// crash) frees the folder for the next start.
class InstanceClaim {
public:
    virtual ~InstanceClaim() = default;
};

class SingleInstance {
public:
    virtual ~SingleInstance() = default;

    // Claims `runDirectory` for this process. Returns null when a running copy already holds
    // it; that copy has then been asked to show its main window, which it does by running its
    // own `showRequested` on its UI thread. Touches no file of the folder.
    virtual std::unique_ptr<InstanceClaim> Claim(const std::string& runDirectory,
                                                 std::function<void()> showRequested) = 0;
};

// A name for the folder that system objects (mutexes, sockets) can carry: 16 hex digits of
// the 64-bit FNV-1a hash of the full path's bytes.
inline std::string InstanceKey(const std::string& runDirectory) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : runDirectory) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

}  // namespace tk
