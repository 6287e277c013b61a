#pragma once
// One copy per folder on Linux: the owner binds an abstract Unix socket named after the user
// and the run directory (toolkit/posix/instance_socket.h). A later start that cannot bind
// connects to it instead, which asks the owner to show its main window; `--press N` hands it
// a digit the same way.

#include "toolkit/single_instance.h"

namespace tk::qt {

class UnixSingleInstance final : public SingleInstance {
public:
    std::unique_ptr<InstanceClaim> Claim(const std::string& runDirectory,
                                         InstanceRequests requests) override;
};

}  // namespace tk::qt
