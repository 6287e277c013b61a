#pragma once
// What a fake window asks of the backend that made it: focus bookkeeping, its clipboard and
// the end of its life. The backend implements it; the window knows nothing else of it.

#include <string>

namespace tk {

class FakeWindow;

class FakeWindowHost {
public:
    virtual void Activated(FakeWindow* window) = 0;
    virtual void Deactivated(FakeWindow* window) = 0;
    virtual void Forget(FakeWindow* window) = 0;
    virtual void ScheduleDestroy(FakeWindow* window) = 0;
    virtual void WindowDestroyed(FakeWindow* window) = 0;
    virtual const std::string& ClipboardUtf8() const = 0;  // in UTF-8

protected:
    ~FakeWindowHost() = default;
};

}  // namespace tk
