// What only the Win32 backend shows: the system's own error for a key held elsewhere,
// messages that reach the window through its queue or by broadcast rather than being sent
// through the toolkit, and the shell's answers about the window's notification icon.
#include <windows.h>
// The toolkit's names, not the ANSI/Unicode macros of windows.h.
#undef CallWindowProc
#undef SendMessage
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/hotkeys/hotkey_driver.h"
#include "toolkit/tray.h"
#include "toolkit/window.h"

namespace {

constexpr int kArrivalMs = 3000;
constexpr UINT kTrayCallbackMessage = 123456;
constexpr ULONGLONG kBoxKeyMs = 300;  // time for a key pressed in the box to have been handled

void Tap(WORD virtualKey) {
    INPUT inputs[2] = {};
    for (int i = 0; i < 2; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = virtualKey;
        inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
        inputs[i].ki.dwFlags = i == 0 ? 0 : KEYEVENTF_KEYUP;
    }
    EXPECT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
}

// The message box this thread shows, if one is open.
HWND OpenMessageBox() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            if (!GetClassNameW(hwnd, name, 16) || lstrcmpW(name, L"#32770") != 0) return TRUE;
            *reinterpret_cast<HWND*>(out) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const Message&) const = default;
};

class Win32HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<tk::Window>(Backend(), contract::ContractLayout());
        auto previous = std::make_shared<tk::WindowProc>();
        *previous =
            window->SetWindowProc([this, previous](std::uintptr_t w, unsigned m,
                                                   std::uintptr_t wParam, std::intptr_t lParam) {
                if (m == watched) seen.push_back({m, wParam, lParam});
                return tk::Window::CallWindowProc(*previous, w, m, wParam, lParam);
            });
        Backend().ProcessPendingEvents();
    }

    void TearDown() override {
        window->Destroy();
        Backend().ProcessPendingEvents();
    }

    static tk::Backend& Backend() { return *SharedHotkeyBackend().backend; }
    HWND Hwnd() const { return reinterpret_cast<HWND>(window->NativeHandle()); }

    bool WaitForMessages(size_t count) {
        return HandleEventsUntil(
            Backend(), [&] { return seen.size() >= count; }, kArrivalMs);
    }

    std::unique_ptr<tk::Window> window;
    UINT watched = 0;
    std::vector<Message> seen;
};

TEST_F(Win32HotkeyTest, AKeyAnotherProcessHoldsIsRefusedWithTheSystemsError) {
    HotkeyDriver& driver = *SharedHotkeyBackend().driver;
    driver.HoldElsewhere('9');
    SetLastError(0);
    bool granted = Backend().GetHotkeys().Register(window->NativeHandle(), 1, 0, '9');
    DWORD error = GetLastError();
    driver.ReleaseElsewhere('9');
    EXPECT_FALSE(granted);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
}

TEST_F(Win32HotkeyTest, QueuedAndBroadcastMessagesGoThroughTheChain) {
    UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_GE(taskbarCreated, 0xC000u);
    watched = taskbarCreated;
    ASSERT_TRUE(PostMessageW(Hwnd(), taskbarCreated, 1, 2));
    ASSERT_TRUE(WaitForMessages(1));
    // The shell tells every top-level window that the taskbar is back.
    ASSERT_TRUE(SendNotifyMessageW(HWND_BROADCAST, taskbarCreated, 3, 4));
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_EQ(seen, (std::vector<Message>{{taskbarCreated, 1, 2}, {taskbarCreated, 3, 4}}));

    seen.clear();
    watched = kTrayCallbackMessage;
    ASSERT_TRUE(PostMessageW(Hwnd(), kTrayCallbackMessage, 1, WM_LBUTTONDOWN));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(seen, (std::vector<Message>{{kTrayCallbackMessage, 1, WM_LBUTTONDOWN}}));
}

// The program learns from these answers whether its icon is there to bring a hidden window
// back; the shell refuses a second icon with the same window and number.
TEST_F(Win32HotkeyTest, TheNotificationAreaAnswersWhetherTheShellTookTheIcon) {
    tk::NotificationArea& shell = Backend().GetNotificationArea();
    tk::NotifyIcon icon;
    icon.window = window->NativeHandle();
    icon.identifier = 7;
    icon.flags = tk::kNotifyIconMessage | tk::kNotifyIconIcon | tk::kNotifyIconTip;
    icon.callbackMessage = kTrayCallbackMessage;
    icon.tip = "tip";
    ASSERT_TRUE(shell.Add(icon)) << "Wine's desktop has a taskbar";
    EXPECT_FALSE(shell.Add(icon)) << "the icon is there already";
    EXPECT_TRUE(shell.Modify(icon)) << "which the program takes for an icon still shown";
    EXPECT_TRUE(shell.Delete(icon.window, icon.identifier));
    EXPECT_FALSE(shell.Modify(icon)) << "no icon to change";
    EXPECT_FALSE(shell.Delete(icon.window, icon.identifier));
    EXPECT_TRUE(shell.Add(icon)) << "added again after its removal";
    EXPECT_TRUE(shell.Delete(icon.window, icon.identifier));
}

// A message box of the program runs a loop of its own: a digit pressed while the box has the
// focus is the box's key there too, not a hotkey.
TEST_F(Win32HotkeyTest, WhileAMessageBoxOfTheProgramHasTheFocusADigitIsNoHotkey) {
    watched = WM_HOTKEY;
    ASSERT_TRUE(Backend().GetHotkeys().Register(window->NativeHandle(), 1, 0, '3'));
    SetForegroundWindow(Hwnd());  // the box then opens in front, with the focus
    Backend().ProcessPendingEvents();
    bool pressed = false, answered = false;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG pressedAt = 0;
    int source = Backend().AddEventSource([&] {
        HWND box = OpenMessageBox();
        if (!box || answered) return;
        if (GetTickCount64() - start > static_cast<ULONGLONG>(kArrivalMs)) {
            PostMessageW(box, WM_CLOSE, 0, 0);  // it never got the focus: end the test
            answered = true;
        } else if (GetForegroundWindow() != box) {
            return;
        } else if (!pressed) {
            Tap('3');
            pressed = true;
            pressedAt = GetTickCount64();
        } else if (GetTickCount64() - pressedAt > kBoxKeyMs) {
            Tap(VK_RETURN);
            answered = true;
        }
    });
    int button = Backend().NativeMessageBox("文本", "标题", MB_OK);
    Backend().RemoveEventSource(source);
    Backend().GetHotkeys().Unregister(window->NativeHandle(), 1);
    EXPECT_TRUE(pressed) << "the box never had the focus";
    EXPECT_EQ(button, IDOK);
    EXPECT_EQ(seen, std::vector<Message>{}) << "the digit fired its hotkey";
}

}  // namespace
