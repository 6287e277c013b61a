// The primitive control operations of a window: reads and silent writes.
#include <windows.h>
// commctrl.h uses the types of windows.h.
#include <commctrl.h>

#include <vector>

#include "toolkit/win32/win32_text.h"
#include "toolkit/win32/win32_window.h"

namespace tk::win32 {
namespace {

LPARAM TextParam(const std::wstring& text) {
    return reinterpret_cast<LPARAM>(text.c_str());
}

// Messages of list boxes and of the list inside a drop-down list, side by side.
struct ListMessages {
    UINT add, insert, remove, reset, count, textLength, text, getSelection, setSelection;
    LRESULT error;
};

constexpr ListMessages kListBox{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                LB_GETCOUNT,  LB_GETTEXTLEN,   LB_GETTEXT,      LB_GETCURSEL,
                                LB_SETCURSEL, LB_ERR};
constexpr ListMessages kComboBox{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                 CB_GETCOUNT,  CB_GETLBTEXTLEN, CB_GETLBTEXT,    CB_GETCURSEL,
                                 CB_SETCURSEL, CB_ERR};

const ListMessages* ListMessagesOf(ControlKind kind) {
    if (kind == ControlKind::ListBox) return &kListBox;
    if (kind == ControlKind::DropDownList) return &kComboBox;
    return nullptr;
}

std::string ListItemText(HWND list, const ListMessages& m, int index) {
    LRESULT length = SendMessageW(list, m.textLength, index, 0);
    if (length == m.error || length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    LRESULT copied = SendMessageW(list, m.text, index, reinterpret_cast<LPARAM>(buffer.data()));
    if (copied == m.error || copied <= 0) return {};
    return ToGbk(std::wstring(buffer.data(), static_cast<size_t>(copied)));
}

void SetListViewSelection(HWND view, int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (row < 0) {
        SendMessageW(view, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&state));
        return;
    }
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(view, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(view, LVM_SETSELECTIONMARK, 0, row);
    SendMessageW(view, LVM_ENSUREVISIBLE, row, FALSE);
}

}  // namespace

std::string Win32Window::GetText(int control) {
    HWND hwnd = ControlWindow(control);
    return hwnd ? WindowTextOf(hwnd) : std::string();
}

void Win32Window::SetText(int control, const std::string& text) {
    HWND hwnd = ControlWindow(control);
    if (!hwnd) return;
    Silence silence(*this);
    SetWindowTextOf(hwnd, text);
    bool edit = control >= 0 && (controls_[control].kind == ControlKind::EditBox ||
                                 controls_[control].kind == ControlKind::SpinEditBox);
    if (edit && GetFocus() == hwnd) {
        // The user is typing here: go on after the new text rather than before it.
        int length = GetWindowTextLengthW(hwnd);
        SendMessageW(hwnd, EM_SETSEL, length, length);
    }
}

void Win32Window::SetCaret(int control, std::size_t offset) {
    HWND hwnd = ControlWindow(control);
    if (!hwnd || control < 0) return;
    Silence silence(*this);
    int index = WideIndexOfGbkOffset(hwnd, offset);
    SendMessageW(hwnd, EM_SETSEL, index, index);
}

int Win32Window::CountNotGbk(int control) {
    HWND hwnd = ControlWindow(control);
    if (!hwnd || control < 0) return 0;
    int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return 0;
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    int count = 0;
    for (int i = 0; i < copied; ++i) {
        wchar_t unit = text[i];
        if (IS_HIGH_SURROGATE(unit)) continue;  // counted with its second half
        if (IS_LOW_SURROGATE(unit) || (unit != L'?' && GbkCodeOf(unit) == '?')) ++count;
    }
    return count;
}

void Win32Window::SetWarning(int control, const std::string& tip) {
    const Control* found = Find(control);
    if (!found || (found->kind != ControlKind::EditBox && found->kind != ControlKind::SpinEditBox)) {
        return;
    }
    Control& c = controls_[static_cast<size_t>(control)];
    c.warned = !tip.empty();
    // Without a warning the box shows its layout's hint again, if it has one.
    SetTooltip(control, tip.empty() ? layout_.controls[control].hint : tip);
    InvalidateRect(c.hwnd, nullptr, TRUE);
}

bool Win32Window::GetChecked(int control) {
    const Control* c = Find(control);
    return c && SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::SetChecked(int control, bool checked) {
    const Control* c = Find(control);
    if (!c) return;
    Silence silence(*this);
    SendMessageW(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Win32Window::GetSelection(int control) {
    const Control* c = Find(control);
    if (!c) return -1;
    if (c->kind == ControlKind::ListView) {
        return static_cast<int>(
            SendMessageW(c->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    const ListMessages* m = ListMessagesOf(c->kind);
    if (!m) return -1;
    LRESULT selected = SendMessageW(c->hwnd, m->getSelection, 0, 0);
    return selected == m->error ? -1 : static_cast<int>(selected);
}

void Win32Window::SetSelection(int control, int index) {
    const Control* c = Find(control);
    if (!c) return;
    Silence silence(*this);
    if (c->kind == ControlKind::ListView) {
        SetListViewSelection(c->hwnd, index);
    } else if (const ListMessages* m = ListMessagesOf(c->kind)) {
        SendMessageW(c->hwnd, m->setSelection, static_cast<WPARAM>(index), 0);
    }
}

bool Win32Window::GetEnabled(int control) {
    HWND hwnd = ControlWindow(control);
    return hwnd && IsWindowEnabled(hwnd);
}

void Win32Window::SetEnabled(int control, bool enabled) {
    HWND hwnd = ControlWindow(control);
    if (!hwnd) return;
    EnableWindow(hwnd, enabled);
    if (control >= 0 && controls_[control].spinner)
        EnableWindow(controls_[control].spinner, enabled);
    if (control >= 0 && controls_[control].kind == ControlKind::ListView) {
        // A list view keeps its white background when disabled; shown grey, as a disabled
        // control looks, the player sees that it takes no clicks (its rows' text follows in
        // the custom draw).
        COLORREF background = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
        // Only the list's own: a text background of its own would paint over the grid lines.
        SendMessageW(hwnd, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(background));
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

int Win32Window::AddItem(int control, const std::string& text) {
    const Control* c = Find(control);
    const ListMessages* m = c ? ListMessagesOf(c->kind) : nullptr;
    if (!m) return -1;
    Silence silence(*this);
    LRESULT index = SendMessageW(c->hwnd, m->add, 0, TextParam(ToWide(text)));
    return index == m->error || index < 0 ? -1 : static_cast<int>(index);
}

int Win32Window::ItemCount(int control) {
    const Control* c = Find(control);
    const ListMessages* m = c ? ListMessagesOf(c->kind) : nullptr;
    if (!m) return 0;
    LRESULT count = SendMessageW(c->hwnd, m->count, 0, 0);
    return count == m->error ? 0 : static_cast<int>(count);
}

std::string Win32Window::ItemText(int control, int index) {
    const Control* c = Find(control);
    const ListMessages* m = c ? ListMessagesOf(c->kind) : nullptr;
    return m ? ListItemText(c->hwnd, *m, index) : std::string();
}

void Win32Window::SetItemText(int control, int index, const std::string& text) {
    const Control* c = Find(control);
    const ListMessages* m = c ? ListMessagesOf(c->kind) : nullptr;
    if (!m) return;
    Silence silence(*this);
    // Lists have no "rename": replace the item in place and keep its selection.
    bool selected = GetSelection(control) == index;
    if (SendMessageW(c->hwnd, m->remove, index, 0) == m->error) return;
    SendMessageW(c->hwnd, m->insert, index, TextParam(ToWide(text)));
    if (selected) SendMessageW(c->hwnd, m->setSelection, index, 0);
}

void Win32Window::DeleteItem(int control, int index) {
    const Control* c = Find(control);
    const ListMessages* m = c ? ListMessagesOf(c->kind) : nullptr;
    if (!m) return;
    Silence silence(*this);
    SendMessageW(c->hwnd, m->remove, index, 0);
}

void Win32Window::ClearItems(int control) {
    const Control* c = Find(control);
    const ListMessages* m = c ? ListMessagesOf(c->kind) : nullptr;
    if (!m) return;
    Silence silence(*this);
    SendMessageW(c->hwnd, m->reset, 0, 0);
}

int Win32Window::RowCount(int control) {
    const Control* c = Find(control);
    if (!c || c->kind != ControlKind::ListView) return 0;
    return static_cast<int>(SendMessageW(c->hwnd, LVM_GETITEMCOUNT, 0, 0));
}

std::string Win32Window::CellText(int control, int row, int column) {
    const Control* c = Find(control);
    if (!c || c->kind != ControlKind::ListView) return {};
    // The list view reports only how much it copied: grow the buffer until the text fits.
    for (size_t size = 256; size <= (1u << 20); size *= 4) {
        std::vector<wchar_t> buffer(size);
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(size);
        LRESULT copied =
            SendMessageW(c->hwnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        if (copied < static_cast<LRESULT>(size) - 1) {
            return ToGbk(std::wstring(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0)));
        }
    }
    return {};
}

void Win32Window::SetCellText(int control, int row, int column, const std::string& text) {
    const Control* c = Find(control);
    if (!c || c->kind != ControlKind::ListView) return;
    Silence silence(*this);
    std::wstring wide = ToWide(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = wide.data();
    SendMessageW(c->hwnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace tk::win32
