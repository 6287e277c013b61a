#include "toolkit/win32/win32_tray.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "toolkit/win32/win32_text.h"

namespace tk::win32 {

namespace {

NOTIFYICONDATAW WideRecord(const NotifyIcon& icon) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = reinterpret_cast<HWND>(icon.window);
    data.uID = icon.identifier;
    data.uFlags = icon.flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
    data.uCallbackMessage = icon.callbackMessage;
    data.hIcon = reinterpret_cast<HICON>(icon.icon);
    if (!data.hIcon) data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    const std::wstring tip = ToWide(icon.tip);
    const size_t length = std::min(tip.size(), std::size(data.szTip) - 1);
    std::copy_n(tip.begin(), length, data.szTip);
    data.szTip[length] = L'\0';
    return data;
}

}  // namespace

bool Win32NotificationArea::Add(const NotifyIcon& icon) {
    NOTIFYICONDATAW data = WideRecord(icon);
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

bool Win32NotificationArea::Modify(const NotifyIcon& icon) {
    NOTIFYICONDATAW data = WideRecord(icon);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool Win32NotificationArea::Delete(std::uintptr_t window, unsigned identifier) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = reinterpret_cast<HWND>(window);
    data.uID = identifier;
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

unsigned Win32NotificationArea::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

}  // namespace tk::win32
