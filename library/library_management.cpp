#include "library/library_management.h"

#include "common/app_context.h"
#include "common/message_box.h"
#include "library/library_files.h"
#include "library/library_loading.h"
#include "settings/settings.h"
#include "toolkit/text.h"

namespace {

constexpr char kNewLibraryPrefix[] = "秘籍库";

}  // namespace

void OnNewLibrary(AppContext& app) {
    // The first number whose file name is free in the run directory, as a file or a
    // directory; the list is not consulted.
    std::string name;
    for (int i = 1;; ++i) {
        name = kNewLibraryPrefix + tk::IntegerToText(i);
        if (!app.files.Exists(LibraryPath(app, name))) break;
    }
    // A failure leaves it listed; its first write tries again.
    const std::string path = LibraryPath(app, name);
    app.notices.Record(path, app.files.WriteBytes(path, ""));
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
        app.profile.FileRemoved(*path);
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
            if (app.files.MoveToTrash(*path)) app.profile.FileRemoved(*path);
        }
    }
    libraries.Clear();
    OnLibrarySelected(app);
}

void OnLibraryNameChanged(AppContext& app) {
    tk::ListBox libraries = app.window.列表框秘籍库;
    int selected = libraries.Selected();
    if (selected == -1) return;
    std::string oldName = libraries.ItemText(selected);
    std::string newName = app.window.编辑框库名称.Text();
    if (oldName == newName) return;
    // A name that is no plain file name fails like any rename the platform refuses: silently.
    std::optional<std::string> from = UsableLibraryPath(app, oldName);
    std::optional<std::string> to = UsableLibraryPath(app, newName);
    if (!from || !to || !app.files.Rename(*from, *to)) return;
    app.profile.FileMoved(*from, *to);
    libraries.SetItemText(selected, newName);
    SaveLastLibrary(app);
}
