#include "about/about_window.h"

#include "about/about_links.h"
#include "about/about_window_layout.h"

AboutWindow::AboutWindow(tk::Backend& backend)
    : window_(backend, AboutWindowLayout()),
      portrait(window_.Static("portrait")),
      questionMark(window_.Static("questionMark")),
      smallPicture(window_.Static("smallPicture")) {
    for (const AboutLink& link : AboutLinks()) links.push_back(window_.Static(link.control));
}
