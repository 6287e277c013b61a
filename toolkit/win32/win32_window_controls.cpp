// Building the controls of a window from its layout, and the per-control behaviour that the
// stock controls lack (typed characters, link and picture presses, flat buttons).
#include <windows.h>
// commctrl.h uses the types of windows.h.
#include <commctrl.h>

#include <string>
#include <utility>

#include "resources/embedded.h"
#include "toolkit/win32/win32_control_ids.h"
#include "toolkit/win32/win32_pictures.h"
#include "toolkit/win32/win32_text.h"
#include "toolkit/win32/win32_window.h"

namespace tk::win32 {
namespace {

constexpr int kSpinRangeLow = 0;
constexpr int kSpinRangeHigh = 100;
constexpr int kDropDownFitRounds = 3;

struct ControlClass {
    LPCWSTR name;
    DWORD style;
    DWORD exStyle;
};

DWORD EditAlign(TextAlign align) {
    return align == TextAlign::Center ? ES_CENTER : align == TextAlign::Right ? ES_RIGHT : ES_LEFT;
}

DWORD StaticAlign(TextAlign align) {
    return align == TextAlign::Center ? SS_CENTER : align == TextAlign::Right ? SS_RIGHT : SS_LEFT;
}

DWORD PictureStyle(Picture picture) {
    if (picture == Picture::None) return 0;
    return IsBmpFile(res::PictureBytes(picture)) ? SS_BITMAP | SS_CENTERIMAGE
                                                 : SS_ICON | SS_CENTERIMAGE;
}

ControlClass ClassOf(const ControlLayout& design) {
    switch (design.kind) {
        case ControlKind::EditBox:
        case ControlKind::SpinEditBox:
            return {WC_EDITW, ES_AUTOHSCROLL | EditAlign(design.align), WS_EX_CLIENTEDGE};
        case ControlKind::CheckBox:
            return {WC_BUTTONW, BS_AUTOCHECKBOX, 0};
        case ControlKind::DropDownList:
            return {WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 0};
        case ControlKind::ListBox:
            return {WC_LISTBOXW, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::ListView:
            return {WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE};
        case ControlKind::LinkLabel:
            return {WC_STATICW,
                    SS_NOTIFY | SS_NOPREFIX | SS_CENTERIMAGE | StaticAlign(design.align), 0};
        case ControlKind::FlatPictureButton:
            return {WC_BUTTONW, BS_OWNERDRAW, 0};
        case ControlKind::PictureBox:
            return {WC_STATICW, SS_NOTIFY | PictureStyle(design.picture), 0};
        case ControlKind::Label:
        default:
            // Labels take their clicks themselves (SS_NOTIFY) rather than passing them to
            // the window's surface; their line sits mid-height, level with the edit boxes'
            // text. A rule is an etched line.
            if (design.rule) return {WC_STATICW, SS_NOTIFY | SS_ETCHEDHORZ, 0};
            return {WC_STATICW,
                    SS_NOTIFY | SS_NOPREFIX | SS_CENTERIMAGE | StaticAlign(design.align), 0};
    }
}

}  // namespace

bool Win32Window::CreateControls() {
    controls_.resize(layout_.controls.size());
    for (size_t i = 0; i < layout_.controls.size(); ++i) {
        int index = static_cast<int>(i);
        controls_[i].kind = layout_.controls[i].kind;
        controls_[i].hwnd = CreateControl(index);
        if (!controls_[i].hwnd) return false;
        if (controls_[i].kind == ControlKind::SpinEditBox && !AttachSpinner(index)) return false;
    }
    return true;
}

HWND Win32Window::CreateControl(int index) {
    const ControlLayout& design = layout_.controls[index];
    ControlClass cls = ClassOf(design);
    DWORD style = WS_CHILD | WS_VISIBLE | cls.style;
    if (IsTabStopKind(design.kind)) style |= WS_TABSTOP;
    if (!design.enabled) style |= WS_DISABLED;
    RECT box = BoxOf(index);
    int height = box.bottom - box.top;
    if (design.kind == ControlKind::DropDownList) height += Scaled(kDropDownListHeight);
    std::wstring text =
        design.rule || design.kind == ControlKind::PictureBox ? L"" : ToWide(design.text);

    HWND hwnd = CreateWindowExW(cls.exStyle, cls.name, text.c_str(), style, box.left, box.top,
                                box.right - box.left, height, hwnd_.get(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(index))),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return nullptr;
    bool link = design.kind == ControlKind::LinkLabel;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(design.font, link)), FALSE);
    if (!SetWindowSubclass(hwnd, &ControlProc, static_cast<UINT_PTR>(index),
                           reinterpret_cast<DWORD_PTR>(this))) {
        return nullptr;
    }

