// Drives windows of the Win32 backend as a user would: keys go through SendInput (so the
// message loop, the dialog manager and TranslateMessage all take part), mouse presses are
// delivered to the window the system would pick under the pointer, and message boxes are
// answered from a thread timer that runs inside their own modal loop.
#include <windows.h>
// commctrl.h and imm.h use the types of windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <imm.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/contract/user_driver.h"
#include "tests/support/win32_tooltips.h"
#include "toolkit/encoding.h"
#include "toolkit/win32/win32_control_ids.h"
#include "toolkit/win32/win32_handles.h"

namespace {

using tk::win32::ControlId;
using tk::win32::ControlIndexOfId;
using tk::win32::SpinnerId;
using tk::win32::UniqueTimer;

constexpr int kBoxOpenMs = 100;  // a box stays open this long before it is answered
constexpr UINT kBoxPollMs = 20;
constexpr DWORD kQuietMs = 15;  // input is done when the queue stays empty this long
constexpr int kMaxSettleRounds = 400;
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMaxMenuPolls = 100;       // how long a context menu may take to open
constexpr UINT kMenuGetHandle = 0x01E1;  // MN_GETHMENU

std::string Gbk(const std::wstring& wide) {
    auto gbk = tk::Utf16ToGbk(std::u16string(wide.begin(), wide.end()));
    return gbk ? *gbk : std::string("<not GBK>");
}

std::u16string Utf16OfUtf8(const std::string& utf8) {
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                     nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return std::u16string(wide.begin(), wide.end());
}

// The text of the tooltip a window of this thread shows for the control, "" for none.
std::string ToolTipOf(HWND root, HWND control) {
    return Gbk(test_support::TooltipOf(root, control));
}

std::wstring TextOf(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    int copied = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

bool HasClass(HWND hwnd, const wchar_t* name) {
    wchar_t buffer[64] = {};
    return GetClassNameW(hwnd, buffer, 64) > 0 && lstrcmpiW(buffer, name) == 0;
}

HWND RootOf(tk::Window& window) {
    return reinterpret_cast<HWND>(window.NativeHandle());
}

HWND ControlOf(tk::Window& window, int control) {
    return control < 0 ? RootOf(window) : GetDlgItem(RootOf(window), ControlId(control));
}

POINT CentreOnScreen(HWND hwnd, RECT box) {
    POINT p{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ClientToScreen(hwnd, &p);
    return p;
}

INPUT Key(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    bool extended = vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT ||
                    vk == VK_HOME || vk == VK_END || vk == VK_DELETE || vk == VK_PRIOR ||
                    vk == VK_NEXT || vk == VK_INSERT;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

INPUT UnicodeKey(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// A key pressed and released with modifiers held around it.
void AddStroke(std::vector<INPUT>& inputs, WORD vk, bool shift, bool ctrl) {
    if (ctrl) inputs.push_back(Key(VK_CONTROL, false));
    if (shift) inputs.push_back(Key(VK_SHIFT, false));
    inputs.push_back(Key(vk, false));
    inputs.push_back(Key(vk, true));
    if (shift) inputs.push_back(Key(VK_SHIFT, true));
    if (ctrl) inputs.push_back(Key(VK_CONTROL, true));
}

// The key presses a user makes to type one character (GBK code).
std::vector<INPUT> StrokesFor(int code) {
    std::vector<INPUT> inputs;
    switch (code) {
        case 8:
            AddStroke(inputs, VK_BACK, false, false);
            return inputs;
        case 9:
            AddStroke(inputs, VK_TAB, false, false);
            return inputs;
        case 13:
            AddStroke(inputs, VK_RETURN, false, false);
            return inputs;
        case 27:
            AddStroke(inputs, VK_ESCAPE, false, false);
            return inputs;
        default:
            break;
    }
    if (code >= 1 && code <= 26) {  // Ctrl+A .. Ctrl+Z
        AddStroke(inputs, static_cast<WORD>('A' + code - 1), false, true);
        return inputs;
    }
    if (code >= 32 && code < 127) {
        SHORT scan = VkKeyScanW(static_cast<wchar_t>(code));
        if (scan != -1 && !(HIBYTE(scan) & ~1)) {
            AddStroke(inputs, LOBYTE(scan), HIBYTE(scan) & 1, false);
            return inputs;
        }
    }
    // Characters without a key of their own come as an input method would send them.
    std::string bytes;
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    auto wide = tk::GbkToUtf16(bytes);
    if (!wide) return inputs;
    for (char16_t unit : *wide) {
        inputs.push_back(UnicodeKey(static_cast<wchar_t>(unit), false));
        inputs.push_back(UnicodeKey(static_cast<wchar_t>(unit), true));
    }
    return inputs;
}

WORD VirtualKeyOf(UserKey key) {
    switch (key) {
        case UserKey::Up:
            return VK_UP;
        case UserKey::Down:
            return VK_DOWN;
        case UserKey::Home:
            return VK_HOME;
        case UserKey::End:
            return VK_END;
        case UserKey::Escape:
            return VK_ESCAPE;
        case UserKey::Enter:
            return VK_RETURN;
        case UserKey::Tab:
            return VK_TAB;
        case UserKey::Delete:
            return VK_DELETE;
    }
    return 0;
}

// The window a press at this screen point reaches: the deepest visible, enabled child under
// it, or its parent when the child lets clicks through.
HWND WindowUnder(HWND root, POINT screen) {
    HWND hit = root;
    for (;;) {
        POINT local = screen;
        ScreenToClient(hit, &local);
        HWND child = ChildWindowFromPointEx(
            hit, local, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
        if (!child || child == hit) break;
        hit = child;
    }
    while (hit != root &&
           SendMessageW(hit, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) {
        hit = GetParent(hit);
    }
    return hit;
}

// Wine's edit boxes paste on a press of the middle button; Windows' do nothing then.
bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HWND FindThreadWindow(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found;
    } search{className, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) -> BOOL {
            auto* s = reinterpret_cast<Search*>(out);
            if (!HasClass(hwnd, s->className) || !IsWindowVisible(hwnd)) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A left click of the system's mouse at a screen point.
void ClickOnScreen(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// A point of the client area that no control covers.
bool BareSurfacePoint(HWND root, POINT& screen) {
    RECT client{};
    GetClientRect(root, &client);
    for (int y = client.bottom - 3; y > 0; y -= 5) {
        for (int x = client.right - 3; x > 0; x -= 5) {
            POINT p{x, y};
            if (ChildWindowFromPointEx(root, p, CWP_SKIPINVISIBLE) == root) {
                ClientToScreen(root, &p);
                screen = p;
                return true;
            }
        }
    }
    return false;
}

// A point of a list box's or list view's client area where no item is: below the last item,
// or, when the rows of a list view fill it, right of its last column. A list view is first
// scrolled to its end, as the user would to reach the part below the rows.
bool EmptyPointOf(HWND list, POINT& local) {
    RECT client{};
    GetClientRect(list, &client);
    if (HasClass(list, WC_LISTBOXW)) {
        LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        RECT last{};
        if (count > 0)
            SendMessageW(list, LB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
        if (last.bottom + 4 > client.bottom) return false;
        local = {client.right / 2, (last.bottom + client.bottom) / 2};
        return true;
    }
    auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (rows > 0) SendMessageW(list, LVM_ENSUREVISIBLE, rows - 1, FALSE);  // scrolled to the end
    RECT last{};
    last.left = LVIR_BOUNDS;
    if (rows > 0) SendMessageW(list, LVM_GETITEMRECT, rows - 1, reinterpret_cast<LPARAM>(&last));
    if (last.bottom + 4 <= client.bottom) {
        local = {client.right / 2, (last.bottom + client.bottom) / 2};
    } else {
        RECT top{};
        top.left = LVIR_BOUNDS;
        auto first = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        SendMessageW(list, LVM_GETITEMRECT, first, reinterpret_cast<LPARAM>(&top));
        if (top.right + 4 > client.right) return false;
        local = {(top.right + client.right) / 2, (top.top + top.bottom) / 2};
    }
    LVHITTESTINFO hit{};
    hit.pt = local;
    return SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == -1;
}

class Win32Driver;
Win32Driver* activeDriver = nullptr;

class Win32Driver final : public UserDriver {
public:
    explicit Win32Driver(tk::Backend& backend) : backend_(backend) { activeDriver = this; }
    ~Win32Driver() override { activeDriver = nullptr; }

    void TypeChar(tk::Window& window, int control, int code) override {
        HWND edit = ControlOf(window, control);
        ASSERT_TRUE(edit) << "no control " << control;
        Focus(RootOf(window), edit);
        std::vector<INPUT> inputs = StrokesFor(code);
        ASSERT_FALSE(inputs.empty()) << "no keys type code " << code;
        Send(inputs);
    }

    void PressKey(tk::Window& window, int control, UserKey key) override {
        HWND target = ControlOf(window, control);
        ASSERT_TRUE(target) << "no control " << control;
        Focus(RootOf(window), target);
        std::vector<INPUT> inputs;
        AddStroke(inputs, VirtualKeyOf(key), false, false);
        Send(inputs);
    }

    void Click(tk::Window& window, int control) override {
        HWND root = RootOf(window);
        POINT screen{};
        if (control < 0) {
            ASSERT_TRUE(BareSurfacePoint(root, screen)) << "no bare surface to press";
        } else {
            HWND hwnd = ControlOf(window, control);
            ASSERT_TRUE(hwnd) << "no control " << control;
            RECT box{};
            GetClientRect(hwnd, &box);
            screen = CentreOnScreen(hwnd, box);
        }
        PressAt(WindowUnder(root, screen), screen);
    }

    void ClickRow(tk::Window& window, int control, int row) override {
        HWND view = ControlOf(window, control);
        ASSERT_TRUE(view) << "no control " << control;
        SendMessageW(view, LVM_ENSUREVISIBLE, row, FALSE);  // the user scrolls to it
        RECT box{};
        box.left = LVIR_LABEL;
        ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&box)))
            << "no row " << row;
        POINT screen = CentreOnScreen(view, box);
        PressAt(WindowUnder(RootOf(window), screen), screen);
    }

    void ChooseItem(tk::Window& window, int control, int index) override {
        HWND root = RootOf(window);
        HWND list = ControlOf(window, control);
        ASSERT_TRUE(list) << "no control " << control;
        if (HasClass(list, WC_COMBOBOXW)) {
            // Open the list with a press on the box, then press the item in the opened list.
            RECT box{};
            GetClientRect(list, &box);
            POINT screen = CentreOnScreen(list, box);
            PressAt(WindowUnder(root, screen), screen);
            COMBOBOXINFO info{};
            info.cbSize = sizeof(info);
            ASSERT_TRUE(GetComboBoxInfo(list, &info) && info.hwndList);
            ASSERT_TRUE(IsWindowVisible(info.hwndList)) << "the list did not open";
            list = info.hwndList;  // it holds the mouse capture: presses go to it
        } else {
            SendMessageW(list, LB_SETTOPINDEX, index, 0);  // the user scrolls to it
        }
        RECT item{};
        ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)),
                  LB_ERR)
            << "no item " << index;
        POINT screen = CentreOnScreen(list, item);
        PressAt(list, screen);
    }

    void ClickEmptyPart(tk::Window& window, int control) override {
        HWND list = ControlOf(window, control);
        ASSERT_TRUE(list) << "no control " << control;
        POINT screen{};
        ASSERT_TRUE(EmptyPointOf(list, screen)) << "control " << control << " has no empty part";
        ClientToScreen(list, &screen);
        PressAt(WindowUnder(RootOf(window), screen), screen);
    }

    void PressSpin(tk::Window& window, int control, int direction) override {
        HWND root = RootOf(window);
        HWND buttons = GetDlgItem(root, SpinnerId(control));
        ASSERT_TRUE(buttons) << "control " << control << " has no spinner";
        RECT box{};
        GetClientRect(buttons, &box);
        int height = box.bottom - box.top;
        box.top = direction > 0 ? height / 4 : height * 3 / 4;
        box.bottom = box.top;
        POINT screen = CentreOnScreen(buttons, box);
        PressAt(WindowUnder(root, screen), screen);
    }

    bool InsertText(tk::Window& window, int control, InsertWay way,
                    const std::string& text) override {
        return Insert(window, control, way, tk::GbkToUtf16(text).value_or(u""));
    }
    bool InsertUtf8(tk::Window& window, int control, InsertWay way,
                    const std::string& utf8) override {
        return Insert(window, control, way, Utf16OfUtf8(utf8));
    }
    void TypeUtf8Char(tk::Window& window, int control, const std::string& utf8) override {
        HWND edit = ControlOf(window, control);
        ASSERT_TRUE(edit) << "no control " << control;
        Focus(RootOf(window), edit);
        // A key that types the character: both halves of a pair, as the system sends them.
        std::vector<INPUT> inputs;
        for (char16_t unit : Utf16OfUtf8(utf8)) {
            inputs.push_back(UnicodeKey(static_cast<wchar_t>(unit), false));
            inputs.push_back(UnicodeKey(static_cast<wchar_t>(unit), true));
        }
        Send(inputs);
    }
    EditWarningSeen Warning(tk::Window& window, int control) override {
        EditWarningSeen seen;
        HWND edit = ControlOf(window, control);
        EXPECT_TRUE(edit) << "no control " << control;
        if (!edit) return seen;
        RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Settle();
        // A point inside the frame, right of any text the box holds, as drawn on the screen.
        RECT box;
        GetClientRect(edit, &box);
        HDC dc = GetDC(edit);
        COLORREF pixel = GetPixel(dc, box.right - 3, (box.top + box.bottom) / 2);
        ReleaseDC(edit, dc);
        unsigned rgb = (GetRValue(pixel) << 16) | (GetGValue(pixel) << 8) | GetBValue(pixel);
        seen.tinted = pixel != CLR_INVALID && rgb == tk::kWarningTint;
        seen.tip = ToolTipOf(RootOf(window), edit);
        return seen;
    }

    bool Insert(tk::Window& window, int control, InsertWay way, const std::u16string& text) {
        HWND edit = ControlOf(window, control);
        EXPECT_TRUE(edit) << "no control " << control;
        if (!edit) return true;
        switch (way) {
            case InsertWay::CtrlV:
                SetClipboardWide(text);
                TypeChar(window, control, 22);
                return true;
            case InsertWay::ShiftInsert: {
                SetClipboardWide(text);
                Focus(RootOf(window), edit);
                std::vector<INPUT> inputs;
                AddStroke(inputs, VK_INSERT, true, false);
                Send(inputs);
                return true;
            }
            case InsertWay::MenuPaste:
                SetClipboardWide(text);
                Focus(RootOf(window), edit);
                ChoosePasteWhenTheMenuOpens();
                PressAt(edit, MessageButton::Right, CentreOf(edit));
                return true;
            case InsertWay::MiddleClick:
                if (!RunsUnderWine()) return false;
                SetClipboardWide(text);
                Focus(RootOf(window), edit);
                PressAt(edit, MessageButton::Middle, CentreOf(edit));
                return true;
            case InsertWay::InputMethod:
                Focus(RootOf(window), edit);
                CommitThroughInputMethod(edit, text);
                return true;
            case InsertWay::Drop:
                return false;  // edit boxes take no drops
        }
        return true;
    }

    void SetClipboardText(const std::string& text) override {
        SetClipboardWide(tk::GbkToUtf16(text).value_or(u""));
    }
    void SetClipboardWide(const std::u16string& wide) {
        size_t bytes = (wide.size() + 1) * sizeof(char16_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        ASSERT_TRUE(memory);
        void* target = GlobalLock(memory);
        memcpy(target, wide.c_str(), bytes);
        GlobalUnlock(memory);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // On success the clipboard owns the memory.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        CloseClipboard();
    }

    int FocusedControl(tk::Window& window) override {
        HWND root = RootOf(window);
        HWND focus = GetFocus();
        if (!focus || !IsChild(root, focus)) return -1;
        while (GetParent(focus) != root) focus = GetParent(focus);
        return ControlIndexOfId(GetDlgCtrlID(focus),
                                static_cast<int>(window.Layout().controls.size()));
    }

    WindowFrameSeen Frame(tk::Window& window) override {
        HWND root = RootOf(window);
        const LONG_PTR style = GetWindowLongPtrW(root, GWL_STYLE);
        const LONG_PTR exStyle = GetWindowLongPtrW(root, GWL_EXSTYLE);
        RECT outer{};
        GetWindowRect(root, &outer);
        WindowFrameSeen seen;
        seen.caption = Gbk(TextOf(root));
        seen.sizedByOuterSize = true;
        seen.width = outer.right - outer.left;
        seen.height = outer.bottom - outer.top;
        seen.resizable = (style & WS_THICKFRAME) != 0;
        seen.maximiseButton = (style & WS_MAXIMIZEBOX) != 0;
        seen.minimiseButton = (style & WS_MINIMIZEBOX) != 0;
        seen.closeButton =
            (style & WS_SYSMENU) != 0 && (GetClassLongPtrW(root, GCL_STYLE) & CS_NOCLOSE) == 0;
        // The taskbar shows unowned windows that are not tool windows, and app windows.
        seen.inTaskbar = (exStyle & WS_EX_APPWINDOW) != 0 ||
                         ((exStyle & WS_EX_TOOLWINDOW) == 0 && !GetWindow(root, GW_OWNER));
        seen.hasIcon = SendMessageW(root, WM_GETICON, ICON_SMALL, 0) != 0 &&
                       SendMessageW(root, WM_GETICON, ICON_BIG, 0) != 0;
        return seen;
    }

    void AnswerNextMessageBox(int buttonId, std::function<void()> whileOpen) override {
        answer_ = buttonId;
        whileOpen_ = std::move(whileOpen);
        answerPending_ = true;
        boxSeenAtMs_ = 0;
        last_ = {};
        if (!boxTimer_) {
            UINT_PTR id = SetTimer(nullptr, 0, kBoxPollMs, &BoxTimerProc);
            ASSERT_NE(id, 0u) << "no timer to answer the message box";
            boxTimer_ = UniqueTimer(nullptr, id);
        }
    }

    ShownMessageBox LastMessageBox() override { return last_; }

private:
    // Brings the window to the front and gives the control the focus; an edit box that did
    // not have it gets the caret at the end of its text, as after a click there.
    void Focus(HWND root, HWND target) {
        if (GetForegroundWindow() != root) SetForegroundWindow(root);
        if (GetFocus() == target) return;
        SetFocus(target);
        if (HasClass(target, WC_EDITW)) {
            int length = GetWindowTextLengthW(target);
            SendMessageW(target, EM_SETSEL, length, length);
        }
        Settle();
    }

    void Send(std::vector<INPUT>& inputs) {
        UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        EXPECT_EQ(sent, inputs.size()) << "SendInput refused the keys";
        Settle();
    }

    // A left press and release delivered to `target` at that screen point.
    void PressAt(HWND target, POINT screen) { PressAt(target, MessageButton::Left, screen); }

    enum class MessageButton { Left, Right, Middle };

    void PressAt(HWND target, MessageButton button, POINT screen) {
        POINT local = screen;
        ScreenToClient(target, &local);
        LPARAM position = MAKELPARAM(local.x, local.y);
        UINT down = WM_LBUTTONDOWN;
        UINT up = WM_LBUTTONUP;
        WPARAM held = MK_LBUTTON;
        if (button == MessageButton::Right) {
            down = WM_RBUTTONDOWN;
            up = WM_RBUTTONUP;
            held = MK_RBUTTON;
        } else if (button == MessageButton::Middle) {
            down = WM_MBUTTONDOWN;
            up = WM_MBUTTONUP;
            held = MK_MBUTTON;
        }
        PostMessageW(target, down, held, position);
        PostMessageW(target, up, 0, position);
        Settle();
    }

    static POINT CentreOf(HWND hwnd) {
        RECT box{};
        GetClientRect(hwnd, &box);
        return CentreOnScreen(hwnd, box);
    }

    // What an input method does once the user has picked the characters: the composition
    // becomes the text, then it is completed, which hands it to the box.
    void CommitThroughInputMethod(HWND edit, std::u16string wide) {
        HIMC context = ImmGetContext(edit);
        ASSERT_TRUE(context) << "the edit box has no input context";
        DWORD bytes = static_cast<DWORD>(wide.size() * sizeof(char16_t));
        EXPECT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, wide.data(), bytes, nullptr, 0));
        EXPECT_TRUE(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
        ImmReleaseContext(edit, context);
        Settle();  // the input method may post what it hands over
    }

    // The edit box's menu runs its own loop: a timer inside it clicks the Paste item.
    void ChoosePasteWhenTheMenuOpens() {
        menuPolls_ = 0;
        UINT_PTR id = SetTimer(nullptr, 0, kBoxPollMs, &MenuTimerProc);
        ASSERT_NE(id, 0u) << "no timer to choose from the menu";
        menuTimer_ = UniqueTimer(nullptr, id);
    }

    static void CALLBACK MenuTimerProc(HWND, UINT, UINT_PTR, DWORD) {
        if (activeDriver) activeDriver->OnMenuTimer();
    }

    void OnMenuTimer() {
        HWND menuWindow = FindThreadWindow(L"#32768");
        if (!menuWindow) {
            if (++menuPolls_ < kMaxMenuPolls) return;
            menuTimer_.Reset();
            ADD_FAILURE() << "a right click in the edit box opened no menu";
            return;
        }
        menuTimer_.Reset();
        auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, kMenuGetHandle, 0, 0));
        int count = menu ? GetMenuItemCount(menu) : 0;
        for (int i = 0; i < count; ++i) {
            if (GetMenuItemID(menu, i) != WM_PASTE) continue;
            RECT item{};
            if ((GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) ||
                !GetMenuItemRect(nullptr, menu, i, &item)) {
                break;
            }
            ClickOnScreen({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
            return;
        }
        ADD_FAILURE() << "the edit box's menu has no Paste item to choose";
        EndMenu();
    }

    // Handles events until the input queue has stayed empty for a while: SendInput's keys
    // may arrive a moment after the call.
    void Settle() {
        for (int quiet = 0, round = 0; quiet < 2 && round < kMaxSettleRounds; ++round) {
            backend_.ProcessPendingEvents();
            DWORD woke = MsgWaitForMultipleObjects(0, nullptr, FALSE, kQuietMs,
                                                   QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE);
            quiet = woke == WAIT_TIMEOUT ? quiet + 1 : 0;
        }
    }

    static void CALLBACK BoxTimerProc(HWND, UINT, UINT_PTR, DWORD) {
        if (activeDriver) activeDriver->OnBoxTimer();
    }

    static HWND FindMessageBox() {
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM out) -> BOOL {
                if (!HasClass(hwnd, L"#32770") || !IsWindowVisible(hwnd)) return TRUE;
                *reinterpret_cast<HWND*>(out) = hwnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    void OnBoxTimer() {
        // The user's actions while the box is open pump messages: this timer comes again.
        if (!answerPending_ || actingWhileOpen_) return;
        HWND box = FindMessageBox();
        if (!box) return;
        if (std::function<void()> act = std::exchange(whileOpen_, nullptr)) {
            actingWhileOpen_ = true;
            act();
            actingWhileOpen_ = false;
        }
        ULONGLONG now = GetTickCount64();
        if (boxSeenAtMs_ == 0) boxSeenAtMs_ = now;
        if (now - boxSeenAtMs_ < static_cast<ULONGLONG>(kBoxOpenMs)) return;
        answerPending_ = false;
        boxTimer_.Reset();
        Record(box);
        if (answer_ == 0) {
            HWND focus = GetFocus();
            HWND target = focus && (focus == box || IsChild(box, focus)) ? focus : box;
            PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
            return;
        }
        HWND button = GetDlgItem(box, answer_);
        if (!button || !IsWindowVisible(button)) {
            ADD_FAILURE() << "the message box has no button " << answer_;
            PostMessageW(box, WM_CLOSE, 0, 0);
            return;
        }
        RECT area{};
        GetClientRect(button, &area);
        LPARAM position = MAKELPARAM(area.right / 2, area.bottom / 2);
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, position);
        PostMessageW(button, WM_LBUTTONUP, 0, position);
    }

    void Record(HWND box) {
        last_.caption = Gbk(TextOf(box));
        HWND text = GetDlgItem(box, kMessageBoxTextId);
        last_.text = text ? Gbk(TextOf(text)) : std::string();
        struct Census {
            int buttons = 0;
            bool exclamation = false;
        } census;
        EnumChildWindows(
            box,
            [](HWND child, LPARAM out) -> BOOL {
                auto* census = reinterpret_cast<Census*>(out);
                if (!IsWindowVisible(child)) return TRUE;
                if (HasClass(child, WC_BUTTONW)) ++census->buttons;
                bool iconStatic = HasClass(child, WC_STATICW) &&
                                  (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
                if (iconStatic &&
                    reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) ==
                        LoadIconW(nullptr, MAKEINTRESOURCEW(32515) /* IDI_EXCLAMATION */)) {
                    census->exclamation = true;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&census));
        last_.buttons = census.buttons;
        last_.exclamation = census.exclamation;
    }

    tk::Backend& backend_;
    UniqueTimer menuTimer_;
    int menuPolls_ = 0;
    UniqueTimer boxTimer_;
    int answer_ = 0;
    std::function<void()> whileOpen_;
    bool actingWhileOpen_ = false;
    bool answerPending_ = false;
    ULONGLONG boxSeenAtMs_ = 0;
    ShownMessageBox last_;
};

}  // namespace

BackendUnderTest MakeBackendUnderTest() {
    BackendUnderTest but;
    but.backend = tk::CreateBackend(0, nullptr);
    but.user = std::make_unique<Win32Driver>(*but.backend);
    return but;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
