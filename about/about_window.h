#pragma once
// The about window and its controls, named as the rest of the program knows them.

#include <vector>

#include "toolkit/window.h"

class AboutWindow {
public:
    // Opens the window, centred on the screen and shown.
    explicit AboutWindow(tk::Backend& backend);

    tk::Window& Window() { return window_; }

private:
    tk::Window window_;

public:
    tk::Label portrait;
    tk::Label questionMark;
    tk::Label smallPicture;
    std::vector<tk::Label> links;  // one per entry of AboutLinks(), in its order
};
