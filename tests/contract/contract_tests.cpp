// The rules every toolkit backend must keep, checked through real user actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/contract/shared_backend.h"
#include "tests/contract/user_driver.h"
#include "toolkit/window.h"

using contract::ContractLayout;
namespace c = contract;

namespace {

BackendUnderTest& But() {
    return SharedBackendUnderTest();
}

// Records every event of every control as "control:event" in arrival order.
class ContractTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    // A fresh window, for cases that close the one they were given.
    void Reopen() {
        TearDown();
        Open();
    }

    void Open() {
        window = std::make_unique<tk::Window>(*But().backend, ContractLayout());
        ASSERT_TRUE(window->Exists());
        const auto& controls = ContractLayout().controls;
        for (size_t i = 0; i < controls.size(); ++i) {
            const std::string& name = controls[i].name;
            switch (controls[i].kind) {
                case tk::ControlKind::EditBox:
                case tk::ControlKind::SpinEditBox: {
                    tk::EditBox edit = window->Edit(name);
                    edit.OnTextChanged([this, name] { Log(name + ":changed"); });
                    edit.OnSpin([this, name](int d) { Log(name + ":spin" + std::to_string(d)); });
                    break;
                }
                case tk::ControlKind::CheckBox:
                    window->Check(name).OnClicked([this, name] { Log(name + ":clicked"); });
                    break;
                case tk::ControlKind::DropDownList:
                case tk::ControlKind::ListBox:
                    window->List(name).OnSelected([this, name] { Log(name + ":selected"); });
                    break;
                case tk::ControlKind::ListView: {
                    tk::ListView view = window->View(name);
                    view.OnRowFocused(
                        [this, name](int r) { Log(name + ":row" + std::to_string(r)); });
                    view.OnClicked([this, name] { Log(name + ":clicked"); });
                    break;
                }
                default: {
                    tk::Label label = window->Static(name);
                    label.OnClicked([this, name] { Log(name + ":clicked"); });
                    label.OnMousePressed([this, name] { Log(name + ":pressed"); });
                }
            }
        }
        window->OnMousePressed([this] { Log("window:pressed"); });
        window->OnDestroyed([this] { Log("window:destroyed"); });
        But().backend->ProcessPendingEvents();
        events.clear();
    }

    void TearDown() override {
        if (window && window->Exists()) {
            window->Destroy();
            But().backend->ProcessPendingEvents();
        }
        window.reset();
    }

    void Log(const std::string& e) { events.push_back(e); }
    UserDriver& User() { return *But().user; }
    tk::Backend& Backend() { return *But().backend; }
    tk::EditBox Edit() { return window->Edit("edit"); }

