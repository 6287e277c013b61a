// Figures for the profile engine: how long a read and a crash-safe write take on files of
// the sizes the program meets (a settings file, a library) and on much larger ones.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "profile/ini_document.h"
#include "profile/profile_file.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string MakeIni(int sections, int keysPerSection) {
    std::string text;
    for (int s = 0; s < sections; ++s) {
        text += "[section" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < keysPerSection; ++k) {
            text += "key" + std::to_string(k) + "=value number " + std::to_string(k) + "\r\n";
        }
    }
    return text;
}

template <typename F>
double MicrosPerCall(int calls, F&& f) {
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i) f(i);
    std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / calls;
}

}  // namespace

int main() {
    std::printf("%-28s %10s %14s %14s %16s\n", "file", "bytes", "parse read us", "compose us",
                "write on disk us");
    auto dir = std::filesystem::temp_directory_path() / "qw-profile-bench";
    std::filesystem::create_directories(dir);
    struct Size {
        const char* name;
        int sections, keys;
    };
    for (Size size : {Size{"settings (1 x 10)", 1, 10}, Size{"library (1 x 20)", 1, 20},
                      Size{"large (100 x 100)", 100, 100}, Size{"huge (1000 x 100)", 1000, 100}}) {
        std::string ini = MakeIni(size.sections, size.keys);
        std::string lastSection = "section" + std::to_string(size.sections - 1);
        int calls = size.sections >= 1000 ? 20 : 2000;
        double read = MicrosPerCall(calls, [&](int) { ini::FindValue(ini, lastSection, "key5"); });
        double compose = MicrosPerCall(
            calls, [&](int i) { ini::WithValue(ini, lastSection, "key5", std::to_string(i)); });

        std::string path = (dir / "bench.ini").string();
        ProfileFile profile(tk::NativeFileSystem());
        tk::NativeFileSystem().WriteBytes(path, ini);
        profile.Open(path);
        profile.SetSection(lastSection);
        int writes = size.sections >= 1000 ? 10 : 200;
        double write = MicrosPerCall(writes, [&](int i) { profile.WriteNumber("key5", i); });
        std::printf("%-28s %10zu %14.1f %14.1f %16.1f\n", size.name, ini.size(), read, compose,
                    write);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
