// The contract suite's user on the in-memory backend.
#include "tests/contract/user_driver.h"
#include "toolkit/fake/fake_backend.h"

namespace {

tk::FakeWindow& Fake(tk::Window& window) {
    return *reinterpret_cast<tk::FakeWindow*>(window.NativeHandle());
}

tk::FakeKey ToFakeKey(UserKey key) {
    switch (key) {
        case UserKey::Up:
            return tk::FakeKey::Up;
        case UserKey::Down:
            return tk::FakeKey::Down;
        case UserKey::Home:
            return tk::FakeKey::Home;
        case UserKey::End:
            return tk::FakeKey::End;
        case UserKey::Escape:
            return tk::FakeKey::Escape;
        case UserKey::Enter:
            return tk::FakeKey::Enter;
        case UserKey::Tab:
            return tk::FakeKey::Tab;
        case UserKey::Delete:
            return tk::FakeKey::Delete;
    }
    return tk::FakeKey::Enter;
}

class FakeDriver final : public UserDriver {
public:
    explicit FakeDriver(tk::FakeBackend& backend) : backend_(backend) {}

    void TypeChar(tk::Window& w, int control, int code) override {
        Fake(w).TypeChar(control, code);
        backend_.ProcessPendingEvents();
    }
    void PressKey(tk::Window& w, int control, UserKey key) override {
        Fake(w).PressKey(control, ToFakeKey(key));
        backend_.ProcessPendingEvents();
    }
    void Click(tk::Window& w, int control) override {
        Fake(w).Click(control);
        backend_.ProcessPendingEvents();
    }
    void ClickRow(tk::Window& w, int control, int row) override {
        Fake(w).ClickRow(control, row);
        backend_.ProcessPendingEvents();
    }
    void ClickEmptyPart(tk::Window& w, int control) override {
        Fake(w).ClickEmptyPart(control);
        backend_.ProcessPendingEvents();
    }
    void ChooseItem(tk::Window& w, int control, int index) override {
        Fake(w).ChooseItem(control, index);
        backend_.ProcessPendingEvents();
    }
    void PressSpin(tk::Window& w, int control, int direction) override {
        Fake(w).PressSpin(control, direction);
        backend_.ProcessPendingEvents();
    }
    void SetClipboardText(const std::string& text) override { backend_.SetClipboardText(text); }
    bool InsertText(tk::Window& w, int control, InsertWay way, const std::string& text) override {
        return InsertUtf8(w, control, way, tk::HeldAsUtf8(text));
    }
    void TypeUtf8Char(tk::Window& w, int control, const std::string& utf8) override {
        Fake(w).TypeUtf8Char(control, utf8);
        backend_.ProcessPendingEvents();
    }
    bool InsertUtf8(tk::Window& w, int control, InsertWay way, const std::string& utf8) override {
        tk::FakeWindow& fake = Fake(w);
        switch (way) {
            case InsertWay::CtrlV:
                backend_.SetClipboardUtf8(utf8);
                fake.TypeChar(control, 22);
                break;
            case InsertWay::ShiftInsert:
                backend_.SetClipboardUtf8(utf8);
                fake.PressShiftInsert(control);
                break;
            case InsertWay::MenuPaste:
                backend_.SetClipboardUtf8(utf8);
                fake.PasteFromMenu(control);
                break;
            case InsertWay::MiddleClick:
                return false;
            case InsertWay::InputMethod:
                fake.CommitInputMethodUtf8(control, utf8);
                break;
            case InsertWay::Drop:
                fake.DropUtf8(control, utf8);
                break;
        }
        backend_.ProcessPendingEvents();
        return true;
    }
    EditWarningSeen Warning(tk::Window& w, int control) override {
        const std::string& tip = Fake(w).WarningOf(control);
        return {!tip.empty(), tip};
    }
    int FocusedControl(tk::Window& w) override { return Fake(w).FocusedControl(); }
    // The in-memory window is what its layout asks for.
    WindowFrameSeen Frame(tk::Window& w) override {
        const tk::WindowLayout& layout = Fake(w).Layout();
        bool captioned = layout.frame == tk::WindowFrame::FixedWithCaption;
        WindowFrameSeen seen;
        seen.caption = layout.caption;
        seen.width = layout.clientWidth;
        seen.height = layout.clientHeight;
        seen.resizable = false;
        seen.maximiseButton = false;
        seen.minimiseButton = captioned;
        seen.closeButton = captioned;
        seen.inTaskbar = true;
        seen.hasIcon = layout.icon != tk::Picture::None;
        return seen;
    }

    void AnswerNextMessageBox(int buttonId, std::function<void()> whileOpen) override {
        backend_.AnswerNextMessageBox([this, buttonId, whileOpen](const tk::FakeMessageBox& box) {
            last_ = {box.text, box.caption, (box.style & 0x0F) == 1 ? 2 : 1,
                     (box.style & 0xF0) == 0x30};
            if (whileOpen) whileOpen();
            if (buttonId != 0) return buttonId;
            return (box.style & 0x0F) == 1 ? 2 : 1;  // Esc
        });
    }
    ShownMessageBox LastMessageBox() override { return last_; }

private:
    tk::FakeBackend& backend_;
    ShownMessageBox last_;
};

}  // namespace

BackendUnderTest MakeBackendUnderTest() {
    auto backend = std::make_unique<tk::FakeBackend>();
    auto driver = std::make_unique<FakeDriver>(*backend);
    return {std::move(backend), std::move(driver)};
}
