#include "library/library_loading.h"

#include "common/app_context.h"
#include "library/library_files.h"
#include "library/slot_editing.h"
#include "settings/settings.h"

namespace {

constexpr char kDefaultLibrary[] = "秘籍库1";

}  // namespace

void ScanLibraries(AppContext& app, const std::string& lastName) {
    tk::ListBox libraries = app.window.列表框秘籍库;
    tk::FileFinder finder(app.files);
    std::string pattern = app.runDirectory + "\\*" + kLibraryExtension;
    for (std::string file = finder.Next(pattern); !file.empty(); file = finder.Next("")) {
        std::string name = LibraryNameFromFileName(file);
        if (!IsUsableLibraryName(name)) continue;  // never written to, so never listed
        int index = libraries.AddItem(name);
        if (file == lastName + kLibraryExtension) libraries.Select(index);
    }
    if (libraries.Count() == 0) {
        // A stored name that cannot be a file name gives way to the default library.
        std::string name = IsUsableLibraryName(lastName) ? lastName : kDefaultLibrary;
        libraries.AddItem(name);
        // A failure leaves it listed; its first write tries again.
        const std::string path = LibraryPath(app, name);
        app.notices.Record(path, app.files.WriteBytes(path, ""));
    }
    OnLibrarySelected(app);
}

void OnLibrarySelected(AppContext& app) {
    MainWindow& w = app.window;
    int selected = w.列表框秘籍库.Selected();
    w.列表框秘籍列表.SetDisabled(selected == -1);
    if (selected == -1) {
        w.编辑框库名称.SetText("");  // names no library any more
        return;
    }
    std::string name = w.列表框秘籍库.ItemText(selected);
    app.profile.Open(LibraryPath(app, name));
    app.profile.SetSection(kLibrarySection);
    for (int slot = 0; slot < 10; ++slot) {
        w.列表框秘籍列表.SetCell(slot, 1, app.profile.ReadText(CodeKey(slot), ""));
        w.列表框秘籍列表.SetCell(slot, 2, app.profile.ReadText(EffectKey(slot), ""));
    }
    SaveLastLibrary(app);
    w.编辑框库名称.SetText(name);
    OnSlotRowChanged(app);
}
