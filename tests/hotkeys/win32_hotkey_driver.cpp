// The hotkey suite's user under Wine: keys typed with SendInput inside Wine, and a second
// process of this program that holds keys as another program's hotkeys would.
#include <windows.h>
// The toolkit's names, not the ANSI/Unicode macros of windows.h.
#undef CallWindowProc
#undef SendMessage
// After windows.h, which the test framework's port header also pulls in.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/hotkeys/hotkey_driver.h"
#include "toolkit/win32/win32_control_ids.h"
#include "toolkit/win32/win32_handles.h"
#include "toolkit/window.h"

namespace {

using tk::win32::UniqueKernelHandle;

constexpr char kHoldOption[] = "--hold-hotkey";
constexpr char kFocusWindowOption[] = "--focus-window";
constexpr DWORD kHolderStartMs = 20000;  // a cold Wine may take seconds to start a process
constexpr DWORD kQuietMs = 15;           // input is done when the queue stays empty this long
constexpr int kMaxSettleRounds = 400;

std::wstring EventName(const char* what, DWORD parent, unsigned virtualKey) {
    return L"qw-hotkeys-" + std::wstring(what, what + strlen(what)) + L"-" +
           std::to_wstring(parent) + L"-" + std::to_wstring(virtualKey);
}

std::wstring OtherWindowTitle(DWORD parent) {
    return L"qw-hotkeys-other-program-" + std::to_wstring(parent);
}

INPUT KeyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// The second process: holds the key as its own hotkey until told to let go.
int HoldHotkey(unsigned virtualKey, DWORD parent) {
    UniqueKernelHandle held(
        CreateEventW(nullptr, TRUE, FALSE, EventName("held", parent, virtualKey).c_str()));
    UniqueKernelHandle release(
        CreateEventW(nullptr, TRUE, FALSE, EventName("release", parent, virtualKey).c_str()));
    if (!held || !release) return 2;
    if (!RegisterHotKey(nullptr, 1, 0, virtualKey)) return 1;
    SetEvent(held.get());
    WaitForSingleObject(release.get(), INFINITE);
    UnregisterHotKey(nullptr, 1);
    return 0;
}

// The second process: shows a window that can take the keyboard focus, as a game's would,
// until the test program ends.
int ShowFocusWindow(DWORD parent) {
    UniqueKernelHandle parentProcess(OpenProcess(SYNCHRONIZE, FALSE, parent));
    UniqueKernelHandle shown(
        CreateEventW(nullptr, TRUE, FALSE, EventName("shown", parent, 0).c_str()));
    if (!parentProcess || !shown) return 2;
    HWND window = CreateWindowExW(0, L"STATIC", OtherWindowTitle(parent).c_str(),
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return 1;
    SetEvent(shown.get());
    HANDLE parentHandle = parentProcess.get();
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(1, &parentHandle, FALSE, INFINITE, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) break;  // the test program is gone
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    DestroyWindow(window);
    return 0;
}

class Win32HotkeyDriver final : public HotkeyDriver {
public:
    explicit Win32HotkeyDriver(tk::Backend& backend) : backend_(backend) {}

    void Press(unsigned virtualKey) override {
        Tap(virtualKey);
        Settle();
    }

    void Tap(unsigned virtualKey) override {
        INPUT inputs[] = {KeyInput(static_cast<WORD>(virtualKey), false),
                          KeyInput(static_cast<WORD>(virtualKey), true)};
        EXPECT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u) << "SendInput refused the key";
    }

    void HoldElsewhere(unsigned virtualKey) override {
        DWORD self = GetCurrentProcessId();
        Holder holder;
        holder.held.reset(
            CreateEventW(nullptr, TRUE, FALSE, EventName("held", self, virtualKey).c_str()));
        holder.release.reset(
            CreateEventW(nullptr, TRUE, FALSE, EventName("release", self, virtualKey).c_str()));
        ASSERT_TRUE(holder.held && holder.release);
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(program) + L"\" --hold-hotkey " +
                               std::to_wstring(virtualKey) + L" " + std::to_wstring(self);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &started));
        CloseHandle(started.hThread);
        holder.process.reset(started.hProcess);
        HANDLE waits[] = {holder.held.get(), holder.process.get()};
        DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kHolderStartMs);
        ASSERT_EQ(woke, WAIT_OBJECT_0) << "the other process could not hold key " << virtualKey;
        holders_[virtualKey] = std::move(holder);
    }

    void ReleaseElsewhere(unsigned virtualKey) override {
        auto found = holders_.find(virtualKey);
        if (found == holders_.end()) return;
        SetEvent(found->second.release.get());
        WaitForSingleObject(found->second.process.get(), kHolderStartMs);
        holders_.erase(found);
    }

    void FocusOtherProgram() override {
        HWND other = OtherProgramWindow();
        ASSERT_TRUE(other) << "the other program's window did not open";
        // The foreground window's process may hand the foreground on, as a click would.
        SetForegroundWindow(other);
        Settle();
        ASSERT_EQ(GetForegroundWindow(), other) << "the other program did not get the focus";
    }

    void FocusControl(tk::Window& window, int control) override {
        HWND root = reinterpret_cast<HWND>(window.NativeHandle());
        HWND target = control < 0 ? root : GetDlgItem(root, tk::win32::ControlId(control));
        ASSERT_TRUE(target) << "no control " << control;
        SetForegroundWindow(root);
        Settle();
        SetFocus(target);
        int length = GetWindowTextLengthW(target);
        SendMessageW(target, EM_SETSEL, length, length);
        Settle();
        ASSERT_EQ(GetForegroundWindow(), root) << "the window did not get the focus";
    }

    void SetNumLock(bool on) override {
        if (((GetKeyState(VK_NUMLOCK) & 1) != 0) == on) return;
        Press(VK_NUMLOCK);
        EXPECT_EQ((GetKeyState(VK_NUMLOCK) & 1) != 0, on) << "Num Lock did not toggle";
    }

