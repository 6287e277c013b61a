#include "library/library_files.h"

#include <array>

#include "app/app_context.h"
#include "library/slot_editing.h"
#include "profile/settings.h"
#include "toolkit/text.h"

namespace {

constexpr char kExtension[] = ".秘籍";
constexpr char kDefaultLibrary[] = "秘籍库1";

bool IsDeviceName(const std::string& name) {
    // Windows opens a device for these whatever extension follows, and ignores trailing
    // blanks before the extension.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    static const std::array<const char*, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kPlain) {
        if (base == device) return true;
    }
    bool numbered = base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0);
    return numbered && base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::string LibraryPath(const AppContext& app, const std::string& name) {
    return app.runDirectory + "\\" + name + kExtension;
}

std::string LibraryNameFromFileName(const std::string& fileName) {
    std::string part = fileName;
    int lastSeparator = tk::FindLast(part, "\\");
    if (lastSeparator != -1) part = part.substr(static_cast<size_t>(lastSeparator));
    int firstDot = tk::FindFirst(part, ".");
    if (firstDot != -1) part = part.substr(0, static_cast<size_t>(firstDot - 1));
    return part;
}

bool IsUsableLibraryName(const std::string& name) {
    // The empty name gives the hidden file ".秘籍", which the next start would list as an
    // item without text.
    if (name.empty()) return false;
    // Separators count only where they stand as characters: the trail byte of a GBK
    // character may be 0x5C.
    for (const char* forbidden : {"\\", "/", ":"}) {
        if (tk::FindFirst(name, forbidden) != -1) return false;
    }
    for (unsigned char c : name) {
        if (c < 32 || c == 127) return false;
    }
    if (name.back() == '.' || name.back() == ' ') return false;
    return !IsDeviceName(name);
}

std::optional<std::string> UsableLibraryPath(const AppContext& app, const std::string& name) {
    if (!IsUsableLibraryName(name)) return std::nullopt;
    return LibraryPath(app, name);
}

std::string CodeKey(int slot) {
    return "键" + tk::IntegerToText(slot) + "秘籍";
}

std::string EffectKey(int slot) {
    return "键" + tk::IntegerToText(slot) + "作用";
}

void ScanLibraries(AppContext& app, const std::string& lastName) {
    tk::ListBox libraries = app.window.列表框秘籍库;
    tk::FileFinder finder(app.files);
    std::string pattern = app.runDirectory + "\\*" + kExtension;
    for (std::string file = finder.Next(pattern); !file.empty(); file = finder.Next("")) {
        std::string name = LibraryNameFromFileName(file);
        if (!IsUsableLibraryName(name)) continue;  // never written to, so never listed
        int index = libraries.AddItem(name);
        if (file == lastName + kExtension) libraries.Select(index);
    }
    if (libraries.Count() == 0) {
        // A stored name that cannot be a file name gives way to the default library.
        std::string name = IsUsableLibraryName(lastName) ? lastName : kDefaultLibrary;
        libraries.AddItem(name);
        app.files.WriteBytes(LibraryPath(app, name), "");  // a failure leaves it listed
    }
    OnLibrarySelected(app);
}

void OnLibrarySelected(AppContext& app) {
    MainWindow& w = app.window;
    int selected = w.列表框秘籍库.Selected();
    w.列表框秘籍列表.SetDisabled(selected == -1);
    if (selected == -1) return;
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
