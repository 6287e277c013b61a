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

// What the copy that holds a folder is asked by later starts, run on its UI thread.
struct InstanceRequests {
    std::function<void()> show;              // a second start: show the main window
    std::function<void(int digit)> press;    // `--press N`: digit 0..9, as its hotkey would
};

class SingleInstance {
public:
    virtual ~SingleInstance() = default;

    // Claims `runDirectory` for this process. Returns null when a running copy already holds
    // it; that copy has then been asked to show its main window, which it does by running its
    // own `requests.show`. Touches no file of the folder.
    virtual std::unique_ptr<InstanceClaim> Claim(const std::string& runDirectory,
                                                 InstanceRequests requests) = 0;
};

enum class PressDelivery {
    kTaken,     // the running copy has the press; it decides what it does with it
    kNoCopy,    // nothing runs in the folder
    kNotTaken,  // a copy runs there but did not take it (too old a copy, or one that hangs)
};

// Hands `digit` (0..9) to the copy of the program holding `runDirectory`, found the way a
// second start finds it. Opens no window, touches no file, never starts a copy. Defined by
// each platform.
PressDelivery PressInRunningCopy(const std::string& runDirectory, int digit);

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
