#pragma once
// The controls that pace the typing: the letter-pause mode with its start and end boxes, the
// hold boxes, and the sound box. Each change an option handler makes is saved at once.

struct AppContext;

// The letter-pause modes, as item indices of the mode box.
enum LetterIntervalMode { kIntervalNone = 0, kIntervalRandom = 1, kIntervalFixed = 2 };

void OnIntervalModeSelected(AppContext& app);
void OnStartSpin(AppContext& app, int button);  // button: 1 up, anything else down
void OnEndSpin(AppContext& app, int button);
void OnStartTextChanged(AppContext& app);
void OnEndTextChanged(AppContext& app);
void OnSoundClicked(AppContext& app);
// The hold bounds are saved at every change like the other options; the upper one under a
// key of its own, written only once it has been changed.
void OnHoldLowTextChanged(AppContext& app);
void OnHoldHighTextChanged(AppContext& app);
// The hold boxes' spinner buttons step them like the pause boxes; the change saves.
void OnHoldLowSpin(AppContext& app, int button);
void OnHoldHighSpin(AppContext& app, int button);
// Puts into the hold and pause boxes the values a code is typed with, where a box holds one
// beyond the range (each change saves).
void ShowUsedWaitValues(AppContext& app);
