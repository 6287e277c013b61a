#pragma once
// The two help links of the main window, and everything the about window does.

#include <memory>

struct AppContext;
struct AboutLink;
class AboutWindow;

// The program's about window: empty until it is first opened, then the one opened last, open
// or closed since. It lives as long as the main window's handlers, so the about window
// outlasts the main window.
struct AboutWindowHolder {
    AboutWindowHolder();
    ~AboutWindowHolder();
    std::unique_ptr<AboutWindow> window;
    // The one before, closed: kept for one more opening, since a handler of that window may
    // still be running under a message box when a new one opens.
    std::unique_ptr<AboutWindow> closed;
};

// "使用须知": the usage notes in a message box.
void OnUsageNotesLinkPressed(AppContext& app);
// "关于": opens the about window, or brings the open one forward.
void OnAboutLinkPressed(AppContext& app, AboutWindowHolder& about);

// A press on the about window's banner or white background closes it.
void OnAboutWindowPressed(AboutWindow& about);
// A press on the portrait moves the window with the mouse until the button is released.
void OnPortraitPressed(AboutWindow& about);
// The question mark tells why the program exists.
void OnQuestionMarkPressed(AppContext& app);
// A link on the about window opens its target with the system's handler.
void OnAboutWindowLinkPressed(AppContext& app, const AboutLink& link);

// Connects the controls of a newly opened about window to the handlers above.
void ConnectAboutWindowHandlers(AppContext& app, AboutWindow& about);
