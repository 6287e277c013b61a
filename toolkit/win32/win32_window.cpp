#include "toolkit/win32/win32_window.h"

#include <commctrl.h>

#include <utility>

#include "resources/embedded.h"
#include "toolkit/win32/win32_control_ids.h"
#include "toolkit/win32/win32_pictures.h"
#include "toolkit/win32/win32_text.h"
#include "toolkit/win32/win32_window_host.h"

namespace tk::win32 {
namespace {

constexpr COLORREF kLinkColor = RGB(0, 0, 255);

struct FrameStyle {
    DWORD style;
    DWORD exStyle;
};

FrameStyle StyleOf(WindowFrame frame) {
    switch (frame) {
        case WindowFrame::BorderlessDialog:
            return {WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN,
                    WS_EX_CLIENTEDGE | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT};
        case WindowFrame::FixedWithCaption:
        default:
            return {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                    WS_EX_APPWINDOW | WS_EX_CONTROLPARENT};
    }
}

RECT WorkArea() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return area;
}

bool IsEditKind(ControlKind kind) {
    return kind == ControlKind::EditBox || kind == ControlKind::SpinEditBox;
}

}  // namespace

Win32Window::Win32Window(Win32WindowHost& backend, const WindowLayout& layout, EventSink& sink)
    : backend_(backend), layout_(layout), sink_(&sink) {
    if (layout_.whiteBackground) {
        background_ = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        backgroundColor_ = RGB(255, 255, 255);
    } else {
        background_ = GetSysColorBrush(COLOR_BTNFACE);
        backgroundColor_ = GetSysColor(COLOR_BTNFACE);
    }
}

Win32Window::~Win32Window() {
    *alive_ = false;
    sink_ = nullptr;  // the owner is going away: destruction from here is not reported
    // The handle stays set while the teardown messages arrive; WM_NCDESTROY releases it.
    if (hwnd_) DestroyWindow(hwnd_.get());
}

