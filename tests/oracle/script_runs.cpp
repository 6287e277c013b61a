#include "tests/oracle/script_runs.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "profile/profile_file.h"
#include "tests/oracle/script_format.h"
#include "toolkit/files.h"

namespace differential {

namespace {

constexpr int kOracleAttempts = 3;

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';  // never a trail byte of GBK text
    }
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Tail(const std::string& text, size_t bytes) {
    return text.size() <= bytes ? text : text.substr(text.size() - bytes);
}

std::string OracleScript(const std::vector<Script>& scripts,
                         const std::vector<std::string>& scriptDirs) {
    std::string lines;
    for (size_t i = 0; i < scripts.size(); ++i) {
        for (const Step& step : scripts[i].steps) {
            switch (step.kind) {
                case StepKind::kOpen:
                    lines += std::string(1, oracle::kOpen) + ' ' +
                             oracle::ToField(BoundPath(step, scriptDirs[i], true));
                    break;
                case StepKind::kSection:
                    lines += std::string(1, oracle::kSection) + ' ' + oracle::ToField(step.first);
                    break;
                case StepKind::kWrite:
                case StepKind::kRead:
                    lines += std::string(1, step.kind == StepKind::kWrite ? oracle::kWrite
                                                                          : oracle::kRead) +
                             ' ' + oracle::ToField(step.first) + ' ' + oracle::ToField(step.second);
                    break;
            }
            lines += '\n';
        }
    }
    return lines;
}

// Parses the oracle's result lines into outcomes; false with `error` on anything unexpected.
bool ParseResults(const std::string& text, std::vector<Outcome>& outcomes, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = oracle::SplitLine(line);
        if (fields.size() == 1 && fields[0] == std::string(1, oracle::kEnd)) return true;
        Outcome outcome;
        if (fields.size() == 2 && fields[0] == std::string(1, oracle::kRead)) {
            auto bytes = oracle::FromField(fields[1]);
            if (!bytes) break;
            outcome.kind = StepKind::kRead;
            outcome.bytes = *bytes;
        } else if (fields.size() == 3 && fields[0] == std::string(1, oracle::kWrite) &&
                   (fields[1] == "0" || fields[1] == "1")) {
            outcome.kind = StepKind::kWrite;
            outcome.written = fields[1] == "1";
            outcome.fileExists = fields[2] != oracle::kNoFile;
            if (outcome.fileExists) {
                auto bytes = oracle::FromField(fields[2]);
                if (!bytes) break;
                outcome.bytes = *bytes;
            }
        } else {
            break;
        }
        outcomes.push_back(std::move(outcome));
    }
    error = "the oracle's results are malformed or end early after " +
            std::to_string(outcomes.size()) + " outcomes";
    return false;
}

}  // namespace

std::string BoundPath(const Step& open, const std::string& scriptDir, bool windows) {
    if (open.barePath) return open.first;
    const std::string path = scriptDir + "/" + open.second;
    return open.first + (windows ? WindowsPath(path) : path);
}

bool PrepareDirectory(const Script& script, const std::string& scriptDir, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(scriptDir, failure);
    if (failure) {
        error = "cannot create " + scriptDir + ": " + failure.message();
        return false;
    }
    for (const PresetFile& preset : script.presets) {
        std::ofstream out(scriptDir + "/" + preset.name, std::ios::binary | std::ios::trunc);
        out << preset.bytes;
        if (!out.flush()) {
            error = "cannot write the preset " + preset.name + " in " + scriptDir;
            return false;
        }
    }
    return true;
}

