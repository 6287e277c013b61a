#pragma once
// The notification area of the taskbar, as Shell_NotifyIcon offers it: icons identified by a
// window and a number, whose mouse events arrive in that window's procedure chain.

#include <cstdint>
#include <string>

namespace tk {

// Which fields of an icon's record are valid (Windows' NIF_* values).
inline constexpr unsigned kNotifyIconMessage = 0x1;
inline constexpr unsigned kNotifyIconIcon = 0x2;
inline constexpr unsigned kNotifyIconTip = 0x4;

// Mouse messages reported for an icon in the callback message's lParam (Windows numbering).
inline constexpr unsigned kWmMouseMove = 0x0200;
inline constexpr unsigned kWmLButtonDown = 0x0201;
inline constexpr unsigned kWmLButtonUp = 0x0202;
inline constexpr unsigned kWmLButtonDblClk = 0x0203;
inline constexpr unsigned kWmRButtonDown = 0x0204;
inline constexpr unsigned kWmRButtonUp = 0x0205;
inline constexpr unsigned kWmRButtonDblClk = 0x0206;
inline constexpr unsigned kWmMButtonDown = 0x0207;
inline constexpr unsigned kWmMButtonUp = 0x0208;

// What the shell is told about one icon.
struct NotifyIcon {
    std::uintptr_t window = 0;  // receives the callback message
    unsigned identifier = 0;
    unsigned flags = 0;  // kNotifyIcon* bits
    unsigned callbackMessage = 0;
    std::uintptr_t icon = 0;  // a native icon handle; 0 shows the program's icon
    std::string tip;          // GBK
};

class NotificationArea {
public:
    virtual ~NotificationArea() = default;

    // Shows the icon. Each mouse event on it arrives in the window's procedure chain as
    // `callbackMessage` with wParam = identifier and lParam = the mouse message. False when
    // the shell refused (no tray, or the icon is already there).
    virtual bool Add(const NotifyIcon& icon) = 0;
    // Changes the picture or tip of an icon that is shown.
    virtual bool Modify(const NotifyIcon& icon) = 0;
    virtual bool Delete(std::uintptr_t window, unsigned identifier) = 0;
    // The number of the message every top-level window of the program receives when the
    // taskbar (the tray host) has been created again: icons must then be added anew.
    virtual unsigned TaskbarCreatedMessage() = 0;
};

}  // namespace tk
