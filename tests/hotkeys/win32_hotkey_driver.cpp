// The hotkey suite's user under Wine: keys typed with SendInput inside Wine, and a second
// process of this program that holds keys as another program's hotkeys would.
#include <windows.h>
// After windows.h, which the test framework's port header also pulls in.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/hotkeys/hotkey_driver.h"
#include "toolkit/win32/win32_handles.h"

namespace {

using tk::win32::UniqueKernelHandle;

constexpr char kHoldOption[] = "--hold-hotkey";
constexpr DWORD kHolderStartMs = 20000;  // a cold Wine may take seconds to start a process
constexpr DWORD kQuietMs = 15;           // input is done when the queue stays empty this long
constexpr int kMaxSettleRounds = 400;

std::wstring EventName(const char* what, DWORD parent, unsigned virtualKey) {
    return L"qw-hotkeys-" + std::wstring(what, what + strlen(what)) + L"-" +
           std::to_wstring(parent) + L"-" + std::to_wstring(virtualKey);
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

    tk::Backend& backend_;
    std::map<unsigned, Holder> holders_;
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