std::vector<Outcome> RunOurEngine(const Script& script, const std::string& scriptDir) {
    tk::FileSystem& files = tk::NativeFileSystem();
    ProfileFile profile(files);
    std::string path;
    std::vector<Outcome> outcomes;
    for (const Step& step : script.steps) {
        switch (step.kind) {
            case StepKind::kOpen:
                path = BoundPath(step, scriptDir, false);
                profile.Open(path);
                break;
            case StepKind::kSection:
                profile.SetSection(step.first);
                break;
            case StepKind::kWrite: {
                Outcome outcome;
                outcome.kind = StepKind::kWrite;
                outcome.written = static_cast<bool>(profile.WriteText(step.first, step.second));
                const auto bytes = files.ReadBytes(path);
                outcome.fileExists = bytes.has_value();
                outcome.bytes = bytes.value_or("");
                outcomes.push_back(std::move(outcome));
                break;
            }
            case StepKind::kRead: {
                Outcome outcome;
                outcome.kind = StepKind::kRead;
                outcome.bytes = profile.ReadText(step.first, step.second);
                outcomes.push_back(std::move(outcome));
                break;
            }
        }
    }
    return outcomes;
}

OracleRun RunOracleUnderWine(const std::vector<Script>& scripts,
                             const std::vector<std::string>& scriptDirs, const std::string& workDir,
                             const std::string& oracleExe, const std::string& wineEnvScript) {
    OracleRun run;
    if (oracleExe.empty() || !std::filesystem::is_regular_file(oracleExe)) {
        run.error = "the Windows oracle is missing: '" + oracleExe +
                    "' (build it with the windows preset: target profile_oracle)";
        return run;
    }
    if (!std::filesystem::is_regular_file(wineEnvScript)) {
        run.error = "the Wine environment script is missing: '" + wineEnvScript + "'";
        return run;
    }
    const std::string scriptPath = workDir + "/oracle-script.txt";
    const std::string resultPath = workDir + "/oracle-results.txt";
    const std::string logPath = workDir + "/oracle-wine.log";
    {
        std::ofstream out(scriptPath, std::ios::binary | std::ios::trunc);
        out << OracleScript(scripts, scriptDirs);
        if (!out.flush()) {
            run.error = "cannot write " + scriptPath;
            return run;
        }
    }
    const std::string command =
        "bash -c 'source \"$1\" && qw_wine_prepare && cd \"$2\" && qw_wine \"$3\" \"$4\" \"$5\"'"
        " profile-oracle " +
        ShellQuoted(wineEnvScript) + ' ' + ShellQuoted(workDir) + ' ' + ShellQuoted(oracleExe) +
        ' ' + ShellQuoted(WindowsPath(scriptPath)) + ' ' + ShellQuoted(WindowsPath(resultPath)) +
        " >" + ShellQuoted(logPath) + " 2>&1 </dev/null";
    // Another test ending the shared wineserver (wineserver -k) cuts a run short; the oracle
    // is deterministic, so a run on fresh directories settles it.
    std::vector<Outcome> all;
    for (int attempt = 1; attempt <= kOracleAttempts; ++attempt) {
        std::error_code ignored;
        std::filesystem::remove(resultPath, ignored);
        for (size_t i = 0; i < scripts.size(); ++i) {
            std::filesystem::remove_all(scriptDirs[i], ignored);
            if (!PrepareDirectory(scripts[i], scriptDirs[i], run.error)) return run;
        }
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            run.error = "the oracle under Wine failed (status " + std::to_string(status) + ")";
        } else {
            all.clear();
            if (ParseResults(ReadWholeFile(resultPath), all, run.error)) {
                run.error.clear();
                break;
            }
        }
        run.error += "; attempt " + std::to_string(attempt) + ", Wine's output ends with:\n" +
                     Tail(ReadWholeFile(logPath), 2000);
    }
    if (!run.error.empty()) return run;
    size_t next = 0;
    for (const Script& script : scripts) {
        std::vector<Outcome>& mine = run.outcomes.emplace_back();
        for (const Step& step : script.steps) {
            if (step.kind != StepKind::kWrite && step.kind != StepKind::kRead) continue;
            if (next >= all.size() || all[next].kind != step.kind) {
                run.error = "the oracle's results do not match the scripts' steps";
                run.outcomes.clear();
                return run;
            }
            mine.push_back(std::move(all[next++]));
        }
    }
    if (next != all.size()) {
        run.error = "the oracle returned more results than the scripts have steps";
        run.outcomes.clear();
    }
    return run;
}

}  // namespace differential