    std::unique_ptr<tk::Window> window;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// ---- Changes made by code ----

TEST_F(ContractTest, SettingEditTextFromCodeRaisesChangedOnceEvenWhenUnchanged) {
    Edit().SetText("ABC");
    EXPECT_EQ(events, Events{"edit:changed"});
    Edit().SetText("ABC");
    EXPECT_EQ(events, (Events{"edit:changed", "edit:changed"}));
    Backend().ProcessPendingEvents();
    EXPECT_EQ(events.size(), 2u) << "no late duplicate from the native control";
    EXPECT_EQ(Edit().Text(), "ABC");
}

TEST_F(ContractTest, TextChangedHandlerSeesNewTextBeforeSetTextReturns) {
    std::string seen;
    Edit().OnTextChanged([&] { seen = Edit().Text(); });
    Edit().SetText("秘籍");
    EXPECT_EQ(seen, "秘籍");
}

TEST_F(ContractTest, TicksSelectionsItemsAndCellsSetByCodeRaiseNothing) {
    window->Check("check").SetChecked(true);
    window->List("combo").Select(1);
    tk::ListBox list = window->List("list");
    list.AddItem("秘籍库1");
    list.AddItem("秘籍库2");
    list.Select(1);
    list.SetItemText(0, "改名");
    list.DeleteItem(1);
    window->View("view").Select(3);
    window->View("view").SetCell(3, 1, "HESOYAM");
    list.Clear();
    Backend().ProcessPendingEvents();
    EXPECT_EQ(events, Events{});
    EXPECT_TRUE(window->Check("check").Checked());
    EXPECT_EQ(window->List("combo").Selected(), 1);
    EXPECT_EQ(window->View("view").Selected(), 3);
    EXPECT_EQ(window->View("view").Cell(3, 1), "HESOYAM");
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ContractTest, SelectionIndexIsClampedToLastAndMinusOneSelectsNothing) {
    tk::ListBox list = window->List("list");
    for (const char* name : {"a", "b", "c"}) list.AddItem(name);
    struct Case {
        const char* control;
        int index;
        int expected;
    };
    for (Case k : {Case{"list", 1, 1}, Case{"list", 99, 2}, Case{"list", -1, -1},
                   Case{"combo", 2, 2}, Case{"combo", 7, 2}, Case{"combo", -1, -1}}) {
        window->List(k.control).Select(k.index);
        EXPECT_EQ(window->List(k.control).Selected(), k.expected) << k.control << " " << k.index;
    }
    tk::ListView view = window->View("view");
    view.Select(12);
    EXPECT_EQ(view.Selected(), 9);
    view.Select(-1);
    EXPECT_EQ(view.Selected(), -1);
    EXPECT_EQ(events, Events{});
}

TEST_F(ContractTest, ItemsAndCellsReadBackAndOutOfRangeReadsEmpty) {
    tk::ListBox list = window->List("list");
    EXPECT_EQ(list.AddItem("秘籍库1"), 0);
    EXPECT_EQ(list.AddItem("Ｂ库"), 1);
    EXPECT_EQ(list.ItemText(1), "Ｂ库");
    EXPECT_EQ(list.ItemText(2), "");
    EXPECT_EQ(list.ItemText(-1), "");
    tk::ListView view = window->View("view");
    EXPECT_EQ(view.Rows(), 10);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(view.Cell(r, 0), std::to_string(r));
    EXPECT_EQ(view.Cell(4, 2), "");
    view.SetCell(4, 2, "无限弹药");
    EXPECT_EQ(view.Cell(4, 2), "无限弹药");
    EXPECT_EQ(view.Cell(10, 0), "");
    EXPECT_EQ(view.Cell(-1, 0), "");
    EXPECT_EQ(window->List("combo").ItemText(1), "随机");
    EXPECT_EQ(window->Static("label").Text(), "标签");
    EXPECT_EQ(window->Edit("spin").Text(), "100");
}

TEST_F(ContractTest, DisabledStateAndInitialStateFollowLayout) {
    EXPECT_TRUE(window->Edit("disabled").Disabled());
    EXPECT_FALSE(Edit().Disabled());
    EXPECT_FALSE(window->Check("check").Checked());
    EXPECT_EQ(window->List("combo").Selected(), -1);
    Edit().SetDisabled(true);
    EXPECT_TRUE(Edit().Disabled());
    Edit().SetDisabled(false);
    EXPECT_FALSE(Edit().Disabled());
}

// ---- Characters typed by the user ----

TEST_F(ContractTest, TypedCharacterReachesHandlerBeforeTheBox) {
    Edit().SetText("AB");
    events.clear();
    std::string textSeenByHandler;
    int codeSeen = 0;
    Edit().OnCharInput([&](int& code) {
        textSeenByHandler = Edit().Text();
        codeSeen = code;
        return true;
    });
    User().TypeChar(*window, c::kEdit, 'C');
    EXPECT_EQ(codeSeen, 'C');
    EXPECT_EQ(textSeenByHandler, "AB");
    EXPECT_EQ(Edit().Text(), "ABC");
    EXPECT_EQ(events, Events{"edit:changed"});
}

TEST_F(ContractTest, DroppedCharacterNeverReachesTheBox) {
    Edit().OnCharInput([](int&) { return false; });
    User().TypeChar(*window, c::kEdit, 'x');
    EXPECT_EQ(Edit().Text(), "");
    EXPECT_EQ(events, Events{});
}

TEST_F(ContractTest, HandlerMayReplaceTheCharacter) {
    Edit().OnCharInput([](int& code) {
        if (code == 'a') code = 'Q';
        return true;
    });
    User().TypeChar(*window, c::kEdit, 'a');
    EXPECT_EQ(Edit().Text(), "Q");
}

TEST_F(ContractTest, ControlCharactersReachTheHandlerWithTheirCodes) {
    struct Case {
        int code;
        const char* what;
    };
    for (Case k : {Case{8, "Backspace"}, Case{13, "Enter"}, Case{27, "Esc"}, Case{3, "Ctrl+C"},
                   Case{22, "Ctrl+V"}, Case{24, "Ctrl+X"}, Case{26, "Ctrl+Z"}}) {
        std::vector<int> codes;
        Edit().OnCharInput([&](int& code) {
            codes.push_back(code);
            return false;
        });
        User().TypeChar(*window, c::kEdit, k.code);
        EXPECT_EQ(codes, std::vector<int>{k.code}) << k.what;
        ASSERT_TRUE(window->Exists()) << k.what << " must not close the window from an edit box";
    }
}

TEST_F(ContractTest, AcceptedEscOrEnterInAnEditBoxNeitherClosesNorChangesIt) {
    Edit().SetText("AB");
    events.clear();
    std::vector<int> codes;
    Edit().OnCharInput([&](int& code) {
        codes.push_back(code);
        return true;
    });
    User().TypeChar(*window, c::kEdit, 27);
    User().TypeChar(*window, c::kEdit, 13);
    EXPECT_EQ(codes, (std::vector<int>{27, 13}));
    ASSERT_TRUE(window->Exists());
    EXPECT_EQ(Edit().Text(), "AB");
    EXPECT_EQ(events, Events{});
}

TEST_F(ContractTest, BackspaceActsOnlyWhenAccepted) {
    Edit().SetText("AB");
    events.clear();
    bool accept = false;
    Edit().OnCharInput([&](int&) { return accept; });
    User().TypeChar(*window, c::kEdit, 8);
    EXPECT_EQ(Edit().Text(), "AB");
    accept = true;
    User().TypeChar(*window, c::kEdit, 8);
    EXPECT_EQ(Edit().Text(), "A");
    EXPECT_EQ(events, Events{"edit:changed"});
}

TEST_F(ContractTest, CtrlVPastesUnfilteredTextOnlyWhenAccepted) {
    User().SetClipboardText("12ab");
    tk::EditBox spin = window->Edit("spin");
    spin.SetText("");
    events.clear();
    bool accept = false;
    spin.OnCharInput([&](int& code) { return code != 22 || accept; });
    User().TypeChar(*window, c::kSpin, 22);
    EXPECT_EQ(spin.Text(), "");
    EXPECT_EQ(events, Events{});
    accept = true;
    User().TypeChar(*window, c::kSpin, 22);
    EXPECT_EQ(spin.Text(), "12ab") << "pasted text is not filtered";
    EXPECT_EQ(events, Events{"spin:changed"});
}

TEST_F(ContractTest, DoubleByteCharacterArrivesAsOneGbkCode) {
    std::vector<int> codes;
    Edit().OnCharInput([&](int& code) {
        codes.push_back(code);
        return true;
    });
    const std::string zhen = "真";  // GBK D5 E6
    int code = (static_cast<unsigned char>(zhen[0]) << 8) | static_cast<unsigned char>(zhen[1]);
    User().TypeChar(*window, c::kEdit, code);
    EXPECT_EQ(codes, std::vector<int>{code});
    EXPECT_EQ(Edit().Text(), zhen);
}

TEST_F(ContractTest, KeysWithoutCharacterBypassTheHandler) {
    Edit().SetText("AB");
    events.clear();
    int calls = 0;
    Edit().OnCharInput([&](int&) {
        ++calls;
        return true;
    });
    for (UserKey key : {UserKey::Home, UserKey::End, UserKey::Up, UserKey::Down}) {
        User().PressKey(*window, c::kEdit, key);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(events, Events{});
    User().PressKey(*window, c::kEdit, UserKey::Home);
    User().PressKey(*window, c::kEdit, UserKey::Delete);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Edit().Text(), "B");
    EXPECT_EQ(events, Events{"edit:changed"});
}

TEST_F(ContractTest, SpinEditAcceptsOnlyDigitsAndMinusFromTheKeyboard) {
    tk::EditBox spin = window->Edit("spin");
    spin.SetText("");
    events.clear();
    for (int code : {'1', 'x', '-', ' ', 'A', '7', '.'}) User().TypeChar(*window, c::kSpin, code);
    EXPECT_EQ(spin.Text(), "1-7");
    User().TypeChar(*window, c::kSpin, 8);
    EXPECT_EQ(spin.Text(), "1-");
}

TEST_F(ContractTest, SpinnerButtonsReportDirectionAndChangeNothing) {
    User().PressSpin(*window, c::kSpin, +1);
    User().PressSpin(*window, c::kSpin, -1);
    EXPECT_EQ(events, (Events{"spin:spin1", "spin:spin-1"}));
    EXPECT_EQ(window->Edit("spin").Text(), "100");
}

TEST_F(ContractTest, ArrowKeysInASpinnerBoxReportSpinsAndChangeNothing) {
    for (UserKey key : {UserKey::Up, UserKey::Down, UserKey::Down, UserKey::Up}) {
        User().PressKey(*window, c::kSpin, key);
    }
    EXPECT_EQ(events, (Events{"spin:spin1", "spin:spin-1", "spin:spin-1", "spin:spin1"}));
    EXPECT_EQ(window->Edit("spin").Text(), "100");
    events.clear();
    User().TypeChar(*window, c::kSpin, '5');
    EXPECT_EQ(window->Edit("spin").Text(), "1005") << "the arrows left the caret at the end";
    EXPECT_EQ(events, Events{"spin:changed"});
}

TEST_F(ContractTest, EditBoxesHaveNoLengthLimit) {
    // More characters than a stock edit box takes (32,767), and more than 40,000 bytes.
    std::string longText;
    for (int i = 0; i < 33000; ++i) longText += static_cast<char>('0' + i % 10);
    for (int i = 0; i < 4000; ++i) longText += "秘";
    ASSERT_GT(longText.size(), 40000u);
    struct Case {
        int control;
        const char* name;
        char typed;
    };
    for (Case k : {Case{c::kEdit, "edit", 'Z'}, Case{c::kSpin, "spin", '7'}}) {
        tk::EditBox box = window->Edit(k.name);
        box.SetText(longText);
        EXPECT_TRUE(box.Text() == longText)
            << k.name << ": set " << longText.size() << " bytes, read " << box.Text().size();
        User().TypeChar(*window, k.control, k.typed);
        EXPECT_TRUE(box.Text() == longText + k.typed)
            << k.name << ": typing at the end of " << longText.size() << " bytes gave "
            << box.Text().size();
        box.SetText("");
        User().SetClipboardText(longText);
        User().TypeChar(*window, k.control, 22);
        EXPECT_TRUE(box.Text() == longText) << k.name << ": pasted " << longText.size()
                                            << " bytes, the box holds " << box.Text().size();
    }
}

// ---- Clicks and choices ----

TEST_F(ContractTest, CheckBoxClickFlipsTheTickBeforeTheHandler) {
    bool seen = false;
    window->Check("check").OnClicked([&] { seen = window->Check("check").Checked(); });
    User().Click(*window, c::kCheck);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(window->Check("check").Checked());
    User().Click(*window, c::kCheck);
    EXPECT_FALSE(window->Check("check").Checked());
}

TEST_F(ContractTest, ChoosingAnItemRaisesSelectedWithTheNewIndex) {
    tk::ListBox list = window->List("list");
    for (const char* name : {"秘籍库1", "秘籍库2", "秘籍库3"}) list.AddItem(name);
    int seen = -2;
    list.OnSelected([&] {
        seen = list.Selected();
        Log("list:selected");
    });
    User().ChooseItem(*window, c::kList, 2);
    EXPECT_EQ(seen, 2);
    User().ChooseItem(*window, c::kCombo, 1);
    EXPECT_EQ(window->List("combo").Selected(), 1);
    EXPECT_EQ(events, (Events{"list:selected", "combo:selected"}));
}

TEST_F(ContractTest, ListViewClickAndCursorKeysMoveTheFocusedRow) {
    User().ClickRow(*window, c::kView, 2);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "view:row2");
    EXPECT_EQ(window->View("view").Selected(), 2);
    EXPECT_NE(std::find(events.begin(), events.end(), "view:clicked"), events.end());
    events.clear();
    User().PressKey(*window, c::kView, UserKey::Down);
    EXPECT_EQ(events, Events{"view:row3"});
    EXPECT_EQ(window->View("view").Selected(), 3);
    events.clear();
    User().PressKey(*window, c::kView, UserKey::End);
    EXPECT_EQ(events, Events{"view:row9"});
}

