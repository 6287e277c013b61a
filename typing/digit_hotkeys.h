#pragma once
// The enable box and the numpad box: they decide which digit keys are hotkeys.

struct AppContext;

#include <string>

// Rebuilds the digit hotkeys from the enable and numpad boxes, keeping the digits the system
// refused in AppContext::refusedDigits, then saves the options.
void OnEnableClicked(AppContext& app);
void OnNumpadClicked(AppContext& app);
// A digit handed over by `--press N`: taken as a press of its hotkey would be while "启用"
// is ticked, whether or not the system gave the program that key; ignored while it is clear.
void OnDigitPressRequested(AppContext& app, int digit);

// What the player is told about refused digits: the message, and the line the notification
// icon's tip adds; empty text for both when every digit is a hotkey.
std::string RefusedDigitsNotice(AppContext& app);
std::string RefusedDigitsTipLine(AppContext& app);
