#pragma once

struct AppContext;

// Connects every control of the main window to its handler.
void ConnectMainWindowHandlers(AppContext& app);
