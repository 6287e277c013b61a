// The end request on the in-memory backend: scheduled on its virtual clock.
#include "tests/contract/end_request_driver.h"
#include "toolkit/fake/fake_backend.h"

std::unique_ptr<tk::Backend> MakeEndRequestBackend() {
    return std::make_unique<tk::FakeBackend>();
}

void SendEndRequest(tk::Backend& backend, int delayMs) {
    auto& fake = static_cast<tk::FakeBackend&>(backend);
    fake.RequestEndAt(fake.GetClock().NowMs() + delayMs);
}
