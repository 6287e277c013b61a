// The program's windows on a screen of some DPI, read back from the real Win32 controls: the
// client area and every control of the layout tables at their places scaled from 96 DPI,
// the fonts, the slot list's columns and all ten of its rows without scroll bars, the
// layout done again when the window moves to a monitor of another DPI, and the system's
// message box scaled by the system. Run under Wine at 96 DPI and, in a prefix of its own,
// at 144 DPI; the screen's DPI is given as --dpi=N and checked first.
#include <windows.h>
// commctrl.h uses the types of windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>

#include "about/about_window_layout.h"
#include "common/main_window_layout.h"
#include "tests/support/win32_tooltips.h"
#include "toolkit/backend.h"
#include "toolkit/win32/win32_control_ids.h"
#include "toolkit/tray.h"
#include "toolkit/window.h"
#include "tray/tray_icon.h"
#include "tray/tray_icon_record.h"

namespace {

using tk::ControlKind;
using tk::ControlLayout;
using tk::WindowLayout;
using tk::win32::ControlId;
using tk::win32::SpinnerId;

UINT expectedDpi = 96;

// Rounding, and the frame's own rounding at another DPI.
constexpr int kClientTolerance = 2;
constexpr int kNormalFontPixels = 12;
constexpr int kTitleFontPixels = 21;
constexpr int kSlotRows = 10;

int Scale(int length, UINT dpi) {
    return static_cast<int>(std::lround(length * static_cast<double>(dpi) / 96.0));
}

// Rounding may move an edge by a pixel at another DPI; at 96 DPI nothing may move.
int ControlTolerance(UINT dpi) {
    return dpi == 96 ? 0 : 1;
}

std::string Show(const RECT& r) {
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return out.str();
}

RECT ScaledBox(const ControlLayout& c, UINT dpi) {
    return {Scale(c.x, dpi), Scale(c.y, dpi), Scale(c.x + c.width, dpi),
            Scale(c.y + c.height, dpi)};
}

// A child's rectangle in its window's client coordinates.
RECT PlaceOf(HWND root, HWND child) {
    RECT box{};
    GetWindowRect(child, &box);
    MapWindowPoints(HWND_DESKTOP, root, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

RECT Union(const RECT& a, const RECT& b) {
    RECT both{};
    UnionRect(&both, &a, &b);
    return both;
}

bool Near(const RECT& a, const RECT& b, int tolerance) {
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

int FontHeight(HWND control) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    if (!font || !GetObjectW(font, sizeof face, &face)) return 0;
    return face.lfHeight;
}

// The client area the window has at 96 DPI: its outer size there less the frame the system
// draws at 96 DPI.
SIZE ClientSizeAtDesignDpi(HWND root, const WindowLayout& layout) {
    using ForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT frame{};
    auto style = static_cast<DWORD>(GetWindowLongPtrW(root, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(root, GWL_EXSTYLE));
    if (!forDpi || !forDpi(&frame, style, FALSE, exStyle, 96)) return {0, 0};
    return {layout.outerWidth - (frame.right - frame.left),
            layout.outerHeight - (frame.bottom - frame.top)};
}

tk::Backend& Backend() {
    static std::unique_ptr<tk::Backend> backend = tk::CreateBackend(0, nullptr);
    return *backend;
}

// A window of the program, built from its layout and shown.
struct OpenWindow {
    explicit OpenWindow(const WindowLayout& layout)
        : window(std::make_unique<tk::Window>(Backend(), layout)) {
        Backend().ProcessPendingEvents();
    }
    ~OpenWindow() {
        window.reset();
        Backend().ProcessPendingEvents();
    }
    HWND Root() const { return reinterpret_cast<HWND>(window->NativeHandle()); }
    HWND Control(const std::string& name) const {
        return GetDlgItem(Root(), ControlId(window->Layout().IndexOf(name)));
    }
    std::unique_ptr<tk::Window> window;
};

// Every control of the table where the table puts it at `dpi`: spinner boxes with their
// buttons fill the box together, a drop-down list's closed box is the box.
void ExpectControlsPlaced(HWND root, const WindowLayout& layout, UINT dpi) {
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlLayout& c = layout.controls[i];
        SCOPED_TRACE(c.name);
        HWND control = GetDlgItem(root, ControlId(static_cast<int>(i)));
        ASSERT_TRUE(control);
        RECT seen = PlaceOf(root, control);
        if (c.kind == ControlKind::SpinEditBox) {
            HWND buttons = GetDlgItem(root, SpinnerId(static_cast<int>(i)));
            ASSERT_TRUE(buttons);
            seen = Union(seen, PlaceOf(root, buttons));
        }
        RECT wanted = ScaledBox(c, dpi);
        int tolerance = ControlTolerance(dpi);
        if (c.rule) {
            // An etched rule sizes its window around its two edge lines itself: it starts at
            // the table's corner and spans at least the table's width.
            EXPECT_NEAR(seen.left, wanted.left, tolerance) << Show(seen);
            EXPECT_NEAR(seen.top, wanted.top, tolerance) << Show(seen);
            EXPECT_GE(seen.right, wanted.right - tolerance) << Show(seen);
            EXPECT_LE(seen.bottom - seen.top, Scale(3, dpi)) << Show(seen);
            continue;
        }
        EXPECT_TRUE(Near(seen, wanted, tolerance))
            << "at " << Show(seen) << ", the table at " << dpi << " DPI says " << Show(wanted);
        int font = FontHeight(control);
        if (c.kind == ControlKind::PictureBox) continue;
        int pixels = c.font == tk::FontStyle::TitleBold ? kTitleFontPixels : kNormalFontPixels;
        // The slot list's own font only sizes its rows; its header shows the window's font.
        if (c.kind == ControlKind::ListView) {
            font = FontHeight(reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0)));
        }
        EXPECT_EQ(font, -Scale(pixels, dpi)) << "character height";
    }
}

// The slot list at `dpi`: its columns, and all its rows shown, as tall as the characters at
// least, with neither scroll bar.
void ExpectAllSlotRowsShown(const OpenWindow& main, UINT dpi) {
    const WindowLayout& layout = main.window->Layout();
    const ControlLayout& design = layout.controls[layout.IndexOf("列表框秘籍列表")];
    HWND view = main.Control("列表框秘籍列表");
    ASSERT_TRUE(view);
    ASSERT_EQ(design.rows, kSlotRows);
    for (size_t c = 0; c < design.columns.size(); ++c) {
        EXPECT_EQ(SendMessageW(view, LVM_GETCOLUMNWIDTH, c, 0), Scale(design.columns[c].width, dpi))
            << "column " << c;
    }
    LONG_PTR style = GetWindowLongPtrW(view, GWL_STYLE);
    EXPECT_FALSE(style & WS_VSCROLL) << "a vertical scroll bar is shown";
    EXPECT_FALSE(style & WS_HSCROLL) << "a horizontal scroll bar is shown";
    LRESULT perPage = SendMessageW(view, LVM_GETCOUNTPERPAGE, 0, 0);
    EXPECT_GE(perPage, kSlotRows) << "rows that fit the list";

    RECT client{}, header{}, first{}, last{};
    GetClientRect(view, &client);
    GetWindowRect(reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0)), &header);
    first.left = last.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    ASSERT_TRUE(
        SendMessageW(view, LVM_GETITEMRECT, kSlotRows - 1, reinterpret_cast<LPARAM>(&last)));
    int rowHeight = last.bottom - last.top;
    std::printf(
        "slot list at %u DPI: client %ldx%ld, header %ld, rows %d px (%ld to %ld), "
        "%ld rows per page\n",
        dpi, client.right, client.bottom, header.bottom - header.top, rowHeight, first.top,
        last.bottom, static_cast<long>(perPage));
    EXPECT_GE(first.top, header.bottom - header.top) << "the first row is under the header";
    EXPECT_LE(last.bottom, client.bottom) << "the last row is cut off at " << Show(last);
    EXPECT_GE(rowHeight, Scale(kNormalFontPixels, dpi)) << "rows lower than the characters";
}

