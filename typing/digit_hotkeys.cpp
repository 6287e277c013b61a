#include "typing/digit_hotkeys.h"

#include "common/app_context.h"
#include "settings/settings.h"
#include "typing/cheat_typing.h"
#include "typing/hotkey_registry.h"

namespace {

constexpr int kMainDigitZero = 48;    // '0'
constexpr int kKeypadDigitZero = 96;  // VK_NUMPAD0

}  // namespace

void OnEnableClicked(AppContext& app) {
    MainWindow& w = app.window;
    app.hotkeys.UnregisterAll();
    if (w.选择框启用.Checked()) {
        AppContext* a = &app;
        tk::WindowProc handler = [a](std::uintptr_t window, unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
            return OnDigitHotkey(*a, window, message, wParam, lParam);
        };
        for (int digit = 0; digit <= 9; ++digit) {
            // The box is read at each step, as a click may land in between.
            int zero = w.选择框小键盘.Checked() ? kKeypadDigitZero : kMainDigitZero;
            app.hotkeys.Register(w.Window(), 0, zero + digit, handler);
        }
    }
    SaveGeneralOptions(app);
}

void OnNumpadClicked(AppContext& app) {
    OnEnableClicked(app);
}
