// The end request on the Qt backend: a real SIGTERM to this process, from another thread after
// the delay, as `kill` would send it.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/contract/end_request_driver.h"

std::unique_ptr<tk::Backend> MakeEndRequestBackend() {
    static char name[] = "end_request_contract_qt";
    static char* argv[] = {name, nullptr};
    return tk::CreateBackend(1, argv);
}

void SendEndRequest(tk::Backend&, int delayMs) {
    if (delayMs == 0) {
        kill(getpid(), SIGTERM);
        return;
    }
    std::thread([delayMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(getpid(), SIGTERM);
    }).detach();
}