// Pixels of a row's first cell unlike its background: the digit drawn there.
int InkInFirstCell(HWND view, int row) {
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT cell{};
    cell.top = 0;  // the first column
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(view, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return -1;
    cell.right = cell.left + static_cast<LONG>(SendMessageW(view, LVM_GETCOLUMNWIDTH, 0, 0));
    HDC dc = GetDC(view);
    COLORREF background = GetPixel(dc, cell.right - 3, cell.bottom - 3);
    int ink = 0;
    for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
        for (int x = cell.left + 1; x < cell.right - 1; ++x) {
            if (GetPixel(dc, x, y) != background) ++ink;
        }
    }
    ReleaseDC(view, dc);
    return ink;
}

TEST(ScreenDpi, TheProgramIsPerMonitorAwareOnAScreenOfTheExpectedDpi) {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dpi, static_cast<int>(expectedDpi)) << "the screen is not what the test expects";

    // The manifest's awareness: else Windows stretches the windows as bitmaps, blurred.
    using ContextOfThread = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using AwarenessOf = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto context = reinterpret_cast<ContextOfThread>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto awareness = reinterpret_cast<AwarenessOf>(reinterpret_cast<void (*)()>(
        GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    ASSERT_TRUE(context && awareness) << "the system cannot tell a thread's DPI awareness";
    DPI_AWARENESS seen = awareness(context());
    std::printf("screen %d DPI, DPI awareness %d\n", dpi, static_cast<int>(seen));
    EXPECT_EQ(seen, DPI_AWARENESS_PER_MONITOR_AWARE);
}

using LayoutOf = const WindowLayout& (*)();

// A setting of the program's manifest as the system's loader read it; empty when absent.
std::wstring ManifestSetting(const wchar_t* schema, const wchar_t* name) {
    using Query = BOOL(WINAPI*)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);
    auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryActCtxSettingsW")));
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!query || !query(0, nullptr, schema, name, value, 128, &written)) return L"";
    return value;
}

