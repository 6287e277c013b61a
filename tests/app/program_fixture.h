#pragma once
// A started program on the fake backend in a fresh run directory that a test may fill with
// files first. Files are named and read as the program sees them (GBK names and bytes).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "common/main_window_layout.h"
#include "tests/app/temp_run_directory.h"
#include "toolkit/fake/fake_backend.h"

class ProgramHarness {
public:
    tk::FakeBackend backend;
    TempRunDirectory runDir;
    std::unique_ptr<Application> app;

    void Start(std::unique_ptr<tk::RandomSource> random = nullptr) {
        app = std::make_unique<Application>(backend, runDir, std::move(random));
        app->Start();
    }

    std::string PathOf(const std::string& name) { return runDir.Path().string() + "\\" + name; }
    void Put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(runDir.WriteBytes(PathOf(name), bytes)) << name;
    }
    void MakeDirectory(const std::string& gbkName);
    // The file's bytes, or "<missing>".
    std::string File(const std::string& name) {
        return runDir.ReadBytes(PathOf(name)).value_or("<missing>");
    }
    bool Exists(const std::string& name) { return runDir.Exists(PathOf(name)); }
    // Whether a file of this GBK name exists beside the run directory, where no write of the
    // program may ever land.
    bool ExistsOutside(const std::string& name);
    // Every file name in the run directory, sorted (GBK).
    std::vector<std::string> FileNames();
    // The names in the desktop's trash (the temporary data folder's), sorted (GBK), and the
    // bytes of one of them.
    std::vector<std::string> TrashedNames();
    std::string Trashed(const std::string& name);

    MainWindow& W() { return app->Main(); }
    tk::FakeWindow& Fake() { return *backend.FindWindow("MainWindow"); }
    int Control(const char* name) { return MainWindowLayout().IndexOf(name); }
    std::vector<std::string> LibraryItems();
    // Column `column` of the ten slot rows.
    std::vector<std::string> SlotColumn(int column);
    std::string Settings() { return File("青梧键匣.ini"); }
};

class ProgramTest : public ::testing::Test, public ProgramHarness {};

// "[section]\r\nkey=value\r\n..." from alternating keys and values.
std::string Ini(const std::string& section, const std::vector<std::string>& keysAndValues);
