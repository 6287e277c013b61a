#include "app/main_window_handlers.h"

#include <memory>

#include "about/about_handlers.h"
#include "common/app_context.h"
#include "library/library_loading.h"
#include "library/library_management.h"
#include "library/slot_editing.h"
#include "tray/tray_icon.h"
#include "typing/digit_hotkeys.h"
#include "typing/interval_controls.h"

void ConnectMainWindowHandlers(AppContext& app) {
    MainWindow& w = app.window;
    AppContext* a = &app;
    w.列表框秘籍库.OnSelected([a] { OnLibrarySelected(*a); });
    w.编辑框库名称.OnTextChanged([a] { OnLibraryNameChanged(*a); });
    w.编辑框库名称.OnFocusLost([a] { OnLibraryNameFocusLost(*a); });
    w.超级按钮新建.OnClicked([a] { OnNewLibrary(*a); });
    w.超级按钮删除.OnClicked([a] { OnDeleteLibrary(*a); });
    w.超级按钮清空.OnClicked([a] { OnClearAllLibraries(*a); });

    w.列表框秘籍列表.OnRowFocused([a](int) { OnSlotRowChanged(*a); });
    w.列表框秘籍列表.OnClicked([a] { OnSlotListClicked(*a); });
    w.编辑框秘籍.OnCharInput([a](int& code) { return OnCodeCharInput(*a, code); });
    w.编辑框秘籍.OnTextInserted(
        [a](const std::string& text) { return OnCodeTextInserted(*a, text); });
    w.编辑框秘籍.OnTextChanged([a] { OnCodeTextChanged(*a); });
    w.编辑框作用.OnTextChanged([a] { OnEffectTextChanged(*a); });
    w.编辑框作用.OnNotGbkRefused([a] { OnEffectNotGbkRefused(*a); });

    w.组合框秘籍间歇.OnSelected([a] { OnIntervalModeSelected(*a); });
    w.编辑框起始.OnSpin([a](int button) { OnStartSpin(*a, button); });
    w.编辑框终止.OnSpin([a](int button) { OnEndSpin(*a, button); });
    w.编辑框按下.OnSpin([a](int button) { OnHoldLowSpin(*a, button); });
    w.编辑框放开.OnSpin([a](int button) { OnHoldHighSpin(*a, button); });
    w.编辑框起始.OnTextChanged([a] { OnStartTextChanged(*a); });
    w.编辑框终止.OnTextChanged([a] { OnEndTextChanged(*a); });
    w.编辑框按下.OnTextChanged([a] { OnHoldLowTextChanged(*a); });
    w.编辑框放开.OnTextChanged([a] { OnHoldHighTextChanged(*a); });
    w.选择框执行时发声.OnClicked([a] { OnSoundClicked(*a); });
    w.选择框启用.OnClicked([a] { OnEnableClicked(*a); });
    w.选择框小键盘.OnClicked([a] { OnNumpadClicked(*a); });
    w.超级链接框3.OnMousePressed([a] { OnHideToTrayClicked(*a); });

    // The about window lives with these handlers, so it outlasts a closed main window.
    auto about = std::make_shared<AboutWindowHolder>();
    w.超级链接框2.OnMousePressed([a, about] { OnAboutLinkPressed(*a, *about); });
    w.超级链接框1.OnMousePressed([a] { OnUsageNotesLinkPressed(*a); });
}