TEST(ScreenDpi, TheManifestDeclaresPerMonitorV2AwarenessWithItsFallbacks) {
    // Wine treats every program as aware; Windows stretches one whose manifest does not say.
    EXPECT_EQ(
        ManifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
        L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(
        ManifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
        L"true/pm");
}

class LayoutAtScreenDpi : public ::testing::TestWithParam<LayoutOf> {};

TEST_P(LayoutAtScreenDpi, ClientAreaAndEveryControlScaledFromTheTable) {
    const WindowLayout& layout = GetParam()();
    OpenWindow open(layout);
    HWND root = open.Root();
    ASSERT_TRUE(root);
    RECT outer{}, client{};
    GetWindowRect(root, &outer);
    GetClientRect(root, &client);
    SIZE atDesignDpi = ClientSizeAtDesignDpi(root, layout);
    std::printf("%s at %u DPI: outer %ldx%ld, client %ldx%ld (%ldx%ld at 96 DPI)\n",
                layout.name.c_str(), expectedDpi, outer.right - outer.left,
                outer.bottom - outer.top, client.right, client.bottom, atDesignDpi.cx,
                atDesignDpi.cy);
    if (expectedDpi == 96) {
        EXPECT_EQ(outer.right - outer.left, layout.outerWidth);
        EXPECT_EQ(outer.bottom - outer.top, layout.outerHeight);
    }
    EXPECT_NEAR(client.right, Scale(atDesignDpi.cx, expectedDpi), kClientTolerance);
    EXPECT_NEAR(client.bottom, Scale(atDesignDpi.cy, expectedDpi), kClientTolerance);
    ExpectControlsPlaced(root, layout, expectedDpi);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutAtScreenDpi,
                         ::testing::Values(&MainWindowLayout, &AboutWindowLayout),
                         [](const auto& info) { return info.param().name; });

TEST(SlotList, AllTenRowsShowWithoutScrollBarsInTheWindowsFont) {
    OpenWindow main(MainWindowLayout());
    ExpectAllSlotRowsShown(main, expectedDpi);
    // The digits are drawn in the window's font, not in the list's one-pixel one: a digit
    // at 12 pixels (or more) inks a few dozen pixels.
    int ink = InkInFirstCell(main.Control("列表框秘籍列表"), 0);
    std::printf("row 0's digit: %d pixels\n", ink);
    EXPECT_GE(ink, Scale(12, expectedDpi)) << "the digit is not drawn at its size";
}

// Tells the window its monitor now has `dpi`, with the rectangle the system would suggest.
void MoveTo(HWND root, const WindowLayout& layout, UINT dpi) {
    RECT suggested{};
    GetWindowRect(root, &suggested);
    suggested.right = suggested.left + Scale(layout.outerWidth, dpi);
    suggested.bottom = suggested.top + Scale(layout.outerHeight, dpi);
    SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Backend().ProcessPendingEvents();
    RECT outer{};
    GetWindowRect(root, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested))
        << "the window is not at the suggested " << Show(suggested) << " but " << Show(outer);
}

// How a row of the list is painted: pixels in the highlight colour and others, over the whole
// row; inside its cells (off the grid lines), pixels nearer the highlight text colour than the
// highlight, which are the text's on a highlighted row.
struct RowPaint {
    int highlight = 0, other = 0, textLike = 0;
    int width = 0;
};

int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

