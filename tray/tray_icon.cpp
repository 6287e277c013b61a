#include "tray/tray_icon.h"

#include <algorithm>
#include <cstring>

#include "common/app_context.h"
#include "common/message_box.h"
#include "toolkit/native_messages.h"
#include "tray/tray_icon_record.h"

namespace {

constexpr unsigned kWmGetIcon = 0x007F;
constexpr std::uintptr_t kIconSmall = 0;
constexpr unsigned kTrayFlags = tk::kNotifyIconMessage | tk::kNotifyIconIcon | tk::kNotifyIconTip;
constexpr char kExitQuestion[] = "确定要退出 青梧键匣 吗？";

// Copies the text and its terminating zero, cut to the buffer as lstrcpyn does.
template <size_t N>
void CopyText(std::array<char, N>& buffer, const std::string& text) {
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

tk::NotifyIcon ShellRecord(const TrayIcon& record) {
    tk::NotifyIcon icon;
    icon.window = record.window;
    icon.identifier = record.identifier;
    icon.flags = record.flags;
    icon.callbackMessage = record.callbackMessage;
    icon.icon = record.icon;
    icon.tip = record.tip.data();
    return icon;
}

// The window's small icon, which it replaces (and destroys) when its DPI changes: the record
// never keeps a handle the window has let go of.
void TakeWindowIcon(TrayHook& tray) {
    const std::intptr_t icon = tray.window->SendMessage(kWmGetIcon, kIconSmall, 0);
    tray.record->icon = static_cast<std::uintptr_t>(icon);
}

void AddToShell(TrayHook& tray) {
    // Without a tray the program runs on without its icon, and hiding minimises instead. A
    // taskbar that announces itself while it still shows the icon refuses the second add: the
    // icon counts as shown when it can still be changed.
    TakeWindowIcon(tray);
    const tk::NotifyIcon icon = ShellRecord(*tray.record);
    tray.iconShown = tray.shell->Add(icon) || tray.shell->Modify(icon);
}

}  // namespace

void AddTrayIcon(TrayHook& tray, tk::Window& window, const std::string& tip,
                 TrayMouseRoutine mouseRoutine) {
    tray.window = &window;
    if (tray.savedWindowProc) return;
    TrayHook* hook = &tray;
    tray.savedWindowProc = window.SetWindowProc(
        [hook](std::uintptr_t w, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
            return TrayWindowProc(*hook, w, message, wParam, lParam);
        });
    tray.mouseRoutine = std::move(mouseRoutine);

    TrayIcon& record = *tray.record;
    record.size = kTrayIconRecordSize;
    record.window = window.NativeHandle();
    record.identifier = kTrayIconIdentifier;
    record.flags = kTrayFlags;
    record.callbackMessage = TrayCallbackMessage;
    CopyText(record.tip, tip);
    AddToShell(tray);
}

void SetTrayTip(TrayHook& tray, const std::string& tip) {
    CopyText(tray.record->tip, tip);
    if (tray.iconShown) tray.shell->Modify(ShellRecord(*tray.record));
}

bool RemoveTrayIcon(TrayHook& tray) {
    if (tray.window && tray.savedWindowProc) {
        tray.window->SetWindowProc(std::move(tray.savedWindowProc));
    }
    tray.savedWindowProc = nullptr;
    tray.iconShown = false;
    return tray.shell->Delete(tray.record->window, kTrayIconIdentifier);
}

std::intptr_t TrayWindowProc(TrayHook& tray, std::uintptr_t window, unsigned message,
                             std::uintptr_t wParam, std::intptr_t lParam) {
    // Taken first: RemoveTrayIcon forgets it, and the message still has to reach it.
    const tk::WindowProc previous = tray.savedWindowProc;
    if (message == tk::kWmDestroy) {
        RemoveTrayIcon(tray);
    } else if (message == TrayCallbackMessage && tray.mouseRoutine) {
        const TrayMouseRoutine routine = tray.mouseRoutine;  // it may end the program
        routine(static_cast<unsigned>(lParam));
        return 0;
    } else if (message == tray.taskbarCreatedMessage && tray.taskbarCreatedMessage != 0) {
        AddToShell(tray);
    } else if (message == tk::kWmDpiChanged && tray.window) {
        // The window loads its icons at the new size first; the tray then shows the new one.
        const std::intptr_t result =
            tk::Window::CallWindowProc(previous, window, message, wParam, lParam);
        TakeWindowIcon(tray);
        if (tray.iconShown) tray.shell->Modify(ShellRecord(*tray.record));
        return result;
    }
    return tk::Window::CallWindowProc(previous, window, message, wParam, lParam);
}

void OnTrayMouse(AppContext& app, unsigned mouseMessage) {
    tk::Window& window = app.window.Window();
    if (mouseMessage == tk::kWmLButtonDown) {
        window.SetVisible(!window.Visible());  // a minimised window counts as visible
        if (window.Visible()) BringWindowToFront(window);
    } else if (mouseMessage == tk::kWmRButtonUp) {
        if (ShowMessageBox(app.backend, kExitQuestion, kButtonsOkCancel, "") != 0) return;
        RemoveTrayIcon(app.tray);
        if (app.endProgram) app.endProgram();
    }
}

void BringWindowToFront(tk::Window& window) {
    const bool wasTopmost = window.AlwaysOnTop();
    window.SetAlwaysOnTop(true);
    window.SetVisible(true);
    window.SetAlwaysOnTop(wasTopmost);
    if (window.State() == 2) window.SetState(0);
}

void OnHideToTrayClicked(AppContext& app) {
    tk::Window& window = app.window.Window();
    if (app.tray.iconShown) {
        window.SetVisible(false);
    } else {
        window.SetState(2);
    }
}
