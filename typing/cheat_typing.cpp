#include "typing/cheat_typing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "common/app_context.h"
#include "common/wait_bounds.h"
#include "resources/embedded.h"
#include "typing/hotkey_registry.h"
#include "typing/interval_controls.h"

namespace {

constexpr int kCodeColumn = 1;
constexpr std::int64_t kPauseStepUs = 10000;
constexpr std::int64_t kUsPerMs = 1000;

std::int64_t ToMilliseconds(double value) {
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= static_cast<double>(INT64_MAX)) return INT64_MAX;
    return static_cast<std::int64_t>(value);
}

// The digit of a digit hotkey's key: 48..57 on the main keyboard, 96..105 on the keypad.
int DigitOfKey(int key) {
    if (key >= 48 && key <= 57) return key - 48;
    if (key >= 96 && key <= 105) return key - 96;
    return -1;
}

// One letter's key: pressed, held for a random time between the hold boxes (nothing is
// handled meanwhile, so the key is never left down), released. A request to end the program
// cuts the hold short: the key comes up at once.
// `pauseEnd`: where the pause before the key was aimed to end, -1 without one.
void PressAndHold(AppContext& app, unsigned char byte, std::int64_t pauseEnd) {
    MainWindow& w = app.window;
    tk::KeySender& keys = app.backend.GetKeySender();
    tk::Clock& clock = app.backend.GetClock();
    keys.Send(byte, false);
    const std::int64_t pressedAt = clock.NowUs();
    if (pauseEnd >= 0) app.sendLead.Note(pressedAt - pauseEnd);
    int hold = app.random.Draw(HoldBoundMs(w.编辑框按下.Text()), HoldBoundMs(w.编辑框放开.Text()));
    const std::int64_t holdEnd = pressedAt + hold * kUsPerMs - app.sendLead.Us();
    // Cut short by a request to end: no lateness to learn from.
    if (!app.backend.HoldUntilUs(holdEnd)) {
        keys.Send(byte, true);
        return;
    }
    keys.Send(byte, true);
    app.sendLead.Note(clock.NowUs() - holdEnd);
}

// The program is being left, or has been asked to end: no further key.
bool Stopping(AppContext& app) {
    return app.ending || app.backend.EndRequested();
}

// The pause after a letter, by the mode box read now. With no mode selected there is no
// pause, as with "无".
double LetterPause(AppContext& app) {
    MainWindow& w = app.window;
    int mode = w.组合框秘籍间歇.Selected();
    double start = PauseValueMs(w.编辑框起始.Text());
    double end = PauseValueMs(w.编辑框终止.Text());
    // Drawn in every mode, from the bounds cut toward zero.
    int random = app.random.Draw(static_cast<int>(start), static_cast<int>(end));
    double fixed = PauseValueMs(w.编辑框起始.Text());
    if (mode == kIntervalRandom) return random;
    if (mode == kIntervalFixed) return fixed;
    return 0;
}

}  // namespace

void PlaySoundIfEnabled(AppContext& app, const std::string& clip) {
    if (app.window.选择框执行时发声.Checked()) app.backend.GetSoundPlayer().Play(clip);
}

void PacedWait(AppContext& app, std::int64_t total) {
    PacedWaitFrom(app, total, app.backend.GetClock().NowUs());
}

std::int64_t PacedWaitFrom(AppContext& app, std::int64_t total, std::int64_t startUs,
                           std::int64_t leadUs) {
    tk::Backend& backend = app.backend;
    const std::int64_t steps = total <= 0 ? 0 : total / 10 + (total % 10 > 0 ? 1 : 0);
    backend.ProcessPendingEvents();
    std::int64_t aimedEnd = -1;
    for (std::int64_t step = 1; step <= steps && !Stopping(app); ++step) {
        // Beyond some 290000 years the step's end would overflow: it stays there.
        std::int64_t stepEnd =
            startUs + std::min(step, INT64_MAX / kPauseStepUs / 2) * kPauseStepUs;
        // The last step's pass comes at its start, so that no pass can make the next key
        // late; the others come at their step's end.
        if (step == steps) {
            backend.ProcessPendingEvents();
            stepEnd -= leadUs;
            aimedEnd = stepEnd;
        }
        backend.WaitUntilUs(stepEnd);
        if (step != steps) backend.ProcessPendingEvents();
    }
    return aimedEnd;
}

std::intptr_t OnDigitHotkey(AppContext& app, std::uintptr_t, unsigned, std::uintptr_t identifier,
                            std::intptr_t) {
    const HotkeyEntry* entry = app.hotkeys.Find(static_cast<int>(identifier));
    OnDigitPressed(app, entry ? DigitOfKey(entry->key) : -1);
    return 0;
}

void OnDigitPressed(AppContext& app, int slot) {
    if (app.BusyFlag == 1) {
        PlaySoundIfEnabled(app, res::BusySound());
        return;
    }
    if (slot < 0 || slot > 9) return;
    ShowUsedWaitValues(app);  // saved now, before typing keeps saves back
    app.BusyFlag = 1;
    const std::unique_ptr<tk::OnTimeGuard> onTime = app.backend.KeepOnTime();
    const std::string code = app.window.列表框秘籍列表.Cell(slot, kCodeColumn);
    app.random.Reseed();
    std::int64_t pauseEnd = -1;
    for (unsigned char byte : code) {
        if (Stopping(app)) break;
        // A digit of the code that is one of our own hotkeys would be caught by it.
        app.hotkeys.WithHotkeyReleased(byte, [&] { PressAndHold(app, byte, pauseEnd); });
        if (Stopping(app)) break;  // asked to end during the hold: no sound, no pause
        // The pause is the time between the release and the next press, whatever the sound
        // and the reading of the boxes cost.
        const std::int64_t releasedAt = app.backend.GetClock().NowUs();
        if (app.window.组合框秘籍间歇.Selected() != kIntervalNone) {
            PlaySoundIfEnabled(app, res::LetterSound());
        }
        pauseEnd = PacedWaitFrom(app, ToMilliseconds(LetterPause(app)), releasedAt,
                                 app.sendLead.Us());
    }
    if (!Stopping(app)) {
        bool noPause = app.window.组合框秘籍间歇.Selected() == kIntervalNone;
        PlaySoundIfEnabled(app, noPause ? res::LetterSound() : res::DoneSound());
    }
    app.BusyFlag = 0;
}
