// The about window and the two help texts, driven through the started program as a user
// would: the links of the main window, presses on the about window, Esc, the taskbar.
#include "about/about_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "about/about_handlers.h"
#include "about/about_links.h"
#include "about/about_window_layout.h"
#include "resources/embedded.h"
#include "tests/app/program_fixture.h"

namespace {

constexpr unsigned kExpectedBoxStyle = 48 + 4096;  // exclamation icon, system-modal, OK

std::string Joined(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (const std::string& paragraph : paragraphs) {
        text += (text.empty() ? "" : "\r\n\r\n") + paragraph;
    }
    return text;
}

class AboutWindowTest : public ProgramTest {
protected:
    void SetUp() override { Start(); }

    void PressMainLink(const char* name) { Fake().Click(Control(name)); }
    void OpenAbout() { PressMainLink("超级链接框2"); }

    std::vector<tk::FakeWindow*> AboutWindows() {
        std::vector<tk::FakeWindow*> found;
        for (tk::FakeWindow* w : backend.LiveWindows()) {
            if (w->Layout().name == "AboutWindow") found.push_back(w);
        }
        return found;
    }
    tk::FakeWindow* About() { return backend.FindWindow("AboutWindow"); }
    int AboutControl(const char* name) { return AboutWindowLayout().IndexOf(name); }
};

TEST_F(AboutWindowTest, TwoClicksOnTheLinkOpenOneWindowAndRestoreItWhenMinimised) {
    OpenAbout();
    ASSERT_EQ(AboutWindows().size(), 1u);
    tk::FakeWindow* about = About();
    EXPECT_EQ(about->GetText(-1), "") << "no caption";
    EXPECT_TRUE(about->IsVisible());

    OpenAbout();
    backend.ProcessPendingEvents();
    EXPECT_EQ(AboutWindows(), std::vector<tk::FakeWindow*>{about}) << "the open one, no second";

    about->SetShowState(tk::ShowState::Minimized);  // the user minimises it (its taskbar menu)
    OpenAbout();
    EXPECT_EQ(AboutWindows(), std::vector<tk::FakeWindow*>{about});
    EXPECT_EQ(about->GetShowState(), tk::ShowState::Normal);
    EXPECT_TRUE(W().Window().Exists()) << "the main window stays";
    EXPECT_TRUE(backend.MessageBoxes().empty());
}

TEST_F(AboutWindowTest, APressOnTheBackgroundOrEscClosesItAndTheLinkOpensItAgain) {
    struct Case {
        const char* how;
        void (*close)(tk::FakeWindow& about);
    };
    const Case cases[] = {
        {"press on the surface", [](tk::FakeWindow& about) { about.Click(-1); }},
        {"Esc", [](tk::FakeWindow& about) { about.PressKey(-1, tk::FakeKey::Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OpenAbout();
        ASSERT_NE(About(), nullptr);
        c.close(*About());
        backend.ProcessPendingEvents();  // a destroy asked for in a handler comes after it
        EXPECT_TRUE(AboutWindows().empty());
        EXPECT_TRUE(W().Window().Exists());
        EXPECT_EQ(W().Window().State(), 0);
    }
    OpenAbout();
    EXPECT_EQ(AboutWindows().size(), 1u) << "it opens again after being closed";
}

TEST_F(AboutWindowTest, EachLinkOpensExactlyItsTargetAndLeavesTheWindowOpen) {
    OpenAbout();
    tk::FakeWindow* about = About();
    ASSERT_NE(about, nullptr);
    std::vector<std::string> expected;
    for (const AboutLink& link : AboutLinks()) {
        SCOPED_TRACE(link.control);
        const int index = AboutControl(link.control);
        ASSERT_GE(index, 0);
        EXPECT_EQ(about->GetText(index), link.caption);
        EXPECT_TRUE(IsOpenableTarget(link.target)) << link.target;
        about->Click(index);
        backend.ProcessPendingEvents();
        expected.push_back(link.target);
        EXPECT_EQ(backend.OpenedTargets(), expected);
        EXPECT_EQ(AboutWindows(), std::vector<tk::FakeWindow*>{about});
    }
    EXPECT_EQ(expected.size(), 6u);
    EXPECT_TRUE(backend.MessageBoxes().empty());
}

TEST_F(AboutWindowTest, TheSmallPictureAndTheLabelsDoNothing) {
    AboutWindow about(backend);
    ConnectAboutWindowHandlers(app->Context(), about);
    std::vector<unsigned> messages;
    tk::WindowProc inner = about.Window().SetWindowProc(
        [&](std::uintptr_t window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
            messages.push_back(message);
            return tk::Window::CallWindowProc(inner, window, message, wParam, lParam);
        });
    tk::FakeWindow* fake = About();
    ASSERT_NE(fake, nullptr);
    for (const char* name : {"smallPicture", "developerLabel", "messagingLabel", "regionLabel"}) {
        SCOPED_TRACE(name);
        fake->Click(AboutControl(name));
        backend.ProcessPendingEvents();
        EXPECT_TRUE(about.Window().Exists());
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(backend.OpenedTargets().empty());
    EXPECT_TRUE(backend.MessageBoxes().empty());
}

// The window has no title bar: the portrait passes a press off as one on a caption.
TEST_F(AboutWindowTest, ThePortraitSendsACaptionPressThroughTheWindowProcedure) {
    AboutWindow about(backend);
    ConnectAboutWindowHandlers(app->Context(), about);
    std::vector<std::tuple<unsigned, std::uintptr_t, std::intptr_t>> messages;
    tk::WindowProc inner = about.Window().SetWindowProc(
        [&](std::uintptr_t window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
            messages.emplace_back(message, wParam, lParam);
            return tk::Window::CallWindowProc(inner, window, message, wParam, lParam);
        });
    tk::FakeWindow* fake = About();
    ASSERT_NE(fake, nullptr);
    fake->Click(AboutControl("portrait"));
    backend.ProcessPendingEvents();
    using Message = std::tuple<unsigned, std::uintptr_t, std::intptr_t>;
    EXPECT_EQ(messages, (std::vector<Message>{{161u, 2u, 0}}));
    EXPECT_EQ(fake->LastMessageSent(), 161u) << "it reached the toolkit's own procedure";
    EXPECT_TRUE(about.Window().Exists()) << "dragging does not close the window";
    EXPECT_TRUE(backend.MessageBoxes().empty());
}

TEST_F(AboutWindowTest, UsageNotesAndStoryAreShownByteForByteInAnOkBox) {
    const std::string notes = Joined({
        "■ 提供最最最简单的 0 - 9 （大键盘或小键盘自由切换）十个快捷数字来执行秘籍",
        "■ 首先设定好每个数字对应的秘籍，然后在任一款支持秘籍的游戏进行时，按下对应秘籍的数字即可（"
        "自动模拟秘籍的执行）",
        "■ 使用自动秘籍时，请保持在英文大写状态“Caps Lock”",
        "■ "
        "支持秘籍库式的编辑管理。点击左边的秘籍库列表，即可切换到对应的秘籍列表，热键响应将作用于当"
        "前秘籍库",
        "■ ‘每个字母间歇’功能是针对某些游戏对秘籍英文的每个字母输入时间间隔的限制性检测来针对性“突"
        "破”，单位为毫秒",
        "■ ‘按下放开间歇’功能，同上，针对字母按下和放开期间的间隔时间。",
    });
    const std::string story = Joined({
        "以前玩很多支持秘籍的游戏如《侠盗猎车手·罪恶都市》时，都需要手动一个字母一个字母的输入，这"
        "样"
        "首先是操作上不方便，其次是对于不谙英语或即时记忆能力差的人而言还是多少有些应用上的制约的"
        "。",
        "——故此，本人特别编写了这个小工具，它可以模拟按下秘籍的英文内容，产生跟真人实际按下的效果，"
        "只"
        "需一个指定键，就可以把任何长度的秘籍瞬间模拟出来，即刻生效...",
    });
    ASSERT_EQ(notes.size(), 532u) << "GBK bytes of the usage notes";
    ASSERT_EQ(story.size(), 341u) << "GBK bytes of the story";

    PressMainLink("超级链接框1");
    OpenAbout();
    About()->Click(AboutControl("questionMark"));
    ASSERT_EQ(backend.MessageBoxes().size(), 2u);
    const std::string expected[] = {notes, story};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "usage notes" : "story");
        const tk::FakeMessageBox& box = backend.MessageBoxes()[i];
        EXPECT_TRUE(box.text == expected[i]) << "the text differs from the expected bytes";
        EXPECT_EQ(box.caption, "苏木：");
        EXPECT_EQ(box.style, kExpectedBoxStyle);
    }
    EXPECT_EQ(AboutWindows().size(), 1u) << "the story leaves the about window open";
}

// While the story box is up, the user closes the about window and opens a new one: the
// question mark's handler is still running under the box when its window is replaced.
TEST_F(AboutWindowTest, ReplacingTheWindowUnderItsOwnMessageBoxIsSafe) {
    OpenAbout();
    tk::FakeWindow* first = About();
    backend.AnswerNextMessageBox([&](const tk::FakeMessageBox&) {
        first->Click(-1);
        backend.ProcessPendingEvents();
        OpenAbout();
        return 1;
    });
    first->Click(AboutControl("questionMark"));
    backend.ProcessPendingEvents();
    ASSERT_EQ(AboutWindows().size(), 1u);
    About()->Click(AboutControl("blogLink"));
    EXPECT_EQ(backend.OpenedTargets().size(), 1u) << "the new window works";
}

TEST_F(AboutWindowTest, ClosingTheMainWindowKeepsTheProgramRunningUntilTheAboutWindowCloses) {
    OpenAbout();
    tk::FakeWindow* about = About();
    Fake().PressKey(-1, tk::FakeKey::Escape);
    int turns = 0;
    bool runningWithAboutAlone = false;
    int id = backend.AddEventSource([&] {
        if (++turns == 3) {
            runningWithAboutAlone =
                !W().Window().Exists() && about->Alive() && app->ReleaseRuns() == 0;
            about->Click(-1);
        }
    });
    EXPECT_EQ(app->Run(), 0);
    backend.RemoveEventSource(id);
    EXPECT_TRUE(runningWithAboutAlone);
    EXPECT_TRUE(backend.LiveWindows().empty());
    EXPECT_EQ(app->ReleaseRuns(), 1);
}

// ---- The window as laid out

// Width and height of an embedded BMP or ICO (its first image), from the file's header.
std::pair<int, int> PictureSize(tk::Picture picture) {
    std::string_view bytes = res::PictureBytes(picture);
    auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes.at(at)); };
    auto u32 = [&](size_t at) {
        return static_cast<int>(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 |
                                byte(at + 3) << 24);
    };
    if (bytes.substr(0, 2) == "BM") return {u32(18), u32(22)};
    auto side = [&](size_t at) { return byte(at) == 0 ? 256 : byte(at); };
    return {side(6), side(7)};
}

TEST(AboutWindowLayout, PicturesFillTheirBoxesAndEveryControlFitsTheClientArea) {
    const tk::WindowLayout& layout = AboutWindowLayout();
    EXPECT_EQ(PictureSize(layout.background), std::make_pair(509, 80));
    EXPECT_LE(509, layout.clientWidth);
    int pictures = 0;
    for (const tk::ControlLayout& c : layout.controls) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.x, 0);
        EXPECT_LE(c.x + c.width, layout.clientWidth);
        EXPECT_LE(c.y + c.height, layout.clientHeight);
        EXPECT_EQ(layout.IndexOf(c.name), &c - layout.controls.data()) << "duplicate name";
        if (c.kind != tk::ControlKind::PictureBox) continue;
        ++pictures;
        EXPECT_EQ(PictureSize(c.picture), std::make_pair(c.width, c.height));
    }
    EXPECT_EQ(pictures, 3);
    // Every link of the table is on the window, and only the title is in the large font.
    for (const AboutLink& link : AboutLinks()) {
        const int index = layout.IndexOf(link.control);
        ASSERT_GE(index, 0) << link.control;
        EXPECT_EQ(layout.controls[index].kind, tk::ControlKind::LinkLabel);
        EXPECT_EQ(layout.controls[index].font == tk::FontStyle::TitleBold,
                  std::string_view(link.control) == "titleLink");
    }
}

TEST(AboutLinks, OnlyWebAndMailAddressesMayBeOpened) {
    struct Case {
        const char* target;
        bool openable;
    };
    const Case cases[] = {
        {"https://blog.slkb.test/", true},
        {"http://blog.slkb.test/", true},
        {"HTTPS://BLOG.SLKB.TEST/", true},
        {"mailto:sumu@slkb.test", true},
        {"https://", false},
        {"mailto:", false},
        {"", false},
        {"file:///C:/Windows/notepad.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"notepad.exe", false},
        {"javascript:alert(1)", false},
        {" https://blog.slkb.test/", false},
        {"https://blog.slkb.test/ --flag", false},
        {"https://blog.slkb.test/\n", false},
        {"https://例子.test/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenableTarget(c.target), c.openable) << "\"" << c.target << "\"";
    }
}

}  // namespace
