#include "about/about_handlers.h"

#include <cstddef>
#include <cstdint>

#include "about/about_links.h"
#include "about/about_texts.h"
#include "about/about_window.h"
#include "common/app_context.h"
#include "common/message_box.h"

namespace {

// The window has no title bar: a press on the portrait is passed off as a press on one
// (WM_NCLBUTTONDOWN with HTCAPTION), and the window system moves the window from there.
constexpr unsigned kWmNcLButtonDown = 161;
constexpr std::uintptr_t kHtCaption = 2;

constexpr int kStateMinimized = 2;
constexpr int kStateNormal = 0;

}  // namespace

AboutWindowHolder::AboutWindowHolder() = default;
AboutWindowHolder::~AboutWindowHolder() = default;

void ConnectAboutWindowHandlers(AppContext& app, AboutWindow& about) {
    AppContext* a = &app;
    AboutWindow* w = &about;
    about.Window().OnMousePressed([w] { OnAboutWindowPressed(*w); });
    about.portrait.OnMousePressed([w] { OnPortraitPressed(*w); });
    about.questionMark.OnMousePressed([a] { OnQuestionMarkPressed(*a); });
    std::span<const AboutLink> links = AboutLinks();
    for (std::size_t i = 0; i < links.size(); ++i) {
        const AboutLink* link = &links[i];
        about.links[i].OnMousePressed([a, link] { OnAboutWindowLinkPressed(*a, *link); });
    }
}

void OnUsageNotesLinkPressed(AppContext& app) {
    ShowMessageBox(app.backend, UsageNotes(), kButtonsOk, "");
}

void OnAboutLinkPressed(AppContext& app, AboutWindowHolder& about) {
    if (about.window && about.window->Window().Exists()) {
        tk::Window& open = about.window->Window();
        if (open.State() == kStateMinimized) {
            open.SetState(kStateNormal);
        } else {
            open.Activate();
        }
        return;
    }
    about.closed = std::move(about.window);
    about.window = std::make_unique<AboutWindow>(app.backend);
    ConnectAboutWindowHandlers(app, *about.window);
}

void OnAboutWindowPressed(AboutWindow& about) {
    about.Window().Destroy();
}

void OnPortraitPressed(AboutWindow& about) {
    about.Window().SendMessage(kWmNcLButtonDown, kHtCaption, 0);
}

void OnQuestionMarkPressed(AppContext& app) {
    ShowMessageBox(app.backend, StoryText(), kButtonsOk, "");
}

void OnAboutWindowLinkPressed(AppContext& app, const AboutLink& link) {
    // Whether the system could open it is not the program's concern: nothing is reported.
    if (IsOpenableTarget(link.target)) app.backend.OpenExternal(link.target);
}
