#pragma once
// Native window messages with their Windows numbers. Every backend delivers these through a
// window's procedure chain (tk::Window::SetWindowProc), so the logic hooks them the same way
// on every build.

namespace tk {

inline constexpr unsigned kWmDestroy = 0x0002;  // the window still exists while it is seen
inline constexpr unsigned kWmClose = 0x0010;    // unhandled, it destroys the window
inline constexpr unsigned kWmHotkey = 0x0312;   // wParam: the hotkey's id
// The window's monitor changed DPI (HIWORD(wParam)); the window loads its pictures anew.
inline constexpr unsigned kWmDpiChanged = 0x02E0;

// Numbers handed out for named messages (RegisterWindowMessage, e.g. "TaskbarCreated").
inline constexpr unsigned kFirstRegisteredMessage = 0xC000;
inline constexpr unsigned kLastRegisteredMessage = 0xFFFF;

}  // namespace tk
