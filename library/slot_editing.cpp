#include "library/slot_editing.h"

#include <algorithm>

#include "common/app_context.h"
#include "common/message_box.h"
#include "library/library_files.h"

namespace {

constexpr int kCodeColumn = 1;
constexpr int kEffectColumn = 2;

void FillBoxesFromRow(AppContext& app, int row) {
    MainWindow& w = app.window;
    w.编辑框秘籍.SetText(w.列表框秘籍列表.Cell(row, kCodeColumn));
    w.编辑框作用.SetText(w.列表框秘籍列表.Cell(row, kEffectColumn));
}

void WarnCapitalLettersOnly(AppContext& app) {
    ShowMessageBox(app.backend, "只能输入大写字母！", kButtonsOk, "");
}

// Puts the box's text into the selected row and writes it to the current library's file.
// With no library selected there is no file the value could belong to: it is not stored.
void StoreSlotValue(AppContext& app, tk::EditBox box, int column, std::string (*key)(int)) {
    MainWindow& w = app.window;
    int row = w.列表框秘籍列表.Selected();
    if (row == -1) return;
    std::string text = box.Text();
    w.列表框秘籍列表.SetCell(row, column, text);
    int library = w.列表框秘籍库.Selected();
    if (library == -1) return;
    std::optional<std::string> path = UsableLibraryPath(app, w.列表框秘籍库.ItemText(library));
    if (!path) return;
    app.profile.Open(*path);
    app.profile.SetSection(kLibrarySection);
    app.profile.WriteText(key(row), text);
}

}  // namespace

void OnSlotRowChanged(AppContext& app) {
    MainWindow& w = app.window;
    int row = w.列表框秘籍列表.Selected();
    w.编辑框秘籍.SetDisabled(row == -1);
    w.编辑框作用.SetDisabled(row == -1);
    if (row == -1) return;
    FillBoxesFromRow(app, row);
}

void OnSlotListClicked(AppContext& app) {
    FillBoxesFromRow(app, app.window.列表框秘籍列表.Selected());
}

bool OnCodeCharInput(AppContext& app, int code) {
    if (code >= 'A' && code <= 'Z') return true;
    WarnCapitalLettersOnly(app);
    return false;
}

bool OnCodeTextInserted(AppContext& app, const std::string& inserted) {
    if (std::all_of(inserted.begin(), inserted.end(),
                    [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return true;
    }
    WarnCapitalLettersOnly(app);
    return false;
}

void OnEffectNotGbkRefused(AppContext& app) {
    ShowMessageBox(app.backend, "含有无法保存的字符，不能输入！", kButtonsOk, "");
}

void OnCodeTextChanged(AppContext& app) {
    StoreSlotValue(app, app.window.编辑框秘籍, kCodeColumn, CodeKey);
}

void OnEffectTextChanged(AppContext& app) {
    StoreSlotValue(app, app.window.编辑框作用, kEffectColumn, EffectKey);
}
