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
    std::unique_ptr<InstanceClaim> Claim(const std::string& runDirectory,
                                         std::function<void()> showRequested) override;

    // Folders claimed by any fake backend right now, with how often each was asked to show.
    static int ShowRequests(const std::string& runDirectory);
    static bool Claimed(const std::string& runDirectory);
};

}  // namespace tk
