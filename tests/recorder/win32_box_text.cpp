// Prints the text of every message box open on the desktop, in UTF-8 on standard output:
// its caption on a line, then each of its static texts, then a line "--". End-to-end tests
// read what the program told the player with it (Wine's box has no copy of its text).

#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring Text(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t found[32] = {};
    return GetClassNameW(window, found, 32) && lstrcmpiW(found, name) == 0;
}

void Print(const std::string& line) {
    DWORD written = 0;
    const std::string bytes = line + "\n";
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

BOOL CALLBACK PrintStatic(HWND child, LPARAM) {
    if (HasClass(child, L"Static")) {
        const std::wstring text = Text(child);
        if (!text.empty()) Print(Utf8(text));
    }
    return TRUE;
}

BOOL CALLBACK PrintBox(HWND window, LPARAM) {
    if (!HasClass(window, L"#32770") || !IsWindowVisible(window)) return TRUE;
    Print(Utf8(Text(window)));
    EnumChildWindows(window, PrintStatic, 0);
    Print("--");
    return TRUE;
}

}  // namespace

int main() {
    EnumWindows(PrintBox, 0);
    return 0;
}
