#include "app/main_window_handlers.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "about/about_handlers.h"
#include "common/app_context.h"
#include "common/write_notices.h"
#include "library/library_loading.h"
#include "library/library_management.h"
#include "library/slot_editing.h"
#include "tray/tray_icon.h"
#include "typing/desktop_reach_notice.h"
#include "typing/digit_hotkeys.h"
#include "typing/interval_controls.h"

namespace {

// A handler of the player's events that tells, once it has returned, what its writes (and
// those of the handlers it raised) could not store.
template <typename Handler>
auto Telling(AppContext* a, Handler handler) {
    return [a, handler](auto&&... args) {
        a->notices.EnterHandler();
        if constexpr (std::is_void_v<decltype(handler(std::forward<decltype(args)>(args)...))>) {
            handler(std::forward<decltype(args)>(args)...);
            a->notices.LeaveHandlerAndTell(a->backend);
        } else {
            auto result = handler(std::forward<decltype(args)>(args)...);
            a->notices.LeaveHandlerAndTell(a->backend);
            return result;
        }
    };
}

}  // namespace

void RefreshTrayTip(AppContext& app) {
    std::string tip = kTrayTip;
    const std::string refused = RefusedDigitsTipLine(app);
    if (!refused.empty()) tip += "\n" + refused;
    const std::string reach = DesktopReachTipLines(app);
    if (!reach.empty()) tip += "\n" + reach.substr(0, reach.size() - 1);
    SetTrayTip(app.tray, tip);
}

void ConnectMainWindowHandlers(AppContext& app) {
    MainWindow& w = app.window;
    AppContext* a = &app;
    w.列表框秘籍库.OnSelected(Telling(a, [a] { OnLibrarySelected(*a); }));
    w.编辑框库名称.OnTextChanged(Telling(a, [a] { OnLibraryNameChanged(*a); }));
    w.编辑框库名称.OnFocusLost(Telling(a, [a] { OnLibraryNameFocusLost(*a); }));
    w.超级按钮新建.OnClicked(Telling(a, [a] { OnNewLibrary(*a); }));
    w.超级按钮删除.OnClicked(Telling(a, [a] { OnDeleteLibrary(*a); }));
    w.超级按钮清空.OnClicked(Telling(a, [a] { OnClearAllLibraries(*a); }));

    w.列表框秘籍列表.OnRowFocused(Telling(a, [a](int) { OnSlotRowChanged(*a); }));
    w.列表框秘籍列表.OnClicked(Telling(a, [a] { OnSlotListClicked(*a); }));
    w.编辑框秘籍.OnCharInput(Telling(a, [a](int& code) { return OnCodeCharInput(*a, code); }));
    w.编辑框秘籍.OnTextInserted(
        Telling(a, [a](const std::string& text) { return OnCodeTextInserted(*a, text); }));
    w.编辑框秘籍.OnTextChanged(Telling(a, [a] { OnCodeTextChanged(*a); }));
    w.编辑框作用.OnTextChanged(Telling(a, [a] { OnEffectTextChanged(*a); }));
    w.编辑框作用.OnNotGbkRefused(Telling(a, [a] { OnEffectNotGbkRefused(*a); }));

    w.组合框秘籍间歇.OnSelected(Telling(a, [a] { OnIntervalModeSelected(*a); }));
    w.编辑框起始.OnSpin(Telling(a, [a](int button) { OnStartSpin(*a, button); }));
    w.编辑框终止.OnSpin(Telling(a, [a](int button) { OnEndSpin(*a, button); }));
    w.编辑框按下.OnSpin(Telling(a, [a](int button) { OnHoldLowSpin(*a, button); }));
    w.编辑框放开.OnSpin(Telling(a, [a](int button) { OnHoldHighSpin(*a, button); }));
    w.编辑框起始.OnTextChanged(Telling(a, [a] { OnStartTextChanged(*a); }));
    w.编辑框终止.OnTextChanged(Telling(a, [a] { OnEndTextChanged(*a); }));
    w.编辑框按下.OnTextChanged(Telling(a, [a] { OnHoldLowTextChanged(*a); }));
    w.编辑框放开.OnTextChanged(Telling(a, [a] { OnHoldHighTextChanged(*a); }));
    w.选择框执行时发声.OnClicked(Telling(a, [a] { OnSoundClicked(*a); }));
    w.选择框启用.OnClicked(Telling(a, [a] {
        OnEnableClicked(*a);
        RefreshTrayTip(*a);
    }));
    w.选择框小键盘.OnClicked(Telling(a, [a] {
        OnNumpadClicked(*a);
        RefreshTrayTip(*a);
    }));
    w.超级链接框3.OnMousePressed(Telling(a, [a] { OnHideToTrayClicked(*a); }));

    // The about window lives with these handlers, so it outlasts a closed main window.
    auto about = std::make_shared<AboutWindowHolder>();
    w.超级链接框2.OnMousePressed(Telling(a, [a, about] { OnAboutLinkPressed(*a, *about); }));
    w.超级链接框1.OnMousePressed(Telling(a, [a] { OnUsageNotesLinkPressed(*a); }));
}
