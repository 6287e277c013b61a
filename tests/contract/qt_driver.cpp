// The contract suite's user on the Qt backend: real key presses, input-method commits and
// mouse clicks delivered through Qt's window-system input path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/contract/user_driver.h"
#include "tests/support/qt_user_input.h"

namespace {

namespace user = tk::qt::user;

int gArgc = 0;
char** gArgv = nullptr;

constexpr int kMessageBoxOpenMs = 100;

void Check(const std::string& error) {
    if (!error.empty()) ADD_FAILURE() << error;
}

user::Key ToKey(UserKey key) {
    switch (key) {
        case UserKey::Up:
            return user::Key::Up;
        case UserKey::Down:
            return user::Key::Down;
        case UserKey::Home:
            return user::Key::Home;
        case UserKey::End:
            return user::Key::End;
        case UserKey::Escape:
            return user::Key::Escape;
        case UserKey::Enter:
            return user::Key::Enter;
        case UserKey::Tab:
            return user::Key::Tab;
        case UserKey::Delete:
            return user::Key::Delete;
    }
    return user::Key::Enter;
}

class QtDriver final : public UserDriver {
public:
    explicit QtDriver(tk::Backend& backend) : backend_(backend) {}

    void TypeChar(tk::Window& w, int control, int code) override {
        Check(user::TypeChar(w.NativeHandle(), control, code));
        backend_.ProcessPendingEvents();
    }
    void PressKey(tk::Window& w, int control, UserKey key) override {
        Check(user::PressKey(w.NativeHandle(), control, ToKey(key)));
        backend_.ProcessPendingEvents();
    }
    void Click(tk::Window& w, int control) override {
        Check(user::Click(w.NativeHandle(), control));
        backend_.ProcessPendingEvents();
    }
    void ClickRow(tk::Window& w, int control, int row) override {
        Check(user::ClickRow(w.NativeHandle(), control, row));
        backend_.ProcessPendingEvents();
    }
    void ClickEmptyPart(tk::Window& w, int control) override {
        Check(user::ClickEmptyPart(w.NativeHandle(), control));
        backend_.ProcessPendingEvents();
    }
    void ChooseItem(tk::Window& w, int control, int index) override {
        Check(user::ChooseItem(w.NativeHandle(), control, index));
        backend_.ProcessPendingEvents();
    }
    void PressSpin(tk::Window& w, int control, int direction) override {
        Check(user::PressSpin(w.NativeHandle(), control, direction));
        backend_.ProcessPendingEvents();
    }
    void SetClipboardText(const std::string& text) override { user::SetClipboardText(text); }
    void TypeUtf8Char(tk::Window& w, int control, const std::string& utf8) override {
        Check(user::TypeUtf8Char(w.NativeHandle(), control, utf8));
        backend_.ProcessPendingEvents();
    }
    bool InsertText(tk::Window& w, int control, InsertWay way, const std::string& text) override {
        return Insert(w, control, way, user::Utf8Of(text));
    }
    bool InsertUtf8(tk::Window& w, int control, InsertWay way, const std::string& utf8) override {
        return Insert(w, control, way, utf8);
    }
    EditWarningSeen Warning(tk::Window& w, int control) override {
        EditWarningSeen seen;
        Check(user::EditWarning(w.NativeHandle(), control, seen.tinted, seen.tip));
        return seen;
    }
    int FocusedControl(tk::Window& w) override { return user::FocusedControl(w.NativeHandle()); }
    WindowFrameSeen Frame(tk::Window& w) override { return user::Frame(w.NativeHandle()); }

    void AnswerNextMessageBox(int buttonId, std::function<void()> whileOpen) override {
        // The answer is timed from when `seen` returns, so the user acts in there.
        user::AnswerNextMessageBox(buttonId, kMessageBoxOpenMs,
                                   [this, whileOpen](const ShownMessageBox& seen) {
                                       last_ = seen;
                                       if (whileOpen) whileOpen();
                                   });
    }
    ShownMessageBox LastMessageBox() override { return last_; }

private:
    bool Insert(tk::Window& w, int control, InsertWay way, const std::string& text) {
        bool offered = true;
        switch (way) {
            case InsertWay::CtrlV:
                user::SetClipboardUtf8(text);
                Check(user::TypeChar(w.NativeHandle(), control, 22));
                break;
            case InsertWay::ShiftInsert:
                Check(user::InsertUtf8(w.NativeHandle(), control, user::Insertion::ShiftInsert,
                                       text, offered));
                break;
            case InsertWay::MenuPaste:
                Check(user::InsertUtf8(w.NativeHandle(), control, user::Insertion::MenuPaste, text,
                                       offered));
                break;
            case InsertWay::MiddleClick:
                Check(user::InsertUtf8(w.NativeHandle(), control, user::Insertion::MiddleClick,
                                       text, offered));
                break;
            case InsertWay::InputMethod:
                Check(user::InsertUtf8(w.NativeHandle(), control, user::Insertion::InputMethod,
                                       text, offered));
                break;
            case InsertWay::Drop:
                Check(user::InsertUtf8(w.NativeHandle(), control, user::Insertion::Drop, text,
                                       offered));
                break;
        }
        backend_.ProcessPendingEvents();
        return offered;
    }

    tk::Backend& backend_;
    ShownMessageBox last_;
};

}  // namespace

BackendUnderTest MakeBackendUnderTest() {
    auto backend = tk::CreateBackend(gArgc, gArgv);
    auto driver = std::make_unique<QtDriver>(*backend);
    return {std::move(backend), std::move(driver)};
}

// The QApplication gets the command line that Google Test leaves over.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gArgc = argc;
    gArgv = argv;
    int result = RUN_ALL_TESTS();
    // The suite keeps its backend in a function-local static, which would be destroyed after
    // Qt's own globals, and a QApplication cannot be torn down that late: leave without
    // static teardown.
    std::fflush(nullptr);
    std::_Exit(result);
}