RowPaint PaintOfRow(HWND view, int row) {
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RowPaint paint;
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    if (!SendMessageW(view, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds))) return paint;
    paint.width = bounds.right - bounds.left;
    HDC dc = GetDC(view);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            ++(GetPixel(dc, x, y) == highlight ? paint.highlight : paint.other);
        }
    }
    for (int column = 0; column < 3; ++column) {
        RECT cell{};
        cell.top = column;
        cell.left = LVIR_LABEL;
        if (!SendMessageW(view, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) break;
        for (int y = cell.top + 2; y < cell.bottom - 2; ++y) {
            for (int x = cell.left + 2; x < cell.right - 2; ++x) {
                COLORREF pixel = GetPixel(dc, x, y);
                if (Distance(pixel, text) < Distance(pixel, highlight)) ++paint.textLike;
            }
        }
    }
    ReleaseDC(view, dc);
    return paint;
}

TEST(SlotList, TheSelectedRowShowsInTheHighlightColoursAndItsFocusRectangleWithTheFocus) {
    OpenWindow main(MainWindowLayout());
    HWND view = main.Control("列表框秘籍列表");
    ASSERT_TRUE(view);
    EnableWindow(view, TRUE);
    main.window->View("列表框秘籍列表").SetCell(3, 1, "BIGBANG");
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(view, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&state));

    SetFocus(main.Root());
    RowPaint away = PaintOfRow(view, 3);
    std::printf("selected row without the focus: %d highlight, %d other, %d text pixels\n",
                away.highlight, away.other, away.textLike);
    EXPECT_GT(away.highlight, 3 * away.other) << "the row is not highlighted";
    EXPECT_GT(away.textLike, Scale(60, expectedDpi)) << "no text in the highlight text colour";
    RowPaint unselected = PaintOfRow(view, 4);
    EXPECT_EQ(unselected.highlight, 0) << "an unselected row is highlighted";

    SetFocus(view);
    ASSERT_EQ(GetFocus(), view);
    RowPaint focused = PaintOfRow(view, 3);
    std::printf("selected row with the focus: %d highlight, %d other, %d text pixels\n",
                focused.highlight, focused.other, focused.textLike);
    EXPECT_GT(focused.highlight, 3 * focused.other);
    // The dotted rectangle round the row changes every other pixel of its top and bottom
    // lines, unless grid lines drawn later cover them.
    EXPECT_GT(focused.other - away.other, focused.width * 3 / 4) << "no whole focus rectangle";
}

TEST(LibraryList, ANameCutOffByTheListShowsWholeAsTheTooltipOfItsItem) {
    OpenWindow main(MainWindowLayout());
    HWND list = main.Control("列表框秘籍库");
    ASSERT_TRUE(list);
    tk::ListBox libraries = main.window->List("列表框秘籍库");
    libraries.AddItem("短名");
    libraries.AddItem("一个名字很长很长很长很长的秘籍库");
    auto HoverOver = [&](int item) {
        RECT box{};
        SendMessageW(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&box));
        SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(box.left + 5, (box.top + box.bottom) / 2));
        return test_support::TooltipOf(main.Root(), list);
    };
    const std::wstring whole = L"一个名字很长很长很长很长的秘籍库";
    EXPECT_EQ(HoverOver(1), whole) << "the long name's item has no tooltip with the whole name";
    EXPECT_EQ(HoverOver(0), L"") << "a name shown whole needs no tooltip";
    EXPECT_EQ(HoverOver(1), whole) << "the tooltip does not come back to the long name";
    libraries.SetItemText(1, "改短");
    EXPECT_EQ(HoverOver(1), L"") << "the tooltip keeps a name the item no longer has";
}

TEST(DpiChange, EveryControlIsLaidOutAgainAtTheNewDpiAndBackAgain) {
    OpenWindow main(MainWindowLayout());
    HWND root = main.Root();
    const WindowLayout& layout = MainWindowLayout();
    auto MoveTo = [&](UINT dpi) { ::MoveTo(root, layout, dpi); };
    const UINT other = expectedDpi == 96 ? 144 : 96;
    MoveTo(other);
    {
        SCOPED_TRACE("moved to " + std::to_string(other) + " DPI");
        ExpectControlsPlaced(root, layout, other);
        ExpectAllSlotRowsShown(main, other);
    }
    MoveTo(expectedDpi);
    {
        SCOPED_TRACE("back at " + std::to_string(expectedDpi) + " DPI");
        ExpectControlsPlaced(root, layout, expectedDpi);
        ExpectAllSlotRowsShown(main, expectedDpi);
    }
}

