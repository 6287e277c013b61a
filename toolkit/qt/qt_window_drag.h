#pragma once
// What a press on a title bar does: the window follows the mouse until the left button is
// released.

#include <QWidget>

namespace tk::qt {

// Asks the window manager to move `window` with the mouse; without one that can (bare X),
// moves it itself. Call while the left button is down; returns at once.
void MoveWithMouse(QWidget& window);

}  // namespace tk::qt
