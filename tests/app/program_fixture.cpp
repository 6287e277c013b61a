#include "tests/app/program_fixture.h"

#include <algorithm>
#include <filesystem>

#include "toolkit/encoding.h"

void ProgramHarness::MakeDirectory(const std::string& gbkName) {
    std::filesystem::create_directory(runDir.Path() / tk::GbkToUtf8(gbkName).value());
}

bool ProgramHarness::ExistsOutside(const std::string& name) {
    return std::filesystem::exists(runDir.Path().parent_path() / tk::GbkToUtf8(name).value());
}

std::vector<std::string> ProgramHarness::FileNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(runDir.Path())) {
        names.push_back(tk::Utf8ToGbk(entry.path().filename().string()).value_or("?"));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ProgramHarness::TrashedNames() {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry :
         std::filesystem::directory_iterator(runDir.DataHome() / "Trash" / "files", missing)) {
        names.push_back(tk::Utf8ToGbk(entry.path().filename().string()).value_or("?"));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ProgramHarness::Trashed(const std::string& name) {
    // The data folder's path is plain ASCII: GBK and UTF-8 spell it alike.
    return runDir.ReadBytes(runDir.DataHome().string() + "/Trash/files/" + name)
        .value_or("<missing>");
}

std::vector<std::string> ProgramHarness::LibraryItems() {
    std::vector<std::string> items;
    for (int i = 0; i < W().列表框秘籍库.Count(); ++i)
        items.push_back(W().列表框秘籍库.ItemText(i));
    return items;
}

std::vector<std::string> ProgramHarness::SlotColumn(int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < 10; ++row) cells.push_back(W().列表框秘籍列表.Cell(row, column));
    return cells;
}

std::string Ini(const std::string& section, const std::vector<std::string>& keysAndValues) {
    std::string text = "[" + section + "]\r\n";
    for (size_t i = 0; i + 1 < keysAndValues.size(); i += 2) {
        text += keysAndValues[i] + "=" + keysAndValues[i + 1] + "\r\n";
    }
    return text;
}
