#include "common/wait_bounds.h"

#include <algorithm>
#include <cmath>

#include "toolkit/text.h"

namespace {

double Bounded(double value, int ceiling) {
    if (std::isnan(value) || value < 0) return 0;
    return std::min(value, static_cast<double>(ceiling));
}

// Only values cut to the range are rewritten: "abc", "-" or "007" stay as typed, since they
// already stand for what is used.
std::string UsedText(const std::string& text, double asRead, double used) {
    return asRead == used ? text : tk::NumberToText(used);
}

}  // namespace

int HoldBoundMs(const std::string& text) {
    return static_cast<int>(Bounded(static_cast<double>(tk::TextToInteger(text)), kLongestHoldMs));
}

double PauseValueMs(const std::string& text) {
    return Bounded(tk::TextToNumber(text), kLongestPauseMs);
}

std::string UsedHoldText(const std::string& text) {
    return UsedText(text, static_cast<double>(tk::TextToInteger(text)), HoldBoundMs(text));
}

std::string UsedPauseText(const std::string& text) {
    return UsedText(text, tk::TextToNumber(text), PauseValueMs(text));
}
