#pragma once
// The key guardian: a small process beside the program. The program tells it over a pipe
// which key is down before each press and after each release, and which keycodes it has lent
// to keys the layout lacks; once the pipe closes (the program is gone, however it ended: a
// crash, a kill) the guardian releases every key still down and gives the lent keycodes their
// old keys back, so that a game never keeps seeing a key held and the layout stays whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tk {

// A backend whose guardian runs from the program's executable runs it when this is the
// executable's one argument.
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

// A keycode the sender gave a key the layout lacks: the keysym it carries for the program,
// and the one it had before, to be put back.
struct LentKeycode {
    std::uint8_t code = 0;
    std::uint32_t keysym = 0;
    std::uint32_t before = 0;

    bool operator==(const LentKeycode&) const = default;
};

// Called by a platform sender with the key it is about to press (down) or has just released.
using HeldKeyWatcher = std::function<void(const HeldKey& key, bool down)>;
// Called by a platform sender before it lends a keycode (lent) and once the keycode is no
// longer its own to give back (given back, or taken by a new layout).
using LentKeycodeWatcher = std::function<void(const LentKeycode& loan, bool lent)>;

// One message to the guardian: a kind, then its fields. 'D' (down) and 'U' (up) carry a key's
// four bytes, 'R' (returned) a keycode and three zeros, 'L' (lent) a keycode and two keysyms
// of four bytes, lowest byte first.
inline constexpr std::size_t kGuardianMessageSize = 5;
inline constexpr std::size_t kLongestGuardianMessage = 10;
struct GuardianMessage {
    std::array<char, kLongestGuardianMessage> bytes{};
    std::size_t length = kGuardianMessageSize;

    const char* data() const { return bytes.data(); }
    std::size_t size() const { return length; }
};
GuardianMessage MakeGuardianMessage(const HeldKey& key, bool down);
GuardianMessage MakeGuardianMessage(const LentKeycode& loan, bool lent);

// The guardian's account of the keys down and the keycodes lent, from the bytes read so far;
// a read may end in the middle of a message.
class HeldKeyLedger {
public:
    void Read(const char* bytes, std::size_t count);
    const std::vector<HeldKey>& Down() const { return down_; }
    const std::vector<LentKeycode>& Lent() const { return lent_; }

private:
    void Apply(const GuardianMessage& message);

    std::vector<HeldKey> down_;
    std::vector<LentKeycode> lent_;
    GuardianMessage partial_{};
    std::size_t partialSize_ = 0;
};

// The guardian run from the program's executable (kKeyGuardianArgument), defined by each
// real backend: reads the messages from its standard input until the program's end of the
// pipe closes, then puts back what is still down or lent. Returns the process's exit code.
int RunKeyGuardian();

// Called by the program's entry first, before any thread or window system exists: a backend
// whose guardian is a copy of the process made by fork makes it here, while that copy costs
// nothing; StartKeyGuardian later hands it the keys. Elsewhere it does nothing.
void PrepareKeyGuardian();

}  // namespace tk
