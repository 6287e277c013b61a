#include "about/about_window_layout.h"

#include <string>

#include "about/about_links.h"

namespace {

using tk::ControlKind;
using tk::ControlLayout;

// The client area of a 524 x 302 window with a 3-pixel dialog frame and a 2-pixel sunken
// edge; the Linux window draws the same frame around the same client area.
constexpr int kClientWidth = 514;
constexpr int kClientHeight = 292;

ControlLayout PictureBox(const char* name, int x, int y, int size, tk::Picture picture) {
    return {.name = name,
            .kind = ControlKind::PictureBox,
            .x = x,
            .y = y,
            .width = size,
            .height = size,
            .picture = picture};
}

ControlLayout Label(const char* name, int y, int width, const char* text) {
    return {.name = name,
            .kind = ControlKind::Label,
            .x = 184,
            .y = y,
            .width = width,
            .height = 20,
            .text = text};
}

// A link label with its caption from the table of links.
ControlLayout Link(const char* name, int x, int y, int width, int height) {
    ControlLayout link{.name = name,
                       .kind = ControlKind::LinkLabel,
                       .x = x,
                       .y = y,
                       .width = width,
                       .height = height};
    for (const AboutLink& entry : AboutLinks()) {
        if (link.name == entry.control) link.text = entry.caption;
    }
    return link;
}

tk::WindowLayout Build() {
    tk::WindowLayout w;
    w.name = "AboutWindow";
    w.caption = "";
    w.frame = tk::WindowFrame::BorderlessDialog;
    w.outerWidth = 524;
    w.outerHeight = 302;
    w.clientWidth = kClientWidth;
    w.clientHeight = kClientHeight;
    w.whiteBackground = true;
    w.background = tk::Picture::AboutBanner;
    // Its own taskbar button shows the program's icon.
    w.icon = tk::Picture::AppIcon;
    w.escCloses = true;

    ControlLayout title = Link("titleLink", 64, 240, 416, 48);
    title.font = tk::FontStyle::TitleBold;
    w.controls = {
        PictureBox("portrait", 8, 70, 150, tk::Picture::Portrait),
        PictureBox("questionMark", 384, 120, 64, tk::Picture::QuestionMarkIcon),
        PictureBox("smallPicture", 8, 240, 48, tk::Picture::FramedLandscapeIcon),
        Label("developerLabel", 67, 40, "开发："),
        Link("developerLink", 224, 67, 48, 20),
        Label("blogLabel", 101, 40, "博客："),
        Link("blogLink", 224, 101, 90, 20),
        Label("mailLabel", 135, 40, "邮件："),
        Link("mailLink", 224, 135, 102, 20),
        Label("messagingLabel", 169, 32, "Q  Q："),
        Link("messagingLink", 224, 169, 68, 20),
        Label("regionLabel", 205, 40, "地区："),
        Link("regionLink", 224, 205, 96, 20),
        title,
    };
    return w;
}

}  // namespace

const tk::WindowLayout& AboutWindowLayout() {
    static const tk::WindowLayout layout = Build();
    return layout;
}
