// A window at the DPI of its monitor: the layout's boxes, fonts and pictures scaled from
// 96 DPI, and everything laid out again when the window moves to a monitor of another DPI.
#include <windows.h>
// commctrl.h uses the types of windows.h.
#include <commctrl.h>

#include <utility>

#include "resources/embedded.h"
#include "toolkit/win32/win32_pictures.h"
#include "toolkit/win32/win32_window.h"

namespace tk::win32 {
namespace {

constexpr int kSmallIconPixels = 16;
constexpr int kBigIconPixels = 32;

LPARAM AsParam(HICON icon) {
    return reinterpret_cast<LPARAM>(icon);
}

}  // namespace

RECT Win32Window::BoxOf(int index) const {
    const ControlLayout& design = layout_.controls[index];
    return ScaleBoxToDpi(design.x, design.y, design.width, design.height, dpi_);
}

void Win32Window::LoadWindowPictures() {
    HWND hwnd = hwnd_.get();
    if (layout_.icon != Picture::None) {
        auto iconPixels = [this](int metric, int atDesignDpi) {
            int value = SystemMetricForDpi(metric, dpi_);
            return value > 0 ? value : Scaled(atDesignDpi);
        };
        std::string_view ico = res::PictureBytes(layout_.icon);
        UniqueIcon small = IconFromIcoFile(ico, iconPixels(SM_CXSMICON, kSmallIconPixels));
        UniqueIcon big = IconFromIcoFile(ico, iconPixels(SM_CXICON, kBigIconPixels));
        // The window lets go of an icon once another replaces it; the shell keeps its own
        // copy of a tray icon, which its owner sets again at the new size.
        if (small) {
            SendMessageW(hwnd, WM_SETICON, ICON_SMALL, AsParam(small.get()));
            smallIcon_ = std::move(small);
        }
        if (big) {
            SendMessageW(hwnd, WM_SETICON, ICON_BIG, AsParam(big.get()));
            bigIcon_ = std::move(big);
        }
    }
    if (layout_.background != Picture::None) {
        banner_ = ScaledBitmapFromBmpFile(res::PictureBytes(layout_.background), dpi_, bannerSize_);
    }
}

void Win32Window::OnDpiChanged(UINT dpi, const RECT& suggested) {
    if (dpi == 0 || !hwnd_) return;
    Silence silence(*this);
    HWND hwnd = hwnd_.get();
    dpi_ = dpi;
    // The controls use the old fonts until each is given its new one.
    WindowFonts previousFonts = std::exchange(fonts_, WindowFonts(dpi));
    SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].hwnd) PlaceControl(static_cast<int>(i));
    }
    if (tooltip_) {
        SendMessageW(tooltip_.get(), WM_SETFONT,
                     reinterpret_cast<WPARAM>(fonts_.Get(FontStyle::Normal, false)), FALSE);
    }
    LoadWindowPictures();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void Win32Window::PlaceControl(int index) {
    Control& control = controls_[index];
    const ControlLayout& design = layout_.controls[index];
    RECT box = BoxOf(index);
    bool link = design.kind == ControlKind::LinkLabel;
    if (design.kind != ControlKind::ListView) {
        SendMessageW(control.hwnd, WM_SETFONT,
                     reinterpret_cast<WPARAM>(fonts_.Get(design.font, link)), FALSE);
    }
    int height = box.bottom - box.top;
    if (design.kind == ControlKind::DropDownList) height += Scaled(kDropDownListHeight);
    SetWindowPos(control.hwnd, nullptr, box.left, box.top, box.right - box.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    switch (design.kind) {
        case ControlKind::SpinEditBox:
            SetNarrowMargins(control.hwnd);
            // Buddied again, the buttons take their place beside the box at its new size.
            SendMessageW(control.spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control.hwnd), 0);
            NarrowSpinner(index);
            break;
        case ControlKind::DropDownList:
            FitDropDownHeight(index);
            break;
        case ControlKind::ListView:
            for (size_t c = 0; c < design.columns.size(); ++c) {
                SendMessageW(control.hwnd, LVM_SETCOLUMNWIDTH, c,
                             MAKELPARAM(Scaled(design.columns[c].width), 0));
            }
            FitListRows(index);
            break;
        case ControlKind::PictureBox:
            LoadPictureInto(index);
            break;
        default:
            break;
    }
}

}  // namespace tk::win32