TEST_F(ContractTest, RowChangedFindsTheNewRowAlreadySelectedAfterAClickOrACursorKey) {
    tk::ListView view = window->View("view");
    std::vector<std::pair<int, int>> seen;  // the row reported, the selection then
    view.OnRowFocused([&](int row) { seen.push_back({row, view.Selected()}); });
    struct Case {
        const char* what;
        std::function<void()> act;
        int row;
    };
    const Case cases[] = {
        {"a first click", [&] { User().ClickRow(*window, c::kView, 2); }, 2},
        {"Down", [&] { User().PressKey(*window, c::kView, UserKey::Down); }, 3},
        {"a click on another row", [&] { User().ClickRow(*window, c::kView, 6); }, 6},
        {"Up", [&] { User().PressKey(*window, c::kView, UserKey::Up); }, 5},
        {"Home", [&] { User().PressKey(*window, c::kView, UserKey::Home); }, 0},
        {"a click after a key", [&] { User().ClickRow(*window, c::kView, 8); }, 8},
        {"End", [&] { User().PressKey(*window, c::kView, UserKey::End); }, 9},
    };
    for (const Case& k : cases) {
        seen.clear();
        k.act();
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{k.row, k.row}})) << k.what;
    }
}

TEST_F(ContractTest, AClickOnTheEmptyPartOfAListBoxKeepsTheSelectionAndReportsNothing) {
    tk::ListBox list = window->List("list");
    for (const char* name : {"秘籍库1", "秘籍库2", "秘籍库3"}) list.AddItem(name);
    User().ChooseItem(*window, c::kList, 1);
    ASSERT_EQ(events, Events{"list:selected"});
    User().PressKey(*window, c::kEdit, UserKey::End);
    events.clear();
    User().ClickEmptyPart(*window, c::kList);
    EXPECT_EQ(events, Events{});
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(User().FocusedControl(*window), c::kList) << "the press gives the list the focus";
    list.Select(-1);
    User().ClickEmptyPart(*window, c::kList);
    EXPECT_EQ(events, Events{}) << "nor does it choose an item when none is selected";
    EXPECT_EQ(list.Selected(), -1);
}

