#include "toolkit/key_guardian.h"

#include <algorithm>

namespace tk {
namespace {

constexpr char kDown = 'D';
constexpr char kUp = 'U';

}  // namespace

GuardianMessage MakeGuardianMessage(const HeldKey& key, bool down) {
    return {down ? kDown : kUp, static_cast<char>(key.code), static_cast<char>(key.scanCode),
            static_cast<char>(key.extended ? 1 : 0), static_cast<char>(key.repeatStopped ? 1 : 0)};
}

void HeldKeyLedger::Read(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        partial_[partialSize_++] = bytes[i];
        if (partialSize_ < kGuardianMessageSize) continue;
        Apply(partial_);
        partialSize_ = 0;
    }
}

void HeldKeyLedger::Apply(const GuardianMessage& message) {
    const HeldKey key{static_cast<std::uint8_t>(message[1]), static_cast<std::uint8_t>(message[2]),
                      message[3] != 0, message[4] != 0};
    auto found = std::find(down_.begin(), down_.end(), key);
    if (message[0] == kDown && found == down_.end()) {
        down_.push_back(key);
    } else if (message[0] == kUp && found != down_.end()) {
        down_.erase(found);
    }
}

}  // namespace tk
