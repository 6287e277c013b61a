#include "toolkit/win32/win32_single_instance.h"

#include <windows.h>

#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

namespace {

// The owner registers its window in the moment after taking the mutex; a later start waits
// this long for it to appear.
constexpr int kFindAttempts = 60;
constexpr DWORD kFindPauseMs = 50;

UINT ShowRequestMessage() {
    static const UINT message = RegisterWindowMessageW(L"QingwuKeyCase.ShowMainWindow");
    return message;
}

// wParam: the digit, 0..9.
UINT PressRequestMessage() {
    static const UINT message = RegisterWindowMessageW(L"QingwuKeyCase.PressDigit");
    return message;
}

std::wstring InstanceName(const std::string& runDirectory) {
    const std::string key = InstanceKey(runDirectory);  // hex digits only
    return L"QingwuKeyCase-" + std::wstring(key.begin(), key.end());
}

class Win32Claim final : public InstanceClaim {
public:
    Win32Claim(UniqueKernelHandle mutex, InstanceRequests requests)
        : mutex_(std::move(mutex)), requests_(std::move(requests)) {}

    // Without the window the folder stays claimed; later starts then just end.
    void Listen(const std::wstring& className) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Win32Claim::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = className.c_str();
        class_ = WindowClass(RegisterClassExW(&wc), wc.hInstance);
        if (!class_) return;
        window_.reset(CreateWindowExW(0, class_.Name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      wc.hInstance, nullptr));
        if (window_)
            SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Win32Claim*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Copies: a request may release this claim.
        if (self && message == ShowRequestMessage()) {
            std::function<void()> show = self->requests_.show;
            if (show) show();
            return 0;
        }
        if (self && message == PressRequestMessage()) {
            std::function<void(int)> press = self->requests_.press;
            if (press && wParam <= 9) press(static_cast<int>(wParam));
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    UniqueKernelHandle mutex_;
    InstanceRequests requests_;
    WindowClass class_;  // declared before the window: it goes after it
    UniqueWindow window_;
};

// Asks the owner to show itself; the owner may bring its window to the front because this
// process, in the foreground as the one just started, allows it.
// The owner's window, waiting for it to appear; null when it does not.
HWND FindOwner(const std::wstring& className) {
    for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
        HWND owner = FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr);
        if (owner) return owner;
        Sleep(kFindPauseMs);
    }
    return nullptr;
}

void AskOwnerToShow(const std::wstring& className) {
    HWND owner = FindOwner(className);
    if (!owner) return;
    DWORD process = 0;
    GetWindowThreadProcessId(owner, &process);
    if (process) AllowSetForegroundWindow(process);
    PostMessageW(owner, ShowRequestMessage(), 0, 0);
}

}  // namespace

std::unique_ptr<InstanceClaim> Win32SingleInstance::Claim(const std::string& runDirectory,
                                                          InstanceRequests requests) {
    const std::wstring name = InstanceName(runDirectory);
    UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
    const DWORD error = GetLastError();
    if (mutex && error == ERROR_ALREADY_EXISTS) {
        AskOwnerToShow(name);
        return nullptr;
    }
    // Without a mutex nothing can tell copies apart: run as if alone.
    auto claim = std::make_unique<Win32Claim>(std::move(mutex), std::move(requests));
    claim->Listen(name);
    return claim;
}

}  // namespace tk::win32

namespace tk {

PressDelivery PressInRunningCopy(const std::string& runDirectory, int digit) {
    if (digit < 0 || digit > 9) return PressDelivery::kNotTaken;
    const std::wstring name = win32::InstanceName(runDirectory);
    // Only looks: opening the owner's mutex creates nothing.
    win32::UniqueKernelHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, (L"Local\\" + name).c_str()));
    if (!mutex) return PressDelivery::kNoCopy;
    HWND owner = win32::FindOwner(name);
    if (!owner || !PostMessageW(owner, win32::PressRequestMessage(), digit, 0)) {
        return PressDelivery::kNotTaken;
    }
    return PressDelivery::kTaken;
}

}  // namespace tk
