// How long one keystroke in the code box takes until it is stored: the handler puts the text
// into the slot list and replaces the library file crash-safely. 200 capital letters are typed
// into slot 0 of a library whose ten slots are filled; prints the mean and the worst.
// Built by both presets: run build/linux/bench/keystroke_bench, and the Windows one under
// Wine (bench/keystroke.sh runs both).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "common/main_window_layout.h"
#include "toolkit/fake/fake_backend.h"
#include "toolkit/relocated_files.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeystrokes = 200;

// The real file system with the run directory in a fresh temporary folder.
class BenchRunDirectory final : public tk::RelocatedFileSystem {
public:
    BenchRunDirectory() {
        std::random_device seed;
        dir_ = std::filesystem::temp_directory_path() /
               ("qw-bench-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
        Relocate(dir_.string());
    }
    ~BenchRunDirectory() override {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::filesystem::path dir_;
};

std::string FilledLibrary() {
    std::string text = "[列表]\r\n";
    for (int slot = 0; slot < 10; ++slot) {
        std::string digit = std::to_string(slot);
        text += "键" + digit + "秘籍=CHEATCODENUMBER" + digit + "\r\n";
        text += "键" + digit + "作用=一个相当长的作用说明文字，第" + digit + "个\r\n";
    }
    return text;
}

}  // namespace

int main() {
    BenchRunDirectory dir;
    const std::string runDir = dir.RunDirectory();
    dir.WriteBytes(runDir + "\\bench.秘籍", FilledLibrary());
    dir.WriteBytes(runDir + "\\青梧键匣.ini", "[通用选项]\r\n上次秘籍=bench\r\n");

    tk::FakeBackend backend;
    Application app(backend, dir);
    app.Start();
    tk::FakeWindow& window = *backend.FindWindow("MainWindow");
    const tk::WindowLayout& layout = MainWindowLayout();
    window.ClickRow(layout.IndexOf("列表框秘籍列表"), 0);
    const int codeBox = layout.IndexOf("编辑框秘籍");

    std::vector<double> micros;
    for (int i = 0; i < kKeystrokes; ++i) {
        auto start = Clock::now();
        window.TypeChar(codeBox, 'A' + i % 26);
        std::chrono::duration<double, std::micro> spent = Clock::now() - start;
        micros.push_back(spent.count());
    }
    const std::string stored = dir.ReadBytes(runDir + "\\bench.秘籍").value_or("");
    const bool complete = stored.find(app.Main().编辑框秘籍.Text() + "\r\n") != std::string::npos;

    double mean = 0;
    for (double m : micros) mean += m;
    mean /= static_cast<double>(micros.size());
    std::sort(micros.begin(), micros.end());
    std::printf("keystroke to stored, %d keystrokes into a library of ten filled slots\n",
                kKeystrokes);
    std::printf("  mean %.3f ms, median %.3f ms, worst %.3f ms%s\n", mean / 1000,
                micros[micros.size() / 2] / 1000, micros.back() / 1000,
                complete ? "" : "  (LAST KEYSTROKE NOT STORED)");
    return complete ? 0 : 1;
}
