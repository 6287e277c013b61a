// A list view's rows as tall as fit its height below the header, so that all its rows show
// without scroll bars whatever the DPI and the fonts. A list view makes each row as tall as
// its font's cell plus padding, and with the fonts some systems substitute for the window's
// face ten such rows and the header overflow the slot list. So the list view's own font is a
// one-pixel one, a one-pixel-wide image list sets the row height exactly, the items are drawn
// in the window's font (custom draw), and the header keeps the window's font.
#include <windows.h>
// commctrl.h uses the types of windows.h.
#include <commctrl.h>

#include <iterator>

#include "toolkit/win32/win32_window.h"

namespace tk::win32 {
namespace {

// Rounds of measuring the row and growing the image: the first finds the control's padding,
// a second makes up for a metrics font taller than the image.
constexpr int kCalibrationRounds = 3;

// The first row's rectangle (its top is where rows start, under the header); empty when the
// list has no row.
RECT FirstRow(HWND view) {
    RECT row{};
    row.left = LVIR_BOUNDS;
    if (!SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) return {};
    return row;
}

// The list view's small images become an empty list of images this tall.
void SetImageHeight(HWND view, int height) {
    HIMAGELIST images = ImageList_Create(1, height, ILC_COLOR32, 0, 1);
    if (!images) return;
    auto previous = reinterpret_cast<HIMAGELIST>(
        SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)));
    // The list view destroys the list it holds when it goes, not the one it hands back.
    if (previous) ImageList_Destroy(previous);
}

// A list view lays out its header again, at the height the header's font asks for, when its
// own size changes.
void LayOutHeaderAgain(HWND view) {
    RECT box{};
    if (!GetWindowRect(view, &box)) return;
    int width = box.right - box.left, height = box.bottom - box.top;
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(view, nullptr, 0, 0, width, height + 1, flags);
    SetWindowPos(view, nullptr, 0, 0, width, height, flags);
}

// Text inset from a cell's edges, as the list view draws its own rows.
constexpr int kCellTextInset = 6;
constexpr int kFirstCellTextInset = 2;

bool RowSelected(HWND view, int row) {
    return SendMessageW(view, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
}

// A selected row in the system's highlight colours, whether or not the list has the focus,
// with the focus rectangle while it has: left to itself, the control draws a selected row of
// a list without the focus in the face colour, hardly apart from the others.
void DrawSelectedRow(HWND view, int row, HDC dc) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    if (!SendMessageW(view, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds))) return;
    FillRect(dc, &bounds, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkMode(dc, TRANSPARENT);
    auto header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
    int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    for (int column = 0; column < columns; ++column) {
        RECT cell{};
        cell.top = column;
        cell.left = LVIR_LABEL;
        if (!SendMessageW(view, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) {
            continue;
        }
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = static_cast<int>(std::size(text));
        int length = static_cast<int>(
            SendMessageW(view, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        cell.left += column == 0 ? kFirstCellTextInset : kCellTextInset;
        cell.right -= kCellTextInset;
        DrawTextW(dc, text, length, &cell,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    bool focused = SendMessageW(view, LVM_GETITEMSTATE, row, LVIS_FOCUSED) & LVIS_FOCUSED;
    bool hidden = SendMessageW(view, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS;
    if (focused && GetFocus() == view && !hidden) {
        // Inside the row's edge: a control that keeps a focus rectangle of its own on the edge
        // (Wine's) inverts it there, and one drawn on the same pixels would cancel it out.
        InflateRect(&bounds, -1, -1);
        DrawFocusRect(dc, &bounds);
    }
}

}  // namespace

void Win32Window::FitListRows(int index) {
    const ControlLayout& design = layout_.controls[index];
    HWND view = controls_[index].hwnd;
    if (!view || design.rows <= 0 || !fonts_.RowMetrics()) return;
    // The list view passes its font on to its header, which then gets the window's font back.
    SendMessageW(view, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.RowMetrics()), FALSE);
    auto header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
    if (header) {
        SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(design.font, false)),
                     FALSE);
    }
    // Rows too low to need scroll bars first, so the client area is measured without them.
    int imageHeight = 1;
    SetImageHeight(view, imageHeight);
    LayOutHeaderAgain(view);

    RECT client{};
    GetClientRect(view, &client);
    RECT row = FirstRow(view);
    int target = (client.bottom - row.top) / design.rows;
    if (IsRectEmpty(&row) || target < 1) return;
    // A row is the image's height plus the control's own padding, which differs between
    // versions: measured, and the image grown by what is missing. Rows never get taller
    // than fit on the way, so no scroll bar comes up meanwhile (and then stays).
    for (int round = 0; round < kCalibrationRounds && row.bottom - row.top < target; ++round) {
        imageHeight += target - (row.bottom - row.top);
        SetImageHeight(view, imageHeight);
        row = FirstRow(view);
    }
    // The list view sets its scroll bars for the final rows.
    LayOutHeaderAgain(view);
    InvalidateRect(view, nullptr, TRUE);
}

LRESULT Win32Window::OnListCustomDraw(int index, const NMHDR& header) {
    // The notification's colours are the sender's to read back: they may be changed.
    auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            // The control's own font only sizes the rows: the text is in the window's font.
            SelectObject(draw.nmcd.hdc, fonts_.Get(layout_.controls[index].font, false));
            if (!IsWindowEnabled(header.hwndFrom)) {
                draw.clrText = GetSysColor(COLOR_GRAYTEXT);
            } else if (int row = static_cast<int>(draw.nmcd.dwItemSpec);
                       RowSelected(header.hwndFrom, row)) {
                DrawSelectedRow(header.hwndFrom, row, draw.nmcd.hdc);
                return CDRF_SKIPDEFAULT;
            }
            return CDRF_NEWFONT;
        default:
            return CDRF_DODEFAULT;
    }
}

}  // namespace tk::win32
