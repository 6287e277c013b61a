#include "typing/digit_hotkeys.h"

#include "common/app_context.h"
#include "settings/settings.h"
#include "typing/cheat_typing.h"
#include "typing/hotkey_registry.h"

namespace {

constexpr int kMainDigitZero = 48;    // '0'
constexpr int kKeypadDigitZero = 96;  // VK_NUMPAD0

// "小键盘数字键 3、7" or "数字键 3、7".
std::string RefusedKeys(AppContext& app, const char* separator) {
    std::string text = app.window.选择框小键盘.Checked() ? "小键盘数字键" : "数字键";
    text += separator;
    for (size_t i = 0; i < app.refusedDigits.size(); ++i) {
        if (i > 0) text += "、";
        text += static_cast<char>('0' + app.refusedDigits[i]);
    }
    return text;
}

}  // namespace

void OnEnableClicked(AppContext& app) {
    MainWindow& w = app.window;
    app.hotkeys.UnregisterAll();
    app.refusedDigits.clear();
    if (w.选择框启用.Checked()) {
        AppContext* a = &app;
        tk::WindowProc handler = [a](std::uintptr_t window, unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
            return OnDigitHotkey(*a, window, message, wParam, lParam);
        };
        for (int digit = 0; digit <= 9; ++digit) {
            // The box is read at each step, as a click may land in between.
            int zero = w.选择框小键盘.Checked() ? kKeypadDigitZero : kMainDigitZero;
            if (app.hotkeys.Register(w.Window(), 0, zero + digit, handler) == 0) {
                app.refusedDigits.push_back(digit);
            }
        }
    }
    SaveGeneralOptions(app);
}

void OnNumpadClicked(AppContext& app) {
    OnEnableClicked(app);
}

void OnDigitPressRequested(AppContext& app, int digit) {
    if (app.ending || !app.window.选择框启用.Checked()) return;
    OnDigitPressed(app, digit);
}

std::string RefusedDigitsNotice(AppContext& app) {
    if (app.refusedDigits.empty()) return {};
    std::string text =
        RefusedKeys(app, " ") + " 已被其他程序占用，不能作为热键：在游戏中按下它们不会输入秘籍。";
    if (app.refusedDigits.size() < 10) text += "\n其余数字键照常工作。";
    return text;
}

std::string RefusedDigitsTipLine(AppContext& app) {
    if (app.refusedDigits.empty()) return {};
    return "未生效：" + RefusedKeys(app, "") + "（被其他程序占用）";
}
