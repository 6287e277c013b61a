#pragma once
// Typing a slot's code when its digit hotkey fires: one press and one release per byte, each
// key held for a random time between the hold boxes, a pause after each letter by the mode
// box, and short sounds. Window events are handled during the pauses, never during a hold.

#include <cstdint>
#include <string>

struct AppContext;

// The handler of every digit hotkey; `identifier` is the hotkey message's wParam. The slot is
// the digit of the key that fired, whatever identifier it got.
std::intptr_t OnDigitHotkey(AppContext& app, std::uintptr_t window, unsigned message,
                            std::uintptr_t identifier, std::intptr_t lParam);
// Digit `digit` pressed, whichever way it came: refused with the busy sound while a code is
// being typed, else the code of that slot typed. A digit outside 0..9 types nothing.
void OnDigitPressed(AppContext& app, int digit);
// Handles pending events once, then waits `total` ms rounded up to 10 ms steps, handling
// events as they arrive and once more per step: at the end of each step but the last, whose
// pass comes at its start, so that the wait ends at its deadline however long passes take.
// Each step ends at its own deadline from the moment the wait began.
void PacedWait(AppContext& app, std::int64_t total);
// The same, timed from `startUs` (the clock's NowUs), e.g. the release of the letter before.
// Its last step ends `leadUs` early (the keys' own lateness); returns where it was aimed to
// end, or -1 without a wait.
std::int64_t PacedWaitFrom(AppContext& app, std::int64_t total, std::int64_t startUs,
                           std::int64_t leadUs = 0);
// Plays the clip when the sound box is ticked.
void PlaySoundIfEnabled(AppContext& app, const std::string& clip);
