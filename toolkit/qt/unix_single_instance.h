#pragma once
// One copy per folder on Linux: the owner binds an abstract Unix socket named after the user
// and the run directory. The name vanishes with the process, crash or not, and no file is
// left behind; a later start that cannot bind connects to it instead, which asks the owner
// to show its main window.

#include "toolkit/single_instance.h"

namespace tk::qt {

class UnixSingleInstance final : public SingleInstance {
public:
    std::unique_ptr<InstanceClaim> Claim(const std::string& runDirectory,
                                         std::function<void()> showRequested) override;
};

}  // namespace tk::qt
