#pragma once
// Editing the ten slots of the current library in place: the selected row's code and effect
// text sit in two boxes, and every change to either box is stored at once.

struct AppContext;

void OnSlotRowChanged(AppContext& app);
void OnSlotListClicked(AppContext& app);
// Accepts the capital letters A to Z; anything else is refused with a warning.
bool OnCodeCharInput(AppContext& app, int code);
void OnCodeTextChanged(AppContext& app);
void OnEffectTextChanged(AppContext& app);
