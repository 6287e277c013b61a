#include "toolkit/win32/win32_key_guardian.h"

#include <string>
#include <vector>

namespace tk::win32 {
namespace {

// Room for far more messages than the guardian ever lags behind: a write never waits.
constexpr DWORD kPipeBufferBytes = 64 * 1024;

std::wstring OwnExecutable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A folder the guardian may keep open for its whole life without holding up anyone's.
std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

}  // namespace

std::unique_ptr<KeyGuardianLink> KeyGuardianLink::Start() {
    const std::wstring executable = OwnExecutable();
    if (executable.empty()) return nullptr;
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &security, kPipeBufferBytes)) return nullptr;
    UniqueKernelHandle read(readEnd), write(writeEnd);
    if (!SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return nullptr;

    // The read end is the only handle the guardian inherits.
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listBytes(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize)) return nullptr;
    bool listed = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &readEnd,
                                            sizeof readEnd, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // No busy cursor while the system waits for a window the guardian never opens.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
    startup.StartupInfo.hStdInput = readEnd;
    startup.lpAttributeList = listed ? list : nullptr;
    std::wstring commandLine = L"\"" + executable + L"\" ";
    for (const char* c = kKeyGuardianArgument; *c; ++c) commandLine += static_cast<wchar_t>(*c);
    const std::wstring folder = SystemFolder();
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &process);
    DeleteProcThreadAttributeList(list);
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::unique_ptr<KeyGuardianLink>(new KeyGuardianLink(std::move(write)));
}

void KeyGuardianLink::Tell(const HeldKey& key, bool down) {
    if (!write_) return;
    const GuardianMessage message = MakeGuardianMessage(key, down);
    DWORD written = 0;
    if (!WriteFile(write_.get(), message.data(), static_cast<DWORD>(message.size()), &written,
                   nullptr)) {
        write_.reset();  // the guardian has gone
    }
}

}  // namespace tk::win32

namespace tk {

int RunKeyGuardian() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!input || input == INVALID_HANDLE_VALUE) return 1;
    HeldKeyLedger ledger;
    char bytes[256];
    DWORD count = 0;
    // Fails once every write end has closed: the program is gone, however it ended.
    while (ReadFile(input, bytes, sizeof bytes, &count, nullptr)) ledger.Read(bytes, count);
    for (const HeldKey& key : ledger.Down()) {
        // Told before the press: the program may have died before the key went down, and an
        // up without its down would reach the game.
        if (!(GetAsyncKeyState(key.code) & 0x8000)) continue;
        DWORD flags = KEYEVENTF_KEYUP | (key.extended ? KEYEVENTF_EXTENDEDKEY : 0);
        keybd_event(key.code, key.scanCode, flags, 0);
    }
    return 0;
}

}  // namespace tk
