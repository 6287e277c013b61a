#pragma once
// Editing the ten slots of the current library in place: the selected row's code and effect
// text sit in two boxes, and every change to either box is stored at once.

#include <string>

struct AppContext;

void OnSlotRowChanged(AppContext& app);
void OnSlotListClicked(AppContext& app);
// Accepts the capital letters A to Z; anything else is refused with a warning.
bool OnCodeCharInput(AppContext& app, int code);
// Text that reaches the code box without being typed (pasted, dropped, an input method's
// commit) is held to the same rule, as a whole: one warning, and the box keeps its text.
bool OnCodeTextInserted(AppContext& app, const std::string& inserted);
// The effect text is stored as GBK: a character it cannot hold is refused with a warning
// rather than shown in the box and stored as '?'.
void OnEffectNotGbkRefused(AppContext& app);
void OnCodeTextChanged(AppContext& app);
void OnEffectTextChanged(AppContext& app);
