#pragma once
// One copy per folder on Windows: a named mutex per run directory marks the owner (it dies
// with the process, crash or not), and a message-only window of a per-folder class lets a
// later start find the owner and ask it to show its main window; `--press N` posts it the digit.

#include "toolkit/single_instance.h"

namespace tk::win32 {

class Win32SingleInstance final : public SingleInstance {
public:
    std::unique_ptr<InstanceClaim> Claim(const std::string& runDirectory,
                                         InstanceRequests requests) override;
};

}  // namespace tk::win32
