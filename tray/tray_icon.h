#pragma once
// The notification icon and its hook on the main window's procedure: the icon's mouse
// events, the taskbar coming back, and the window going away all pass through the hook.

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/tray.h"
#include "toolkit/window.h"

struct AppContext;
struct TrayIcon;

// The message the icon's mouse events arrive as, with the mouse message in lParam.
inline constexpr unsigned TrayCallbackMessage = 123456;
inline constexpr unsigned kTrayIconIdentifier = 1;
inline constexpr std::uint32_t kTrayIconRecordSize = 488;
inline constexpr char kTrayTip[] = "青梧键匣";

using TrayMouseRoutine = std::function<void(unsigned mouseMessage)>;

// The state of the hook besides the record.
struct TrayHook {
    TrayIcon* record = nullptr;
    tk::NotificationArea* shell = nullptr;
    tk::Window* window = nullptr;
    tk::WindowProc savedWindowProc;  // empty while the hook is not installed
    TrayMouseRoutine mouseRoutine;
    unsigned taskbarCreatedMessage = 0;  // obtained before any window exists
    // Whether the shell showed the icon at the last add: without a notification area there is
    // no icon to bring a hidden window back.
    bool iconShown = false;
};

// Installs the hook and shows the icon; a second call leaves the hook and routine alone.
void AddTrayIcon(TrayHook& tray, tk::Window& window, const std::string& tip,
                 TrayMouseRoutine mouseRoutine);
// Puts a new tip into the record and, while the icon is shown, onto the icon.
void SetTrayTip(TrayHook& tray, const std::string& tip);
// Gives the window back its procedure from before the hook (and so from before any hook put
// in front of it later), and removes the icon. Returns the shell's answer.
bool RemoveTrayIcon(TrayHook& tray);
std::intptr_t TrayWindowProc(TrayHook& tray, std::uintptr_t window, unsigned message,
                             std::uintptr_t wParam, std::intptr_t lParam);

// The program's mouse routine: a left press toggles the main window, a right release asks
// before ending the program.
void OnTrayMouse(AppContext& app, unsigned mouseMessage);
// Shows the window above all other ordinary windows, restored if it was minimised.
void BringWindowToFront(tk::Window& window);
// "隐藏到托盘": only the icon stays. Without an icon the window is minimised instead, so that
// the taskbar still leads back to it.
void OnHideToTrayClicked(AppContext& app);
