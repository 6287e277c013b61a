#include "settings/settings.h"

#include <cmath>

#include "common/app_context.h"
#include "common/wait_bounds.h"

namespace {

constexpr char kSection[] = "通用选项";
constexpr char kLastLibrary[] = "上次秘籍";
constexpr char kDefaultLibrary[] = "秘籍库1";
constexpr char kEnabled[] = "启用发生器";
constexpr char kSound[] = "执行时发声";
constexpr char kNumpad[] = "小键盘";
constexpr char kIntervalMode[] = "每个字母间歇";
constexpr char kHoldLow[] = "按下放开间歇";
// The upper hold bound came later: it is written only once the player has changed it, so a
// first start still writes the seven options alone, and a file without it keeps "300".
constexpr char kHoldHigh[] = "按下放开上限";
constexpr char kPauseStart[] = "起始值";
constexpr char kPauseEnd[] = "终止值";

void OpenSettings(AppContext& app) {
    app.profile.Open(SettingsPath(app));
    app.profile.SetSection(kSection);
}

// The stored mode as an item index: the fraction cut toward zero, anything above the last
// item selects the last, a negative value selects nothing.
int ModeIndexFromStored(double stored, int itemCount) {
    if (std::isnan(stored) || stored <= -1) return -1;
    double whole = std::trunc(stored);
    if (whole >= itemCount - 1) return itemCount - 1;
    return static_cast<int>(whole);
}

}  // namespace

std::string SettingsPath(const AppContext& app) {
    return app.runDirectory + "\\青梧键匣.ini";
}

std::string LoadGeneralOptions(AppContext& app, const std::function<void()>& applyIntervalMode) {
    MainWindow& w = app.window;
    OpenSettings(app);
    app.BusyFlag = 1;
    std::string lastLibrary = app.profile.ReadText(kLastLibrary, kDefaultLibrary);
    w.选择框启用.SetChecked(app.profile.ReadBool(kEnabled, true));
    w.选择框执行时发声.SetChecked(app.profile.ReadBool(kSound, true));
    w.选择框小键盘.SetChecked(app.profile.ReadBool(kNumpad, true));
    w.组合框秘籍间歇.Select(
        ModeIndexFromStored(app.profile.ReadNumber(kIntervalMode, 0), w.组合框秘籍间歇.Count()));
    // Each SetText runs the box's change handler, whose save does nothing while busy.
    // A value beyond the range of its wait comes in as the value used.
    struct BoxKey {
        tk::EditBox box;
        const char* key;
        std::string (*used)(const std::string&);
    };
    for (BoxKey k : {BoxKey{w.编辑框按下, kHoldLow, UsedHoldText},
                     BoxKey{w.编辑框起始, kPauseStart, UsedPauseText},
                     BoxKey{w.编辑框终止, kPauseEnd, UsedPauseText},
                     BoxKey{w.编辑框放开, kHoldHigh, UsedHoldText}}) {
        k.box.SetText(k.used(app.profile.ReadText(k.key, k.box.Text())));
    }
    app.holdHighUnsaved = false;  // the stored value was only shown, not changed
    applyIntervalMode();
    app.BusyFlag = 0;
    return lastLibrary;
}

void SaveGeneralOptions(AppContext& app) {
    if (app.BusyFlag == 1) return;
    MainWindow& w = app.window;
    OpenSettings(app);
    app.profile.WriteBool(kEnabled, w.选择框启用.Checked());
    app.profile.WriteBool(kSound, w.选择框执行时发声.Checked());
    app.profile.WriteBool(kNumpad, w.选择框小键盘.Checked());
    app.profile.WriteNumber(kIntervalMode, w.组合框秘籍间歇.Selected());
    // What is stored is what a code would be typed with, also while a box is being edited.
    app.profile.WriteText(kHoldLow, UsedHoldText(w.编辑框按下.Text()));
    app.profile.WriteText(kPauseStart, UsedPauseText(w.编辑框起始.Text()));
    app.profile.WriteText(kPauseEnd, UsedPauseText(w.编辑框终止.Text()));
    // Kept pending when the write fails, so that the next save tries again.
    if (app.holdHighUnsaved && app.profile.WriteText(kHoldHigh, UsedHoldText(w.编辑框放开.Text()))) {
        app.holdHighUnsaved = false;
    }
}

void SaveLastLibrary(AppContext& app) {
    MainWindow& w = app.window;
    int selected = w.列表框秘籍库.Selected();
    if (selected == -1) return;
    OpenSettings(app);
    app.profile.WriteText(kLastLibrary, w.列表框秘籍库.ItemText(selected));
}
