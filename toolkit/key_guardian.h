#pragma once
// The key guardian: a small process started with the program from its own executable. The
// program tells it over a pipe which key is down before each press and after each release;
// once the pipe closes (the program is gone, however it ended: a crash, a kill) the guardian
// releases every key still down, so that a game never keeps seeing a key held.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tk {

// The program's executable runs as the guardian when this is its one argument.
inline constexpr char kKeyGuardianArgument[] = "--key-guardian";

// A key as the platform's sender pressed it, enough for another process to release it the
// same way: the X keycode, or the Windows virtual key with its scan code and extended flag.
// repeatStopped: the sender switched the key's auto-repeat off for the hold, to be put back.
struct HeldKey {
    std::uint8_t code = 0;
    std::uint8_t scanCode = 0;
    bool extended = false;
    bool repeatStopped = false;

    bool operator==(const HeldKey&) const = default;
};

// Called by a platform sender with the key it is about to press (down) or has just released.
using HeldKeyWatcher = std::function<void(const HeldKey& key, bool down)>;

// One message to the guardian: 'D' (down) or 'U' (up), then the key's four bytes.
inline constexpr std::size_t kGuardianMessageSize = 5;
using GuardianMessage = std::array<char, kGuardianMessageSize>;
GuardianMessage MakeGuardianMessage(const HeldKey& key, bool down);

// The guardian's account of the keys down, from the bytes read so far; a read may end in the
// middle of a message.
class HeldKeyLedger {
public:
    void Read(const char* bytes, std::size_t count);
    const std::vector<HeldKey>& Down() const { return down_; }

private:
    void Apply(const GuardianMessage& message);

    std::vector<HeldKey> down_;
    GuardianMessage partial_{};
    std::size_t partialSize_ = 0;
};

// The guardian itself, defined by each real backend: reads the messages from its standard
// input until the program's end of the pipe closes, then releases every key still down.
// Returns the process's exit code.
int RunKeyGuardian();

}  // namespace tk