    switch (design.kind) {
        case ControlKind::SpinEditBox:
            SetNarrowMargins(hwnd);
            [[fallthrough]];
        case ControlKind::EditBox:
            // No box has a length limit (the stock one stops at 32,767 characters).
            SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
            break;
        case ControlKind::CheckBox:
            SendMessageW(hwnd, BM_SETCHECK, design.checked ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case ControlKind::DropDownList:
            for (const std::string& item : design.items) {
                SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
            }
            controls_[index].hwnd = hwnd;
            FitDropDownHeight(index);
            break;
        case ControlKind::ListBox:
            for (const std::string& item : design.items) {
                SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
            }
            break;
        case ControlKind::ListView:
            controls_[index].hwnd = hwnd;
            FillListView(index);
            break;
        case ControlKind::PictureBox:
            controls_[index].hwnd = hwnd;
            LoadPictureInto(index);
            break;
        default:
            break;
    }
    return hwnd;
}

bool Win32Window::AttachSpinner(int index) {
    Control& control = controls_[index];
    const ControlLayout& design = layout_.controls[index];
    // No UDS_SETBUDDYINT: the buttons only report; the text is the program's business.
    DWORD style = WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    if (!design.enabled) style |= WS_DISABLED;
    control.spinner =
        CreateWindowExW(0, UPDOWN_CLASSW, nullptr, style, 0, 0, 0, 0, hwnd_.get(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(SpinnerId(index))),
                        GetModuleHandleW(nullptr), nullptr);
    if (!control.spinner) return false;
    // The buddy shrinks to make room, so edit and buttons together fill the layout's box.
    SendMessageW(control.spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control.hwnd), 0);
    SendMessageW(control.spinner, UDM_SETRANGE32, kSpinRangeLow, kSpinRangeHigh);
    SendMessageW(control.spinner, UDM_SETPOS32, 0, (kSpinRangeLow + kSpinRangeHigh) / 2);
    NarrowSpinner(index);
    return true;
}

void Win32Window::SetNarrowMargins(HWND edit) {
    // Narrow boxes: the font's default margins would hide a digit of "100".
    int margin = Scaled(1);
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
}

