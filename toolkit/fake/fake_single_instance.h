#pragma once
// One copy per folder among the fake backends of this process: each backend stands for one
// process, and the claims of all of them form the "system" they share.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "toolkit/single_instance.h"

namespace tk {

class FakeSingleInstance final : public SingleInstance {
public:
    // `post` queues a request for the owning backend's UI thread, as a real channel's
    // message or socket waits for the owner's event loop.
    explicit FakeSingleInstance(std::function<void(std::function<void()>)> post = nullptr)
        : post_(std::move(post)) {}

    std::unique_ptr<InstanceClaim> Claim(const std::string& runDirectory,
                                         InstanceRequests requests) override;

    // Folders claimed by any fake backend right now, with how often each was asked to show.
    static int ShowRequests(const std::string& runDirectory);
    static bool Claimed(const std::string& runDirectory);
    // `--press digit` run against the folder: the owner handles it when it next handles
    // events (at once when its backend cannot queue).
    static PressDelivery Press(const std::string& runDirectory, int digit);

private:
    std::function<void(std::function<void()>)> post_;
};

}  // namespace tk