// The shell as the tray hook talks to it: the icon it was last given.
class RecordingShell final : public tk::NotificationArea {
public:
    bool Add(const tk::NotifyIcon& icon) override {
        shown = icon.icon;
        return true;
    }
    bool Modify(const tk::NotifyIcon& icon) override {
        shown = icon.icon;
        return true;
    }
    bool Delete(std::uintptr_t, unsigned) override { return true; }
    unsigned TaskbarCreatedMessage() override { return 0; }
    std::uintptr_t shown = 0;
};

// An icon's width in pixels; 0 for a handle that names no icon (a destroyed one).
int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bits{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bits, &bits);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bits.bmWidth;
}

int SmallIconPixels(UINT dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    return forDpi ? forDpi(SM_CXSMICON, dpi) : Scale(16, dpi);
}

HICON WindowIcon(HWND root, WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(root, WM_GETICON, which, 0));
}

TEST(DpiChange, IconsReplacedAreDestroyedAndTheTrayShowsTheNewSmallIcon) {
    OpenWindow main(MainWindowLayout());
    HWND root = main.Root();
    TrayIcon record;
    RecordingShell shell;
    TrayHook tray;
    tray.record = &record;
    tray.shell = &shell;
    AddTrayIcon(tray, *main.window, "tray", nullptr);
    ASSERT_EQ(shell.shown, reinterpret_cast<std::uintptr_t>(WindowIcon(root, ICON_SMALL)));
    const DWORD userObjectsBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);

    const UINT other = expectedDpi == 96 ? 144 : 96;
    for (UINT dpi : {other, expectedDpi, other, expectedDpi}) {
        SCOPED_TRACE("moved to " + std::to_string(dpi) + " DPI");
        HICON oldSmall = WindowIcon(root, ICON_SMALL), oldBig = WindowIcon(root, ICON_BIG);
        ASSERT_TRUE(oldSmall && oldBig);
        MoveTo(root, MainWindowLayout(), dpi);
        HICON small = WindowIcon(root, ICON_SMALL);
        EXPECT_EQ(IconWidth(oldSmall), 0) << "the replaced small icon still exists";
        EXPECT_EQ(IconWidth(oldBig), 0) << "the replaced big icon still exists";
        EXPECT_EQ(IconWidth(small), SmallIconPixels(dpi));
        EXPECT_NE(IconWidth(WindowIcon(root, ICON_BIG)), 0);
        EXPECT_EQ(shell.shown, reinterpret_cast<std::uintptr_t>(small))
            << "the tray keeps the icon of the old DPI";
    }
    // Wine does not count a process's objects (0); Windows does, and nothing may have grown.
    const DWORD userObjectsAfter = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    std::printf("USER objects: %lu before four DPI changes, %lu after\n", userObjectsBefore,
                userObjectsAfter);
    EXPECT_LE(userObjectsAfter, userObjectsBefore);
    RemoveTrayIcon(tray);
}

// ---- The system's message box ----

struct SeenBox {
    bool found = false;
    int fontHeight = 0;
};
SeenBox seenBox;

void CALLBACK CloseBoxTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            if (!GetClassNameW(hwnd, name, 16) || std::wcscmp(name, L"#32770") != 0 ||
                !IsWindowVisible(hwnd)) {
                return TRUE;
            }
            *reinterpret_cast<HWND*>(out) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box) return;
    KillTimer(nullptr, timer);
    seenBox.found = true;
    seenBox.fontHeight = FontHeight(GetDlgItem(box, 0xFFFF));  // the text's static
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

int MessageFontHeightAt(UINT dpi) {
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return 0;
    return metrics.lfMessageFont.lfHeight;
}

TEST(MessageBox, TheSystemsBoxShowsItsTextAtTheScreensScale) {
    seenBox = {};
    ASSERT_NE(SetTimer(nullptr, 0, 50, &CloseBoxTimer), 0u);
    Backend().NativeMessageBox("使用须知", "苏木：", MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    ASSERT_TRUE(seenBox.found) << "no message box was seen";
    int atDesignDpi = MessageFontHeightAt(96);
    ASSERT_NE(atDesignDpi, 0) << "the system does not tell its message font for a DPI";
    std::printf("message box text: %d pixels (%d at 96 DPI)\n", seenBox.fontHeight, atDesignDpi);
    EXPECT_NEAR(seenBox.fontHeight, Scale(atDesignDpi, expectedDpi), 1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dpi=", 6) == 0) expectedDpi = std::atoi(argv[i] + 6);
    }
    return RUN_ALL_TESTS();
}
