#pragma once
// The enable box and the numpad box: they decide which digit keys are hotkeys.

struct AppContext;

// Rebuilds the digit hotkeys from the enable and numpad boxes, then saves the options.
void OnEnableClicked(AppContext& app);
void OnNumpadClicked(AppContext& app);
