#include "toolkit/win32/win32_backend.h"

#include <commctrl.h>

#include <algorithm>

#include "toolkit/win32/win32_text.h"
#include "toolkit/win32/win32_window.h"

namespace tk::win32 {
namespace {

constexpr wchar_t kWindowClassName[] = L"QingwuWindow";
constexpr wchar_t kPumpClassName[] = L"QingwuPump";
constexpr UINT_PTR kDrainTimerId = 1;
constexpr UINT kDrainIntervalMs = 10;
// Posted to the pump window so that destruction asked for inside a modal loop (a message
// box) happens as soon as the asking handler has returned to that loop.
constexpr UINT kRunDestroysMessage = WM_APP + 1;
constexpr unsigned kButtonBits = 0x0F;

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

WindowClass Register(LPCWSTR name, WNDPROC procedure, HCURSOR cursor) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = Instance();
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    return WindowClass(RegisterClassExW(&wc), Instance());
}

}  // namespace

Win32Backend::Win32Backend() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS |
                     ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    windowClass_ = Register(kWindowClassName, &Win32Window::WindowProc,
                            LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */));
    pumpClass_ = Register(kPumpClassName, &Win32Backend::PumpProc, nullptr);
    if (pumpClass_) {
        pump_.reset(CreateWindowExW(0, pumpClass_.Name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    Instance(), nullptr));
        if (pump_) SetWindowLongPtrW(pump_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

Win32Backend::~Win32Backend() {
    drainTimer_.Reset();
    if (pump_) SetWindowLongPtrW(pump_.get(), GWLP_USERDATA, 0);
}

std::unique_ptr<NativeWindow> Win32Backend::CreateNativeWindow(const WindowLayout& layout,
                                                               EventSink& sink) {
    if (!windowClass_) return nullptr;
    Win32WindowHost& host = *this;
    auto window = std::make_unique<Win32Window>(host, layout, sink);
    if (!window->Create(windowClass_.Name())) return nullptr;
    return window;
}

int Win32Backend::NativeMessageBox(const std::string& text, const std::string& caption,
                                   unsigned style) {
    bool okAlone = (style & kButtonBits) == MB_OK;
    int result = 0;
    {
        // The box's own loop dispatches our messages; drains keep running on the timer.
        Nesting nesting(depth_);
        result = MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(caption).c_str(), style);
    }
    RunDueDestroys();
    if (result == 0) return okAlone ? IDOK : IDCANCEL;
    // Esc closes a box with a lone OK button; Windows reports that as OK.
    if (okAlone && result == IDCANCEL) return IDOK;
    return result;
}

void Win32Backend::RunMessageLoop() {
    quit_ = false;
    Nesting nesting(depth_);
    RunDueDestroys();
    while (!quit_ && !windows_.empty()) {
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;  // WM_QUIT posted by someone, or a broken queue
        Dispatch(msg);
        RunDueDestroys();
    }
    quit_ = false;
}

void Win32Backend::ProcessPendingEvents() {
    Nesting nesting(depth_);
    RunDueDestroys();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        Dispatch(msg);
        RunDueDestroys();
    }
    DrainSources();
    RunDueDestroys();
}

int Win32Backend::AddEventSource(std::function<void()> drain) {
    int id = nextSourceId_++;
    sources_[id] = std::move(drain);
    UpdateDrainTimer();
    return id;
}

void Win32Backend::RemoveEventSource(int id) {
    sources_.erase(id);
    UpdateDrainTimer();
}

void Win32Backend::Adopt(HWND window) {
    windows_.push_back(window);
}

void Win32Backend::Forget(HWND window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    std::erase_if(destroys_, [window](const DestroyRequest& r) { return r.window == window; });
}

void Win32Backend::DestroyLater(HWND window) {
    destroys_.push_back({window, depth_});
    if (pump_) PostMessageW(pump_.get(), kRunDestroysMessage, 0, 0);
}

LRESULT CALLBACK Win32Backend::PumpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WM_TIMER && wParam == kDrainTimerId) {
        self->DrainSources();
        self->RunDueDestroys();
        return 0;
    }
    if (self && message == kRunDestroysMessage) {
        self->RunDueDestroys();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32Backend::Dispatch(MSG& msg) {
    // Keyboard navigation (Tab, Esc) the way dialogs have it, in every window of ours.
    if (msg.hwnd) {
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root && IsOurs(root) && IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool Win32Backend::IsOurs(HWND window) const {
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void Win32Backend::DrainSources() {
    // A drain may add or remove sources: walk a snapshot of the ids.
    std::vector<int> ids;
    ids.reserve(sources_.size());
    for (const auto& entry : sources_) ids.push_back(entry.first);
    for (int id : ids) {
        auto it = sources_.find(id);
        if (it == sources_.end()) continue;
        std::function<void()> drain = it->second;
        drain();
    }
}

void Win32Backend::UpdateDrainTimer() {
    if (sources_.empty()) {
        drainTimer_.Reset();
    } else if (!drainTimer_ && pump_) {
        if (SetTimer(pump_.get(), kDrainTimerId, kDrainIntervalMs, nullptr)) {
            drainTimer_ = UniqueTimer(pump_.get(), kDrainTimerId);
        }
    }
}

void Win32Backend::RunDueDestroys() {
    // Due: asked for outside any loop, or by a handler this loop (or a deeper one) ran and
    // that has returned. A handler still running further out keeps its window until then.
    for (;;) {
        auto due = std::find_if(
            destroys_.begin(), destroys_.end(),
            [this](const DestroyRequest& r) { return r.depth == 0 || r.depth >= depth_; });
        if (due == destroys_.end()) return;
        HWND window = due->window;
        destroys_.erase(due);
        if (IsOurs(window)) DestroyWindow(window);
    }
}

}  // namespace tk::win32

namespace tk {

std::unique_ptr<Backend> CreateBackend(int, char**) {
    return std::make_unique<win32::Win32Backend>();
}

}  // namespace tk