TEST_F(ContractTest, AClickOnTheEmptyPartOfAListViewDropsTheSelectionButNotTheFocusedRow) {
    tk::ListView view = window->View("view");
    int selectedWhenClicked = -2;
    view.OnClicked([&] {
        selectedWhenClicked = view.Selected();
        Log("view:clicked");
    });
    User().ClickRow(*window, c::kView, 2);
    events.clear();
    User().ClickEmptyPart(*window, c::kView);
    EXPECT_EQ(events, Events{"view:clicked"}) << "a click, no row change";
    EXPECT_EQ(selectedWhenClicked, -1);
    EXPECT_EQ(view.Selected(), -1);
    events.clear();
    User().ClickRow(*window, c::kView, 2);
    EXPECT_EQ(events, Events{"view:clicked"}) << "row 2 kept the focus: it does not change";
    EXPECT_EQ(selectedWhenClicked, 2);
    User().ClickEmptyPart(*window, c::kView);
    events.clear();
    User().PressKey(*window, c::kView, UserKey::Down);
    EXPECT_EQ(events, Events{"view:row3"}) << "the keys go on from the focused row";
    EXPECT_EQ(view.Selected(), 3);
}

TEST_F(ContractTest, ButtonsLinksPicturesAndSurfaceReportPresses) {
    User().Click(*window, c::kButton);
    User().Click(*window, c::kLink);
    User().Click(*window, c::kPicture);
    User().Click(*window, -1);
    User().Click(*window, c::kLabel);
    EXPECT_EQ(events,
              (Events{"button:clicked", "link:pressed", "picture:pressed", "window:pressed"}));
}

