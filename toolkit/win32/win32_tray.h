#pragma once
// The notification area through Shell_NotifyIconW: the wide record shows a GBK tip as the
// text it is, whatever the system's ANSI code page.

#include "toolkit/tray.h"

namespace tk::win32 {

class Win32NotificationArea final : public NotificationArea {
public:
    bool Add(const NotifyIcon& icon) override;
    bool Modify(const NotifyIcon& icon) override;
    bool Delete(std::uintptr_t window, unsigned identifier) override;
    unsigned TaskbarCreatedMessage() override;
};

}  // namespace tk::win32
