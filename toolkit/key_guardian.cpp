#include "toolkit/key_guardian.h"

#include <algorithm>

namespace tk {
namespace {

constexpr char kDown = 'D';
constexpr char kUp = 'U';
constexpr char kLent = 'L';
constexpr char kReturned = 'R';

std::size_t LengthOf(char kind) {
    return kind == kLent ? kLongestGuardianMessage : kGuardianMessageSize;
}

void PutWord(char* at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(word >> (8 * i));
}

std::uint32_t Word(const char* at) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= std::uint32_t{static_cast<std::uint8_t>(at[i])} << (8 * i);
    return word;
}

}  // namespace

GuardianMessage MakeGuardianMessage(const HeldKey& key, bool down) {
    GuardianMessage message;
    message.bytes = {down ? kDown : kUp, static_cast<char>(key.code),
                     static_cast<char>(key.scanCode), static_cast<char>(key.extended ? 1 : 0),
                     static_cast<char>(key.repeatStopped ? 1 : 0)};
    return message;
}

GuardianMessage MakeGuardianMessage(const LentKeycode& loan, bool lent) {
    GuardianMessage message;
    message.bytes[0] = lent ? kLent : kReturned;
    message.bytes[1] = static_cast<char>(loan.code);
    if (lent) {
        PutWord(&message.bytes[2], loan.keysym);
        PutWord(&message.bytes[6], loan.before);
    }
    message.length = LengthOf(message.bytes[0]);
    return message;
}

void HeldKeyLedger::Read(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        partial_.bytes[partialSize_++] = bytes[i];
        if (partialSize_ < LengthOf(partial_.bytes[0])) continue;
        Apply(partial_);
        partialSize_ = 0;
    }
}

void HeldKeyLedger::Apply(const GuardianMessage& message) {
    const char kind = message.bytes[0];
    const auto code = static_cast<std::uint8_t>(message.bytes[1]);
    if (kind == kLent || kind == kReturned) {
        auto found = std::find_if(lent_.begin(), lent_.end(),
                                  [&](const LentKeycode& loan) { return loan.code == code; });
        if (kind == kReturned) {
            if (found != lent_.end()) lent_.erase(found);
        } else if (found != lent_.end()) {
            found->keysym = Word(&message.bytes[2]);  // lent again: what it had first stays
        } else {
            lent_.push_back({code, Word(&message.bytes[2]), Word(&message.bytes[6])});
        }
        return;
    }
    const HeldKey key{code, static_cast<std::uint8_t>(message.bytes[2]), message.bytes[3] != 0,
                      message.bytes[4] != 0};
    auto found = std::find(down_.begin(), down_.end(), key);
    if (kind == kDown && found == down_.end()) {
        down_.push_back(key);
    } else if (kind == kUp && found != down_.end()) {
        down_.erase(found);
    }
}

}  // namespace tk