TEST_F(ContractTest, TabStopsAtInputControlsInLayoutOrderSkippingLabelsAndDisabled) {
    User().PressKey(*window, c::kEdit, UserKey::Tab);
    EXPECT_EQ(User().FocusedControl(*window), c::kSpin);
    User().PressKey(*window, c::kButton, UserKey::Tab);
    EXPECT_EQ(User().FocusedControl(*window), c::kSecondEdit)
        << "link, picture, label and the disabled edit take no focus";
}

// ---- The window ----

TEST_F(ContractTest, WindowStateVisibilityAndTopmostReadBack) {
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->State(), 0);
    window->SetAlwaysOnTop(true);
    EXPECT_TRUE(window->AlwaysOnTop());
    window->SetAlwaysOnTop(false);
    EXPECT_FALSE(window->AlwaysOnTop());
    window->SetState(2);
    Backend().ProcessPendingEvents();
    EXPECT_EQ(window->State(), 2);
    window->SetState(0);
    Backend().ProcessPendingEvents();
    EXPECT_EQ(window->State(), 0);
    window->SetVisible(false);
    EXPECT_FALSE(window->Visible());
    window->SetVisible(true);
    EXPECT_TRUE(window->Visible());
    EXPECT_NE(window->NativeHandle(), 0u);
    EXPECT_EQ(events, Events{});
}

