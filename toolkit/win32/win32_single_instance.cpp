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

std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

class Win32Claim final : public InstanceClaim {
public:
    Win32Claim(UniqueKernelHandle mutex, std::function<void()> showRequested)
        : mutex_(std::move(mutex)), showRequested_(std::move(showRequested)) {}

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
        if (self && message == ShowRequestMessage()) {
            std::function<void()> show = self->showRequested_;  // it may release this claim
            if (show) show();
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    UniqueKernelHandle mutex_;
    std::function<void()> showRequested_;
    WindowClass class_;  // declared before the window: it goes after it
    UniqueWindow window_;
};

// Asks the owner to show itself; the owner may bring its window to the front because this
// process, in the foreground as the one just started, allows it.
void AskOwnerToShow(const std::wstring& className) {
    for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
        HWND owner = FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr);
        if (owner) {
            DWORD process = 0;
            GetWindowThreadProcessId(owner, &process);
            if (process) AllowSetForegroundWindow(process);
            PostMessageW(owner, ShowRequestMessage(), 0, 0);
            return;
        }
        Sleep(kFindPauseMs);
    }
}

}  // namespace

std::unique_ptr<InstanceClaim> Win32SingleInstance::Claim(const std::string& runDirectory,
                                                          std::function<void()> showRequested) {
    const std::wstring name = L"QingwuKeyCase-" + Widen(InstanceKey(runDirectory));
    UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
    const DWORD error = GetLastError();
    if (mutex && error == ERROR_ALREADY_EXISTS) {
        AskOwnerToShow(name);
        return nullptr;
    }
    // Without a mutex nothing can tell copies apart: run as if alone.
    auto claim = std::make_unique<Win32Claim>(std::move(mutex), std::move(showRequested));
    claim->Listen(name);
    return claim;
}

}  // namespace tk::win32
