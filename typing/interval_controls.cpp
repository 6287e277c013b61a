#include "typing/interval_controls.h"

#include "common/app_context.h"
#include "settings/settings.h"
#include "toolkit/text.h"

namespace {

constexpr double kSpinStep = 100;

// Steps the box by one spinner press and puts `resetText` in when the result is below 1.
// Each write raises the box's change handler, so a reset saves twice.
void StepSpinnerBox(tk::EditBox box, int button, const char* resetText) {
    double value = tk::TextToNumber(box.Text());
    value += button == 1 ? kSpinStep : -kSpinStep;
    box.SetText(tk::NumberToText(value));
    double written = tk::TextToNumber(box.Text());
    if (written - 1 < -0.0000001) box.SetText(resetText);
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
    StepSpinnerBox(app.window.编辑框起始, button, "100");
}

void OnEndSpin(AppContext& app, int button) {
    StepSpinnerBox(app.window.编辑框终止, button, "200");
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
    StepSpinnerBox(app.window.编辑框按下, button, "100");
}

void OnHoldHighSpin(AppContext& app, int button) {
    StepSpinnerBox(app.window.编辑框放开, button, "300");
}