TEST_F(ContractTest, FixedFrameWithMinimiseAndCloseTheIconAndATaskbarEntry) {
    WindowFrameSeen frame = User().Frame(*window);
    const tk::WindowLayout& layout = ContractLayout();
    EXPECT_EQ(frame.caption, layout.caption);
    if (frame.sizedByOuterSize) {
        EXPECT_EQ(frame.width, layout.outerWidth);
        EXPECT_EQ(frame.height, layout.outerHeight);
    } else {
        EXPECT_EQ(frame.width, layout.clientWidth);
        EXPECT_EQ(frame.height, layout.clientHeight);
    }
    EXPECT_FALSE(frame.resizable);
    EXPECT_FALSE(frame.maximiseButton);
    EXPECT_TRUE(frame.minimiseButton);
    EXPECT_TRUE(frame.closeButton);
    EXPECT_TRUE(frame.inTaskbar);
    EXPECT_TRUE(frame.hasIcon);
}

TEST_F(ContractTest, DestroyTakesEffectAfterTheRunningHandler) {
    bool existedAfterDestroyCall = false;
    window->Check("check").OnClicked([&] {
        window->Destroy();
        existedAfterDestroyCall = window->Exists();
    });
    User().Click(*window, c::kCheck);
    Backend().ProcessPendingEvents();
    EXPECT_TRUE(existedAfterDestroyCall);
    EXPECT_FALSE(window->Exists());
    EXPECT_EQ(events.back(), "window:destroyed");
    EXPECT_EQ(window->Edit("edit").Text(), "") << "a destroyed window reads as empty";
}

TEST_F(ContractTest, EscClosesTheWindowAndTheLoopEndsWithTheLastWindow) {
    User().PressKey(*window, -1, UserKey::Escape);
    Backend().RunMessageLoop();  // returns: no window is left
    EXPECT_FALSE(window->Exists());
    EXPECT_EQ(events, Events{"window:destroyed"});
}

TEST_F(ContractTest, EscClosesTheWindowFromEveryControlButAnEditBoxWithACharacterHandler) {
    struct Case {
        int control;
        const char* what;
    };
    for (Case k : {Case{c::kSecondEdit, "an edit box without a character handler"},
                   Case{c::kSpin, "a spinner box"}, Case{c::kCheck, "a check box"},
                   Case{c::kCombo, "a drop-down list"}, Case{c::kList, "a list box"},
                   Case{c::kView, "a list view"}, Case{c::kButton, "a flat button"}}) {
        Reopen();
        std::vector<int> codes;
        Edit().OnCharInput([&](int& code) {
            codes.push_back(code);
            return true;
        });
        // The box that keeps Esc has had the focus before.
        User().TypeChar(*window, c::kEdit, 'A');
        User().PressKey(*window, k.control, UserKey::Escape);
        Backend().ProcessPendingEvents();
        EXPECT_FALSE(window->Exists()) << "Esc in " << k.what;
        EXPECT_EQ(codes, std::vector<int>{'A'}) << "Esc in " << k.what;
    }
}

