#include "library/library_files.h"

#include <array>

#include "common/app_context.h"
#include "toolkit/text.h"

namespace {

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
    return app.runDirectory + "\\" + name + kLibraryExtension;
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

bool IsNewLibraryName(const std::string& name) {
    if (!IsUsableLibraryName(name)) return false;
    // Characters Windows refuses in a file name: a library named so on Linux could not be
    // carried over. Found as characters, since a GBK trail byte may be 0x7C.
    for (const char* reserved : {"<", ">", "\"", "|", "?", "*"}) {
        if (tk::FindFirst(name, reserved) != -1) return false;
    }
    return true;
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
