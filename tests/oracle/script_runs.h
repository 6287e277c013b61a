#pragma once
// Running scripts: through our engine in one directory per script, and all at once through
// the Windows oracle under Wine in a parallel set of directories.

#include <string>
#include <vector>

#include "tests/oracle/profile_script.h"

namespace differential {

// The path a script step binds. `windows` gives a Z: path with backslashes for Wine.
std::string BoundPath(const Step& open, const std::string& scriptDir, bool windows);

// Creates `scriptDir` with the script's preset files.
bool PrepareDirectory(const Script& script, const std::string& scriptDir, std::string& error);

// One outcome per write or read step, in order.
std::vector<Outcome> RunOurEngine(const Script& script, const std::string& scriptDir);

struct OracleRun {
    std::string error;                           // empty on success
    std::vector<std::vector<Outcome>> outcomes;  // per script
};

// Runs every script in one Wine process: script i works in scriptDirs[i], which this
// creates afresh with the script's presets.
OracleRun RunOracleUnderWine(const std::vector<Script>& scripts,
                             const std::vector<std::string>& scriptDirs, const std::string& workDir,
                             const std::string& oracleExe, const std::string& wineEnvScript);

}  // namespace differential