TEST_F(ContractTest, EscClosesTheWindowOnceAPressBesideTheControlsTookTheFocus) {
    std::vector<int> codes;
    Edit().OnCharInput([&](int& code) {
        codes.push_back(code);
        return true;
    });
    User().PressKey(*window, c::kEdit, UserKey::Escape);
    ASSERT_TRUE(window->Exists()) << "the box with a character handler keeps Esc";
    EXPECT_EQ(codes, std::vector<int>{27});
    User().Click(*window, -1);
    EXPECT_EQ(User().FocusedControl(*window), -1);
    User().PressKey(*window, User().FocusedControl(*window), UserKey::Escape);
    Backend().ProcessPendingEvents();
    EXPECT_FALSE(window->Exists());
    EXPECT_EQ(codes, std::vector<int>{27});
}

TEST_F(ContractTest, HiddenWindowKeepsTheLoopRunning) {
    window->SetVisible(false);
    int drains = 0;
    int id = Backend().AddEventSource([&] {
        if (++drains == 5) Backend().QuitLoop();
    });
    Backend().RunMessageLoop();
    Backend().RemoveEventSource(id);
    EXPECT_GE(drains, 5);
    EXPECT_TRUE(window->Exists());
}

TEST_F(ContractTest, ProcessPendingEventsDrainsExtraSources) {
    int drains = 0;
    int id = Backend().AddEventSource([&] { ++drains; });
    Backend().ProcessPendingEvents();
    EXPECT_GE(drains, 1);
    int before = drains;
    Backend().RemoveEventSource(id);
    Backend().ProcessPendingEvents();
    EXPECT_EQ(drains, before) << "a removed source is not drained again";
}

// ---- Message boxes ----

TEST_F(ContractTest, MessageBoxShowsTextCaptionButtonsAndMapsAnswers) {
    const unsigned kOkCancelExclamation = 1 | 0x30 | 0x1000;
    struct Case {
        unsigned style;
        int answer;  // 0 = Esc
        int expected;
        int buttons;
    };
    for (Case k : {Case{kOkCancelExclamation, 1, 1, 2}, Case{kOkCancelExclamation, 2, 2, 2},
                   Case{kOkCancelExclamation, 0, 2, 2}, Case{0x30 | 0x1000, 1, 1, 1},
                   Case{0x30 | 0x1000, 0, 1, 1}}) {
        User().AnswerNextMessageBox(k.answer);
        int result = Backend().NativeMessageBox("确定要退出 青梧键匣 吗？", "苏木：", k.style);
        EXPECT_EQ(result, k.expected) << "style " << k.style << " answer " << k.answer;
        ShownMessageBox shown = User().LastMessageBox();
        EXPECT_EQ(shown.text, "确定要退出 青梧键匣 吗？");
        EXPECT_EQ(shown.caption, "苏木：");
        EXPECT_EQ(shown.buttons, k.buttons);
        EXPECT_TRUE(shown.exclamation);
    }
}

TEST_F(ContractTest, TheWindowsStayUsableWhileAMessageBoxIsOpen) {
    Events seenWhileOpen;
    User().AnswerNextMessageBox(1, [&] {
        User().Click(*window, c::kCheck);
        User().TypeChar(*window, c::kEdit, 'A');
        seenWhileOpen = events;
    });
    int result = Backend().NativeMessageBox("文本", "标题", 0x30 | 0x1000);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seenWhileOpen, (Events{"check:clicked", "edit:changed"}));
    EXPECT_TRUE(window->Check("check").Checked());
    EXPECT_EQ(Edit().Text(), "A");
    EXPECT_EQ(User().LastMessageBox().text, "文本");
}

TEST_F(ContractTest, EventsKeepBeingHandledWhileAMessageBoxIsOpen) {
    int drains = 0;
    int id = Backend().AddEventSource([&] { ++drains; });
    User().AnswerNextMessageBox(1);
    Backend().NativeMessageBox("文本", "标题", 0x30);
    Backend().RemoveEventSource(id);
    EXPECT_GE(drains, 1);
}

}  // namespace
