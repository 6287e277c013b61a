#include "typing/interval_controls.h"

#include "common/app_context.h"
#include "common/wait_bounds.h"
#include "settings/settings.h"
#include "toolkit/text.h"

namespace {

constexpr double kSpinStep = 100;

// Steps the box by one spinner press and puts `resetText` in when the result is below 1, the
// ceiling when it is above that. Each write raises the box's change handler, so a reset saves
// twice.
void StepSpinnerBox(tk::EditBox box, int button, const char* resetText, int ceiling) {
    double value = tk::TextToNumber(box.Text());
    value += button == 1 ? kSpinStep : -kSpinStep;
    box.SetText(tk::NumberToText(value));
    double written = tk::TextToNumber(box.Text());
    if (written - 1 < -0.0000001) box.SetText(resetText);
    if (written > ceiling) box.SetText(tk::NumberToText(ceiling));
}

}  // namespace

void OnIntervalModeSelected(AppContext& app) {
    MainWindow& w = app.window;
    w.编辑框起始.SetDisabled(false);
    w.编辑框终止.SetDisabled(false);
    int mode = w.组合框秘籍间歇.Selected();
    if (mode == kIntervalNone) {
        w.编辑框起始.SetDisabled(true);
        w.编辑框终止.SetDisabled(true);
    } else if (mode == kIntervalFixed) {
        w.编辑框终止.SetDisabled(true);
    }
    SaveGeneralOptions(app);
}

void OnStartSpin(AppContext& app, int button) {
    StepSpinnerBox(app.window.编辑框起始, button, "100", kLongestPauseMs);
}

void OnEndSpin(AppContext& app, int button) {
    StepSpinnerBox(app.window.编辑框终止, button, "200", kLongestPauseMs);
}

void OnStartTextChanged(AppContext& app) {
    SaveGeneralOptions(app);
}

void OnEndTextChanged(AppContext& app) {
    SaveGeneralOptions(app);
}

void OnSoundClicked(AppContext& app) {
    SaveGeneralOptions(app);
}

void OnHoldLowTextChanged(AppContext& app) {
    SaveGeneralOptions(app);
}

void OnHoldHighTextChanged(AppContext& app) {
    app.holdHighUnsaved = true;
    SaveGeneralOptions(app);
}

void OnHoldLowSpin(AppContext& app, int button) {
    StepSpinnerBox(app.window.编辑框按下, button, "100", kLongestHoldMs);
}

void OnHoldHighSpin(AppContext& app, int button) {
    StepSpinnerBox(app.window.编辑框放开, button, "300", kLongestHoldMs);
}

void ShowUsedWaitValues(AppContext& app) {
    MainWindow& w = app.window;
    for (tk::EditBox box : {w.编辑框按下, w.编辑框放开}) {
        std::string used = UsedHoldText(box.Text());
        if (used != box.Text()) box.SetText(used);
    }
    for (tk::EditBox box : {w.编辑框起始, w.编辑框终止}) {
        std::string used = UsedPauseText(box.Text());
        if (used != box.Text()) box.SetText(used);
    }
}
