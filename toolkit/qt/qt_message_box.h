#pragma once
// A message box with no owner window, driven by a Win32 style word.

#include <string>

namespace tk::qt {

// Each button carries its Win32 id in this property, so tests can press a given one.
inline constexpr const char* kMessageBoxButtonProperty = "tkButtonId";

// Shows the box and waits in a nested event loop; returns the Win32 id of the answer.
int ShowNativeMessageBox(const std::string& text, const std::string& caption, unsigned style);

}  // namespace tk::qt
