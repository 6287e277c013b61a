#pragma once
// Key events kept in memory with the virtual time at which they were sent, and the state of
// every key, so that tests can compare what would have been typed.

#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/backend.h"

namespace tk {

struct SentKey {
    unsigned virtualKey = 0;
    bool release = false;
    std::int64_t atMs = 0;

    bool operator==(const SentKey&) const = default;
};

class RecordingKeySender final : public KeySender {
public:
    explicit RecordingKeySender(Clock& clock) : clock_(clock) {}

    void Send(unsigned virtualKey, bool release) override {
        if (virtualKey >= kKeyCount) return;  // no such key on a keyboard
        sent_.push_back({virtualKey, release, clock_.NowMs()});
        guardsAtSend_.push_back(liveGuards_ ? *liveGuards_ : 0);
        down_[virtualKey] = !release;
    }

    const std::vector<SentKey>& Sent() const { return sent_; }
    // How many on-time guards were alive as each key was sent, counted from `live`.
    void CountGuardsFrom(const int* live) { liveGuards_ = live; }
    const std::vector<int>& GuardsAtSend() const { return guardsAtSend_; }
    bool IsDown(unsigned virtualKey) const { return virtualKey < kKeyCount && down_[virtualKey]; }
    void Clear() {
        sent_.clear();
        guardsAtSend_.clear();
    }

private:
    static constexpr unsigned kKeyCount = 256;

    Clock& clock_;
    std::vector<SentKey> sent_;
    const int* liveGuards_ = nullptr;
    std::vector<int> guardsAtSend_;
    std::array<bool, kKeyCount> down_{};
};

}  // namespace tk
