#pragma once

struct AppContext;

// Connects every control of the main window to its handler.
void ConnectMainWindowHandlers(AppContext& app);
// Shows the notification icon's tip, with the digits that are no hotkeys on a line of its own.
void RefreshTrayTip(AppContext& app);
