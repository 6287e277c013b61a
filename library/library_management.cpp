#include "library/library_management.h"

#include <optional>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/message_box.h"
#include "library/library_files.h"
#include "library/library_loading.h"
#include "settings/settings.h"
#include "toolkit/files.h"
#include "toolkit/text.h"

namespace {

constexpr char kNewLibraryPrefix[] = "秘籍库";
// Asked before a library no trash takes is erased for good.
constexpr char kEraseQuestion[] = "秘籍库无法移入回收站，是否永久删除？";

// A name no file of the program may carry fails as a missing file does.
tk::TrashResult TrashLibraryFile(AppContext& app, const std::optional<std::string>& path) {
    return path ? app.files.MoveToTrash(*path) : tk::TrashResult::kFailed;
}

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
        app.profile.FileMoved(*from, to);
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
    // Into the trash, so that a mis-click can be undone; erased for good only when the player
    // says so, since nothing brings it back then.
    tk::TrashResult result = TrashLibraryFile(app, path);
    bool gone = result == tk::TrashResult::kTrashed;
    bool declined = false;
    if (result == tk::TrashResult::kNoTrash) {
        declined = ShowMessageBox(app.backend, kEraseQuestion, kButtonsOkCancel, "") != 0;
        gone = !declined && app.files.Delete(*path);
    }
    if (gone) {
        app.profile.FileRemoved(*path);
        libraries.DeleteItem(selected);
        libraries.Select(selected);  // the next item, else the new last one
        if (libraries.Selected() == -1) libraries.Select(0);
    } else if (!declined) {
        ShowMessageBox(app.backend, "秘籍库删除失败！", kButtonsOk, "");
    }
    OnLibrarySelected(app);
}

void OnClearAllLibraries(AppContext& app) {
    int answer = ShowMessageBox(app.backend, "此举非常危险，因为这将清空全部秘籍库。是否确定？",
                                kButtonsOkCancel, "");
    if (answer != 0) return;
    tk::ListBox libraries = app.window.列表框秘籍库;
    enum class Fate { kGone, kUntrashable, kStuck };
    std::vector<Fate> fates;
    std::vector<std::string> paths;
    int untrashable = 0;
    for (int i = 0; i < libraries.Count(); ++i) {
        std::optional<std::string> path = UsableLibraryPath(app, libraries.ItemText(i));
        tk::TrashResult result = TrashLibraryFile(app, path);
        Fate fate = Fate::kGone;
        if (result == tk::TrashResult::kNoTrash) {
            fate = Fate::kUntrashable;
            ++untrashable;
        } else if (result == tk::TrashResult::kFailed && path && app.files.Exists(*path)) {
            fate = Fate::kStuck;  // a file never there would not come back at the next start
        }
        fates.push_back(fate);
        paths.push_back(path.value_or(""));
    }
    // One question for all the files no trash takes, never one box per file.
    const bool erase =
        untrashable > 0 &&
        ShowMessageBox(app.backend, "有" + tk::IntegerToText(untrashable) + "个" + kEraseQuestion,
                       kButtonsOkCancel, "") == 0;
    int stuck = 0;
    for (size_t i = 0; i < fates.size(); ++i) {
        if (fates[i] == Fate::kUntrashable && erase) {
            fates[i] = app.files.Delete(paths[i]) ? Fate::kGone : Fate::kStuck;
        }
        if (fates[i] == Fate::kStuck) ++stuck;
    }
    // What is left on disk stays listed: dropping it would only hide it until the next start.
    for (int i = static_cast<int>(fates.size()) - 1; i >= 0; --i) {
        if (fates[static_cast<size_t>(i)] != Fate::kGone) continue;
        if (!paths[static_cast<size_t>(i)].empty()) app.profile.FileRemoved(paths[i]);
        libraries.DeleteItem(i);
    }
    libraries.Select(-1);
    if (stuck > 0) {
        ShowMessageBox(app.backend,
                       "有" + tk::IntegerToText(stuck) + "个秘籍库删除失败，仍留在列表中。",
                       kButtonsOk, "");
    }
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
