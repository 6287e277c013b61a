#pragma once
// What the hold boxes and the pause boxes stand for. A key is held with no event handled, so
// an unbounded hold would freeze the program with a key down; both waits therefore stop at a
// ceiling far beyond what any game needs. The boxes and the settings file show the values
// that are used.

#include <string>

// Longest hold of a key and longest pause after a letter, in milliseconds.
inline constexpr int kLongestHoldMs = 5000;
inline constexpr int kLongestPauseMs = 5000;

// A hold box's text as a hold bound: a whole number (text that is not one counts as 0),
// negative as 0, above the ceiling as the ceiling.
int HoldBoundMs(const std::string& text);
// A pause box's text as a pause value: a number with fraction, otherwise as a hold bound.
double PauseValueMs(const std::string& text);
// The text a box shows for the value used: the text itself when it is used as written, else
// that value as a number ("99999999999" becomes "5000", "-5" becomes "0").
std::string UsedHoldText(const std::string& text);
std::string UsedPauseText(const std::string& text);
