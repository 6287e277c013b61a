// A list box's item whose text is wider than the list: the whole text as the list's tooltip
// while the mouse is over that item.
#include <windows.h>

#include <string>

#include "toolkit/win32/win32_handles.h"
#include "toolkit/win32/win32_text.h"
#include "toolkit/win32/win32_window.h"

namespace tk::win32 {
namespace {

// The list box draws an item's text this far from the item's left edge.
constexpr int kItemTextInset = 2;

std::wstring ItemTextOf(HWND list, int item) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, item, 0);
    if (length == LB_ERR) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = SendMessageW(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

// The item under a point of the list's client area, -1 for none.
int ItemAt(HWND list, LPARAM point) {
    LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, point);
    if (HIWORD(hit) != 0) return -1;  // outside every item
    int item = LOWORD(hit);
    return item < SendMessageW(list, LB_GETCOUNT, 0, 0) ? item : -1;
}

bool CutOff(HWND list, int item, const std::wstring& text) {
    RECT box{};
    if (SendMessageW(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&box)) == LB_ERR) {
        return false;
    }
    WindowDc dc(list);
    if (!dc.Get()) return false;
    SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx + kItemTextInset > box.right - box.left;
}

}  // namespace

void Win32Window::FollowItemTip(int index, LPARAM point) {
    Control& control = controls_[index];
    std::string tip = layout_.controls[index].hint;
    if (int item = ItemAt(control.hwnd, point); item >= 0) {
        std::wstring text = ItemTextOf(control.hwnd, item);
        if (CutOff(control.hwnd, item, text)) tip = ToGbk(text);
    }
    if (tip == control.tip) return;
    control.tip = tip;
    SetTooltip(index, tip);
}

}  // namespace tk::win32
