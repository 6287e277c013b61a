// A GUI-subsystem program gets no console. Output redirected to a file or a pipe is
// inherited as the standard output handle; otherwise the text goes to the console of the
// parent (a command prompt), if it has one.
#include <windows.h>

#include <string>

#include "toolkit/console.h"
#include "toolkit/encoding.h"
#include "toolkit/win32/win32_handles.h"

namespace tk {
namespace {

bool IsUsableHandle(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool WriteToConsoleHandle(HANDLE console, const std::string& gbkText) {
    auto utf16 = GbkToUtf16(gbkText);
    if (!utf16) return false;
    std::wstring wide(utf16->begin(), utf16->end());
    DWORD written = 0;
    return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// A file or a pipe takes the bytes as they are: GBK is the program's code page.
void WriteBytes(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void WriteToConsole(const std::string& gbkText) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!IsUsableHandle(output)) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        win32::FileHandle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        if (console.Valid()) WriteToConsoleHandle(console.Get(), gbkText);
        FreeConsole();
        return;
    }
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode) && WriteToConsoleHandle(output, gbkText)) return;
    WriteBytes(output, gbkText);
}

}  // namespace tk