bool Win32Window::Create(LPCWSTR windowClass) {
    Silence silence(*this);
    FrameStyle frame = StyleOf(layout_.frame);
    SIZE outer = OuterSizeAt(kDesignDpi);
    RECT area = WorkArea();
    int x = area.left + (area.right - area.left - outer.cx) / 2;
    int y = area.top + (area.bottom - area.top - outer.cy) / 2;

    HWND created =
        CreateWindowExW(frame.exStyle, windowClass, ToWide(layout_.caption).c_str(), frame.style, x,
                        y, outer.cx, outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!created) return false;
    backend_.Adopt(created);

    // Not shown yet: on a screen of another DPI the window takes its size there, centred.
    dpi_ = WindowDpi(created);
    if (dpi_ != kDesignDpi) {
        fonts_ = WindowFonts(dpi_);
        outer = OuterSizeAt(dpi_);
        x = area.left + (area.right - area.left - outer.cx) / 2;
        y = area.top + (area.bottom - area.top - outer.cy) / 2;
        SetWindowPos(created, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LoadWindowPictures();
    if (!CreateControls()) {
        sink_ = nullptr;  // a window that never was is not reported as destroyed
        DestroyWindow(created);
        return false;
    }
    AddTooltips();
    ShowWindow(created, SW_SHOW);
    UpdateWindow(created);
    created_ = true;
    return true;
}

SIZE Win32Window::OuterSizeAt(UINT dpi) const {
    FrameStyle frame = StyleOf(layout_.frame);
    bool outerGiven = layout_.outerWidth > 0 && layout_.outerHeight > 0;
    if (dpi == kDesignDpi && outerGiven) return {layout_.outerWidth, layout_.outerHeight};
    // The client area the layout has at 96 DPI, grown with the DPI, in the frame the system
    // draws at that DPI (some systems and Wine do not scale the frame with the content).
    SIZE client{layout_.clientWidth, layout_.clientHeight};
    if (outerGiven) {
        RECT frameAtDesignDpi{};
        AdjustWindowRectForDpi(frameAtDesignDpi, frame.style, frame.exStyle, kDesignDpi);
        client = {layout_.outerWidth - (frameAtDesignDpi.right - frameAtDesignDpi.left),
                  layout_.outerHeight - (frameAtDesignDpi.bottom - frameAtDesignDpi.top)};
    }
    RECT outer{0, 0, ScaleToDpi(client.cx, dpi), ScaleToDpi(client.cy, dpi)};
    if (dpi == kDesignDpi) {
        AdjustWindowRectEx(&outer, frame.style, FALSE, frame.exStyle);
    } else {
        AdjustWindowRectForDpi(outer, frame.style, frame.exStyle, dpi);
    }
    return {outer.right - outer.left, outer.bottom - outer.top};
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_.reset(hwnd);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        DefWindowProcW(hwnd, message, wParam, lParam);
        self->OnFinalDestroy(hwnd);  // may delete self
        return 0;
    }
    // Every message goes through the window's procedure chain, as it would through a
    // procedure set with SetWindowLongPtr: the shell's broadcasts, the tray icon's callback and
    // messages nobody listed reach the hooks, and a message a hook keeps never gets to
    // HandleMessage or DefWindowProc. Messages during creation come before the Window holding
    // the chain has this native window, and the last ones after it let go (sink_ cleared).
    if (self->created_ && self->sink_) {
        return static_cast<LRESULT>(self->sink_->OnNativeMessage(message, wParam, lParam));
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT Win32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_.get();
    switch (message) {
        case WM_COMMAND:
            return OnCommand(wParam, lParam);
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_CTLCOLORSTATIC:
            return OnControlColor(message, wParam, lParam);
        case WM_CTLCOLOREDIT:
            return OnEditColor(wParam, lParam);
        case WM_DRAWITEM:
            DrawFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_ERASEBKGND:
            PaintBackground(reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_ACTIVATE:
            OnActivate(wParam);
            return 0;
        case WM_LBUTTONDOWN:
            // A press beside the controls takes the keyboard from them: Esc then closes.
            SetFocus(hwnd);
            Report(-1, UserEvent::MousePressed);
            return 0;
        case WM_DPICHANGED:
            // Moved to a monitor of another DPI (or its scale changed): the system suggests
            // the new rectangle.
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_NCLBUTTONDOWN:
            // Sent by code from a control's press: that control may hold the mouse, and the
            // move on a caption press needs it free to follow the mouse.
            if (wParam == HTCAPTION) ReleaseCapture();
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_DESTROY:
            tooltip_.reset();
            return 0;
        case WM_ENDSESSION:
            // The session ends: the process may be ended as soon as this returns.
            if (wParam) backend_.OnSessionEnding();
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT Win32Window::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (lParam == 0) {
        // From the dialog manager: Esc asks for IDCANCEL, Enter for IDOK (which does nothing).
        if (id == IDCANCEL && layout_.escCloses) PostMessageW(hwnd_.get(), WM_CLOSE, 0, 0);
        return 0;
    }
    int index = IndexOf(reinterpret_cast<HWND>(lParam));
    if (index < 0 || ControlIndexOfId(id, static_cast<int>(controls_.size())) != index) return 0;
    switch (controls_[index].kind) {
        case ControlKind::EditBox:
        case ControlKind::SpinEditBox:
            if (code == EN_CHANGE && !silent_) OnEditChanged(index);
            break;
        case ControlKind::CheckBox:
            if (code == BN_CLICKED) Report(index, UserEvent::Clicked);
            break;
        case ControlKind::FlatPictureButton:
            // A quick second click arrives as a double click; it is a click all the same.
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED) Report(index, UserEvent::Clicked);
            break;
        case ControlKind::DropDownList:
            if (code == CBN_SELCHANGE && !silent_) Report(index, UserEvent::ItemSelected);
            break;
        case ControlKind::ListBox:
            if (code == LBN_SELCHANGE && !silent_) Report(index, UserEvent::ItemSelected);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT Win32Window::OnNotify(const NMHDR& header) {
    int index = IndexOf(header.hwndFrom);
    if (index < 0) return 0;
    const Control& control = controls_[index];
    if (control.kind == ControlKind::SpinEditBox && header.hwndFrom == control.spinner) {
        if (header.code != UDN_DELTAPOS) return 0;
        // The range is ours (0..100, position kept in the middle): up is a positive delta.
        const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
        if (change.iDelta != 0) Report(index, UserEvent::Spin, change.iDelta > 0 ? 1 : -1);
        return TRUE;  // the buttons change nothing themselves
    }
    if (control.kind == ControlKind::ListView && header.code == NM_CUSTOMDRAW) {
        return OnListCustomDraw(index, header);
    }
    if (control.kind == ControlKind::ListView) {
        if (header.code == LVN_ITEMCHANGED) {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            bool focusArrived = (change.uChanged & LVIF_STATE) &&
                                (change.uNewState & LVIS_FOCUSED) &&
                                !(change.uOldState & LVIS_FOCUSED);
            if (focusArrived && change.iItem >= 0 && !silent_) {
                Report(index, UserEvent::RowFocused, change.iItem);
            }
        } else if (header.code == NM_CLICK) {
            Report(index, UserEvent::Clicked);
        }
    }
    return 0;
}

LRESULT Win32Window::OnControlColor(UINT message, WPARAM wParam, LPARAM lParam) {
    int index = IndexOf(reinterpret_cast<HWND>(lParam));
    // Read-only and disabled edit boxes keep the system's colours.
    if (index < 0 || IsEditKind(controls_[index].kind)) {
        return DefWindowProcW(hwnd_.get(), message, wParam, lParam);
    }
    auto dc = reinterpret_cast<HDC>(wParam);
    bool link = controls_[index].kind == ControlKind::LinkLabel;
    SetTextColor(dc, link ? kLinkColor : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, backgroundColor_);
    return reinterpret_cast<LRESULT>(background_);
}

LRESULT Win32Window::OnEditColor(WPARAM wParam, LPARAM lParam) {
    int index = IndexOf(reinterpret_cast<HWND>(lParam));
    if (index < 0 || !controls_[index].warned) {
        return DefWindowProcW(hwnd_.get(), WM_CTLCOLOREDIT, wParam, lParam);
    }
    COLORREF tint = RGB((kWarningTint >> 16) & 0xFF, (kWarningTint >> 8) & 0xFF, kWarningTint & 0xFF);
    if (!warningTint_) warningTint_.reset(CreateSolidBrush(tint));
    auto dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, tint);
    return reinterpret_cast<LRESULT>(warningTint_.get());
}

void Win32Window::PaintBackground(HDC dc) {
    RECT client{};
    GetClientRect(hwnd_.get(), &client);
    FillRect(dc, &client, background_);
    if (!banner_) return;
    MemoryDc memory(dc);
    if (!memory.Get()) return;
    SelectedObject selected(memory.Get(), banner_.get());
    BitBlt(dc, 0, 0, bannerSize_.cx, bannerSize_.cy, memory.Get(), 0, 0, SRCCOPY);
}

void Win32Window::OnActivate(WPARAM wParam) {
    HWND hwnd = hwnd_.get();
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) lastFocus_ = focus;
        return;
    }
    if (HIWORD(wParam)) return;  // activated while minimised: nothing to focus yet
    // Like a dialog: give the focus back where it was (the window itself after a press
    // beside the controls), else to the first tab stop.
    HWND target = lastFocus_;
    if (target == hwnd) {
        SetFocus(hwnd);
        return;
    }
    if (!target || !IsWindow(target) || !IsChild(hwnd, target) || !IsWindowEnabled(target)) {
        target = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    }
    SetFocus(target && target != hwnd && IsChild(hwnd, target) ? target : hwnd);
}

void Win32Window::OnFinalDestroy(HWND hwnd) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    static_cast<void>(hwnd_.release());  // already null when the destructor destroys it
    for (Control& control : controls_) control.hwnd = control.spinner = nullptr;
    backend_.Forget(hwnd);
    EventSink* sink = std::exchange(sink_, nullptr);
    if (sink) sink->OnDestroyed();  // last: the handler may delete this window object
}

void Win32Window::OnEditChanged(int index) {
    Control& control = controls_[index];
    // The composition shown in the box is not text yet: the change counts once it is done.
    if (control.composing) {
        control.changedWhileComposing = true;
        return;
    }
    Report(index, UserEvent::TextChanged,
           typingInto_ == index ? kChangedByTyping : kChangedOtherwise);
}

void Win32Window::Report(int control, UserEvent event, int arg) {
    if (sink_) sink_->OnUserEvent(control, event, arg);
}

// ---- The window itself ----

bool Win32Window::IsVisible() {
    return hwnd_ && IsWindowVisible(hwnd_.get());
}

void Win32Window::SetVisible(bool visible) {
    if (hwnd_) ShowWindow(hwnd_.get(), visible ? SW_SHOW : SW_HIDE);
}

bool Win32Window::IsTopmost() {
    return hwnd_ && (GetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void Win32Window::SetTopmost(bool topmost) {
    if (!hwnd_) return;
    SetWindowPos(hwnd_.get(), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

ShowState Win32Window::GetShowState() {
    if (!hwnd_) return ShowState::Normal;
    if (IsIconic(hwnd_.get())) return ShowState::Minimized;
    if (IsZoomed(hwnd_.get())) return ShowState::Maximized;
    return ShowState::Normal;
}

void Win32Window::SetShowState(ShowState state) {
    if (!hwnd_) return;
    int command = state == ShowState::Minimized   ? SW_MINIMIZE
                  : state == ShowState::Maximized ? SW_MAXIMIZE
                                                  : SW_RESTORE;
    ShowWindow(hwnd_.get(), command);
}

void Win32Window::Activate() {
    HWND hwnd = hwnd_.get();
    if (!hwnd) return;
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
    BringWindowToTop(hwnd);
    SetActiveWindow(hwnd);
}

std::uintptr_t Win32Window::NativeHandle() {
    return reinterpret_cast<std::uintptr_t>(hwnd_.get());
}

std::intptr_t Win32Window::SendMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    if (!hwnd_) return 0;
    return SendMessageW(hwnd_.get(), message, wParam, lParam);
}

std::intptr_t Win32Window::DefaultMessage(unsigned message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    if (!hwnd_) return 0;
    return HandleMessage(message, wParam, lParam);
}

void Win32Window::DestroyLater() {
    if (hwnd_) backend_.DestroyLater(hwnd_.get());
}

// ---- Lookup ----

int Win32Window::IndexOf(HWND control) const {
    if (!control) return -1;
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].hwnd == control || controls_[i].spinner == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const Win32Window::Control* Win32Window::Find(int index) const {
    if (index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
    return controls_[index].hwnd ? &controls_[index] : nullptr;
}

HWND Win32Window::ControlWindow(int index) const {
    if (index == -1) return hwnd_.get();
    const Control* control = Find(index);
    return control ? control->hwnd : nullptr;
}

}  // namespace tk::win32