private:
    struct Holder {
        UniqueKernelHandle held, release, process;
    };

    // Handles events until the input queue has stayed empty for a while: SendInput's keys
    // may arrive a moment after the call.
    void Settle() {
        for (int quiet = 0, round = 0; quiet < 2 && round < kMaxSettleRounds; ++round) {
            backend_.ProcessPendingEvents();
            DWORD woke = MsgWaitForMultipleObjects(0, nullptr, FALSE, kQuietMs,
                                                   QS_INPUT | QS_POSTMESSAGE | QS_HOTKEY);
            quiet = woke == WAIT_TIMEOUT ? quiet + 1 : 0;
        }
    }

    // The window of a second process, started on first use and kept until the test program
    // ends (starting a process under Wine takes a while).
    HWND OtherProgramWindow() {
        DWORD self = GetCurrentProcessId();
        if (!otherProgram_) {
            UniqueKernelHandle shown(
                CreateEventW(nullptr, TRUE, FALSE, EventName("shown", self, 0).c_str()));
            wchar_t program[MAX_PATH] = {};
            GetModuleFileNameW(nullptr, program, MAX_PATH);
            std::wstring command =
                L"\"" + std::wstring(program) + L"\" --focus-window " + std::to_wstring(self);
            STARTUPINFOW startup{};
            startup.cb = sizeof(startup);
            PROCESS_INFORMATION started{};
            if (!shown || !CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &startup, &started)) {
                return nullptr;
            }
            CloseHandle(started.hThread);
            otherProgram_.reset(started.hProcess);
            HANDLE waits[] = {shown.get(), otherProgram_.get()};
            if (WaitForMultipleObjects(2, waits, FALSE, kHolderStartMs) != WAIT_OBJECT_0) {
                return nullptr;
            }
        }
        return FindWindowW(nullptr, OtherWindowTitle(self).c_str());
    }

    tk::Backend& backend_;
    std::map<unsigned, Holder> holders_;
    UniqueKernelHandle otherProgram_;
};

}  // namespace

HotkeyBackendUnderTest MakeHotkeyBackendUnderTest() {
    auto backend = tk::CreateBackend(0, nullptr);
    auto driver = std::make_unique<Win32HotkeyDriver>(*backend);
    return {std::move(backend), std::move(driver)};
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == kHoldOption) {
        return HoldHotkey(static_cast<unsigned>(std::stoul(argv[2])),
                          static_cast<DWORD>(std::stoul(argv[3])));
    }
    if (argc == 3 && std::string(argv[1]) == kFocusWindowOption) {
        return ShowFocusWindow(static_cast<DWORD>(std::stoul(argv[2])));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
