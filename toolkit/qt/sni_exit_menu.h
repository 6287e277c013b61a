#pragma once
// The icon's menu where the tray is a StatusNotifierItem host (KDE, GNOME's AppIndicator
// extension): some hosts never ask the item for its right click and show the item's menu
// instead, so without one the exit prompt could not be reached from the icon there.

#include <QMenu>
#include <functional>
#include <memory>

namespace tk::qt {

// Whether Qt shows new icons through a StatusNotifierItem watcher: it does when one is on the
// session bus when the first icon is made.
bool StatusNotifierWatcherPresent();

// A menu with one item that does what the icon's right click does.
std::unique_ptr<QMenu> MakeExitMenu(std::function<void()> asRightClick);

}  // namespace tk::qt