void Win32Window::NarrowSpinner(int index) {
    // The stock buttons are a scroll bar wide, which leaves a 40-pixel box too little room
    // for three digits: slimmer buttons, and the edit box takes the pixels back. At another
    // DPI they are as wide as the layout scaled, so box and buttons fill it together.
    const Control& control = controls_[index];
    RECT box = BoxOf(index);
    RECT buttons{}, edit{};
    if (!GetWindowRect(control.spinner, &buttons) || !GetWindowRect(control.hwnd, &edit)) return;
    int spinnerWidth = Scaled(kSpinnerWidth);
    int overlap = edit.right - buttons.left;  // the buttons sit on the edit's border
    SetWindowPos(control.spinner, nullptr, box.right - spinnerWidth, box.top, spinnerWidth,
                 buttons.bottom - buttons.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(control.hwnd, nullptr, box.left, box.top,
                 box.right - box.left - spinnerWidth + overlap, edit.bottom - edit.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::LoadPictureInto(int index) {
    Control& control = controls_[index];
    const ControlLayout& design = layout_.controls[index];
    if (design.picture == Picture::None) return;
    std::string_view bytes = res::PictureBytes(design.picture);
    RECT box = BoxOf(index);
    int width = box.right - box.left, height = box.bottom - box.top;
    // A picture loaded again (at another DPI) replaces the one the control shows.
    if (IsBmpFile(bytes)) {
        SIZE size{};
        UniqueBitmap bitmap = ScaledBitmapFromBmpFile(bytes, dpi_, size);
        if (bitmap) {
            auto previous = reinterpret_cast<HBITMAP>(SendMessageW(
                control.hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get())));
            // A control that copied the previous bitmap hands the copy back, ours to delete.
            if (previous && previous != control.bitmap.get()) DeleteObject(previous);
            control.bitmap = std::move(bitmap);
        }
    } else {
        UniqueIcon icon = IconFromIcoFile(bytes, width < height ? width : height);
        if (icon) {
            SendMessageW(control.hwnd, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
            control.icon = std::move(icon);
        }
    }
    // Pictures resize their static; the layout's box wins.
    SetWindowPos(control.hwnd, nullptr, box.left, box.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::FillListView(int index) {
    HWND view = controls_[index].hwnd;
    const ControlLayout& design = layout_.controls[index];
    DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    for (size_t c = 0; c < design.columns.size(); ++c) {
        std::wstring title = ToWide(design.columns[c].title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = Scaled(design.columns[c].width);
        column.pszText = title.data();
        column.iSubItem = static_cast<int>(c);
        SendMessageW(view, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    for (int row = 0; row < design.rows; ++row) {
        std::wstring number = std::to_wstring(row);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = number.data();
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    FitListRows(index);
}

void Win32Window::FitDropDownHeight(int index) {
    // The closed box's height follows its item height; make it the layout's height. The
    // height set is not always the one read back (Wine adds two pixels to it), so the box
    // is measured after each change and what is left over corrected.
    HWND combo = controls_[index].hwnd;
    RECT wanted = BoxOf(index);
    LRESULT itemHeight = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (itemHeight == CB_ERR) return;
    for (int round = 0; round < kDropDownFitRounds; ++round) {
        RECT box{};
        if (!GetWindowRect(combo, &box)) return;
        int difference = (wanted.bottom - wanted.top) - (box.bottom - box.top);
        if (difference == 0 || itemHeight + difference <= 0) return;
        itemHeight += difference;
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
    }
}

void Win32Window::AddTooltips() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        const std::string& hint = layout_.controls[i].hint;
        if (!hint.empty()) SetTooltip(static_cast<int>(i), hint);
    }
}

HWND Win32Window::Tooltips() {
    if (!tooltip_) {
        tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr));
        if (!tooltip_) return nullptr;
        SendMessageW(tooltip_.get(), WM_SETFONT,
                     reinterpret_cast<WPARAM>(fonts_.Get(FontStyle::Normal, false)), FALSE);
    }
    return tooltip_.get();
}

void Win32Window::SetTooltip(int index, const std::string& tip) {
    HWND tooltips = Tooltips();
    if (!tooltips) return;
    std::wstring text = ToWide(tip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_.get();
    tool.uId = reinterpret_cast<UINT_PTR>(controls_[index].hwnd);
    SendMessageW(tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (text.empty()) return;
    tool.lpszText = text.data();
    SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32Window::DrawFlatButton(const DRAWITEMSTRUCT& item) {
    int index = IndexOf(item.hwndItem);
    if (index < 0 || controls_[index].kind != ControlKind::FlatPictureButton) return;
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, background_);
    bool pressed = item.itemState & ODS_SELECTED;
    // Flat until touched: a thin raised edge under the mouse, sunken while pressed.
    if (pressed) {
        DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
    } else if (controls_[index].hot) {
        DrawEdge(dc, &box, BDR_RAISEDINNER, BF_RECT);
    }
    int length = GetWindowTextLengthW(item.hwndItem);
    std::wstring caption(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    int copied = GetWindowTextW(item.hwndItem, caption.data(), static_cast<int>(caption.size()));
    caption.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    RECT textBox = box;
    if (pressed) OffsetRect(&textBox, 1, 1);
    SelectedObject font(dc, fonts_.Get(layout_.controls[index].font, false));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textBox,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        DrawFocusRect(dc, &box);
    }
}

LRESULT CALLBACK Win32Window::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR index, DWORD_PTR self) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, &ControlProc, index);
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    return reinterpret_cast<Win32Window*>(self)->OnControlMessage(hwnd, static_cast<int>(index),
                                                                  message, wParam, lParam);
}

LRESULT Win32Window::OnControlMessage(HWND hwnd, int index, UINT message, WPARAM wParam,
                                      LPARAM lParam) {
    switch (controls_[index].kind) {
        case ControlKind::EditBox:
        case ControlKind::SpinEditBox:
            if (message == WM_CHAR) return OnEditChar(hwnd, index, wParam, lParam);
            if (message == WM_IME_CHAR) return OnEditImeChars(hwnd, wParam);
            if (message == WM_KILLFOCUS) {
                std::shared_ptr<bool> alive = alive_;
                LRESULT result = OnEditComposition(hwnd, index, message, wParam, lParam);
                if (*alive && !silent_) Report(index, UserEvent::FocusLost);
                return result;
            }
            if (message == WM_IME_STARTCOMPOSITION || message == WM_IME_ENDCOMPOSITION) {
                return OnEditComposition(hwnd, index, message, wParam, lParam);
            }
            if (message == WM_GETDLGCODE) {
                // Enter is a character for an edit box, and so is Esc for a box whose handler
                // wants it: keep them from the dialog manager, which would do nothing or
                // close the window. Any other box leaves Esc to close the window.
                LRESULT code = DefSubclassProc(hwnd, message, wParam, lParam);
                const auto* msg = reinterpret_cast<const MSG*>(lParam);
                bool keep = msg && msg->message == WM_KEYDOWN &&
                            (msg->wParam == VK_RETURN ||
                             (msg->wParam == VK_ESCAPE && sink_ && sink_->WantsEscape(index)));
                if (keep) code |= DLGC_WANTMESSAGE;
                return code;
            }
            break;
        case ControlKind::LinkLabel:
            if (message == WM_SETCURSOR) {
                SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649) /* IDC_HAND */));
                return TRUE;
            }
            [[fallthrough]];
        case ControlKind::PictureBox:
            // A quick second press arrives as a double click: it is a press all the same.
            if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
                Report(index, UserEvent::MousePressed);
                return 0;
            }
            break;
        case ControlKind::ListBox:
            if (message == WM_MOUSEMOVE) FollowItemTip(index, lParam);
            break;
        case ControlKind::FlatPictureButton:
            if (message == WM_MOUSEMOVE && !controls_[index].hot) {
                controls_[index].hot = true;
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
                TrackMouseEvent(&track);
                InvalidateRect(hwnd, nullptr, FALSE);
            } else if (message == WM_MOUSELEAVE) {
                controls_[index].hot = false;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::OnEditChar(HWND hwnd, int index, WPARAM wParam, LPARAM lParam) {
    auto unit = static_cast<wchar_t>(wParam);
    // A character outside the basic plane comes as two halves; GBK has none of them, so
    // the pair is one '?' (reported with its second half).
    if (IS_HIGH_SURROGATE(unit)) return 0;
    int code = IS_LOW_SURROGATE(unit) ? kCharNotGbk : GbkCodeOf(unit);
    if (code == '?' && unit != L'?') code = kCharNotGbk;
    if (!sink_) return DefSubclassProc(hwnd, WM_CHAR, wParam, lParam);
    std::shared_ptr<bool> alive = alive_;
    bool accepted = sink_->OnCharInput(index, code);
    if (!*alive || !IsWindow(hwnd) || !accepted) return 0;
    wchar_t replacement = UnitOfGbkCode(code);
    if (replacement == 0 && code != 0) return 0;  // a code that names no character
    // A printable character or Backspace changes the text as typing; Ctrl+V pastes, Ctrl+Z
    // undoes: those are no typing. A handler run by the change may type again meanwhile.
    bool typing = code == 8 || (code >= 32 && code != 127);
    int outer = std::exchange(typingInto_, typing ? index : -1);
    LRESULT result = DefSubclassProc(hwnd, WM_CHAR, replacement, lParam);
    if (*alive) typingInto_ = outer;
    return result;
}

LRESULT Win32Window::OnEditImeChars(HWND hwnd, WPARAM wParam) {
    // An input method that hands over its text as characters (Wine's does) posts them all at
    // once: they go in together, as one insertion, as a commit does elsewhere. They never were
    // typed characters, so the character handler does not see them.
    std::wstring text;
    auto add = [&text](WPARAM unit) {
        if (unit >= 32 && unit != 127) text.push_back(static_cast<wchar_t>(unit));
    };
    add(wParam);
    MSG next;
    while (PeekMessageW(&next, hwnd, WM_IME_CHAR, WM_IME_CHAR, PM_REMOVE)) add(next.wParam);
    if (!text.empty()) {
        SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return 0;
}

LRESULT Win32Window::OnEditComposition(HWND hwnd, int index, UINT message, WPARAM wParam,
                                       LPARAM lParam) {
    // The box shows an input method's composition in its text, with a change at every step;
    // only the text it ends with counts, checked once as one change.
    if (message == WM_IME_STARTCOMPOSITION) controls_[index].composing = true;
    std::shared_ptr<bool> alive = alive_;
    LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (!*alive || message == WM_IME_STARTCOMPOSITION) return result;
    Control& control = controls_[index];
    if (!control.composing) return result;
    control.composing = false;
    if (std::exchange(control.changedWhileComposing, false) && !silent_) {
        Report(index, UserEvent::TextChanged, kChangedOtherwise);
    }
    return result;
}

}  // namespace tk::win32
