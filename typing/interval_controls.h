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
// The hold boxes' spinner buttons step them like the pause boxes, without saving: the hold
// bounds reach the settings file with the next save another control makes.
void OnHoldLowSpin(AppContext& app, int button);
void OnHoldHighSpin(AppContext& app, int button);
