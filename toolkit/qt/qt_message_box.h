#pragma once
// A message box with no owner window, driven by a Win32 style word.

#include <functional>
#include <string>

class QWidget;

namespace tk::qt {

// Each button carries its Win32 id in this property, so tests can press a given one.
inline constexpr const char* kMessageBoxButtonProperty = "tkButtonId";

// Shows the box and waits in a nested event loop; returns the Win32 id of the answer. The
// shown box is activated by `activate` when given, else by Qt.
int ShowNativeMessageBox(const std::string& text, const std::string& caption, unsigned style,
                         const std::function<void(QWidget&)>& activate = {});

}  // namespace tk::qt
