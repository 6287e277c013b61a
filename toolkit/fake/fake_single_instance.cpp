#include "toolkit/fake/fake_single_instance.h"

namespace tk {

namespace {

struct Holder {
    std::function<void()> showRequested;
    int requests = 0;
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
                                                         std::function<void()> showRequested) {
    const std::string key = InstanceKey(runDirectory);
    auto held = Holders().find(key);
    if (held != Holders().end()) {
        ++held->second.requests;
        // A copy: the request may end the holder, and its claim with it.
        std::function<void()> show = held->second.showRequested;
        if (show) show();
        return nullptr;
    }
    Holders()[key] = Holder{std::move(showRequested), 0};
    return std::make_unique<FakeClaim>(key);
}

int FakeSingleInstance::ShowRequests(const std::string& runDirectory) {
    auto held = Holders().find(InstanceKey(runDirectory));
    return held == Holders().end() ? 0 : held->second.requests;
}

bool FakeSingleInstance::Claimed(const std::string& runDirectory) {
    return Holders().count(InstanceKey(runDirectory)) != 0;
}

}  // namespace tk
