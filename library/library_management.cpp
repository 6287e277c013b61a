#include "library/library_management.h"

#include "common/app_context.h"
#include "common/message_box.h"
#include "library/library_files.h"
#include "library/library_loading.h"
#include "settings/settings.h"
#include "toolkit/text.h"

namespace {

constexpr char kNewLibraryPrefix[] = "秘籍库";

// Why the name box holds a name that is not the library's, shown as its tooltip.
constexpr char kNameEmpty[] = "秘籍库名称不能为空，未改名";
constexpr char kNameNotFileName[] = "这个名称不能用作文件名，未改名";
constexpr char kNameTaken[] = "已有同名的秘籍库，未改名";
constexpr char kRenameFailed[] = "秘籍库文件无法改名，未改名";

// Renames the selected library's file and item; returns why not when it cannot.
std::string RenameSelected(AppContext& app, int selected, const std::string& oldName,
                           const std::string& newName) {
    if (newName.empty()) return kNameEmpty;
    if (!IsNewLibraryName(newName)) return kNameNotFileName;
    std::string to = LibraryPath(app, newName);
    std::optional<std::string> from = UsableLibraryPath(app, oldName);
    // Tried before asking whether the name is taken: a change of letter case alone renames
    // the file on a system whose names ignore case, where the new name "exists" already.
    if (from && app.files.Rename(*from, to)) {
        app.window.列表框秘籍库.SetItemText(selected, newName);
        SaveLastLibrary(app);
        return {};
    }
    return app.files.Exists(to) ? kNameTaken : kRenameFailed;
}

}  // namespace

void OnNewLibrary(AppContext& app) {
    // The first number whose file name is free in the run directory, as a file or a
    // directory; the list is not consulted.
    std::string name;
    for (int i = 1;; ++i) {
        name = kNewLibraryPrefix + tk::IntegerToText(i);
        if (!app.files.Exists(LibraryPath(app, name))) break;
    }
    app.files.WriteBytes(LibraryPath(app, name), "");  // a failure is ignored
    tk::ListBox libraries = app.window.列表框秘籍库;
    libraries.Select(libraries.AddItem(name));
    OnLibrarySelected(app);
}

void OnDeleteLibrary(AppContext& app) {
    tk::ListBox libraries = app.window.列表框秘籍库;
    int selected = libraries.Selected();
    if (selected == -1) return;
    std::optional<std::string> path = UsableLibraryPath(app, libraries.ItemText(selected));
    // Into the trash, so that a mis-click can be undone; a missing file fails all the same.
    if (path && app.files.MoveToTrash(*path)) {
        libraries.DeleteItem(selected);
        libraries.Select(selected);  // the next item, else the new last one
        if (libraries.Selected() == -1) libraries.Select(0);
    } else {
        ShowMessageBox(app.backend, "秘籍库删除失败！", kButtonsOk, "");
    }
    OnLibrarySelected(app);
}

void OnClearAllLibraries(AppContext& app) {
    int answer = ShowMessageBox(app.backend, "此举非常危险，因为这将清空全部秘籍库。是否确定？",
                                kButtonsOkCancel, "");
    if (answer != 0) return;
    tk::ListBox libraries = app.window.列表框秘籍库;
    int count = libraries.Count();
    for (int i = 0; i < count; ++i) {
        if (auto path = UsableLibraryPath(app, libraries.ItemText(i))) {
            app.files.MoveToTrash(*path);
        }
    }
    libraries.Clear();
    OnLibrarySelected(app);
}

void OnLibraryNameChanged(AppContext& app) {
    // Each keystroke tries a rename, so a name typed through taken or unusable ones still
    // gets there; meanwhile the box says why its name is not the library's, without a box
    // that would interrupt the typing.
    tk::ListBox libraries = app.window.列表框秘籍库;
    int selected = libraries.Selected();
    std::string refusal;
    if (selected != -1) {
        std::string oldName = libraries.ItemText(selected);
        std::string newName = app.window.编辑框库名称.Text();
        if (oldName != newName) refusal = RenameSelected(app, selected, oldName, newName);
    }
    app.window.编辑框库名称.SetWarning(refusal);
}

void OnLibraryNameFocusLost(AppContext& app) {
    // Left with a refused name, the box shows the library's own again, so that it never
    // disagrees with the list.
    tk::ListBox libraries = app.window.列表框秘籍库;
    int selected = libraries.Selected();
    std::string name = selected == -1 ? std::string() : libraries.ItemText(selected);
    if (app.window.编辑框库名称.Text() != name) app.window.编辑框库名称.SetText(name);
}
