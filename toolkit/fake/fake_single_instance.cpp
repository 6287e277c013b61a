#include "toolkit/fake/fake_single_instance.h"

namespace tk {

namespace {

struct Holder {
    InstanceRequests requests;
    std::function<void(std::function<void()>)> post;
    int showRequests = 0;
};

std::map<std::string, Holder>& Holders() {
    static std::map<std::string, Holder> holders;
    return holders;
}

class FakeClaim final : public InstanceClaim {
public:
    explicit FakeClaim(std::string key) : key_(std::move(key)) {}
    ~FakeClaim() override { Holders().erase(key_); }

private:
    std::string key_;
};

}  // namespace

std::unique_ptr<InstanceClaim> FakeSingleInstance::Claim(const std::string& runDirectory,
                                                         InstanceRequests requests) {
    const std::string key = InstanceKey(runDirectory);
    auto held = Holders().find(key);
    if (held != Holders().end()) {
        ++held->second.showRequests;
        // A copy: the request may end the holder, and its claim with it.
        std::function<void()> show = held->second.requests.show;
        if (show) show();
        return nullptr;
    }
    Holders()[key] = Holder{std::move(requests), post_, 0};
    return std::make_unique<FakeClaim>(key);
}

int FakeSingleInstance::ShowRequests(const std::string& runDirectory) {
    auto held = Holders().find(InstanceKey(runDirectory));
    return held == Holders().end() ? 0 : held->second.showRequests;
}

bool FakeSingleInstance::Claimed(const std::string& runDirectory) {
    auto held = Holders().find(InstanceKey(runDirectory));
    return held != Holders().end();
}

PressDelivery FakeSingleInstance::Press(const std::string& runDirectory, int digit) {
    const std::string key = InstanceKey(runDirectory);
    auto held = Holders().find(key);
    if (held == Holders().end()) return PressDelivery::kNoCopy;
    if (digit < 0 || digit > 9) return PressDelivery::kNotTaken;
    // Looked up again on delivery: the holder may have ended meanwhile.
    auto deliver = [key, digit] {
        auto owner = Holders().find(key);
        if (owner == Holders().end()) return;
        std::function<void(int)> press = owner->second.requests.press;
        if (press) press(digit);
    };
    if (held->second.post) {
        held->second.post(deliver);
    } else {
        deliver();
    }
    return PressDelivery::kTaken;
}

}  // namespace tk
