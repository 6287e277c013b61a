#pragma once
// Operation scripts run through both profile implementations: the same opens, section
// changes, writes and reads, each script in a directory of its own.

#include <cstdint>
#include <string>
#include <vector>

namespace differential {

enum class StepKind { kOpen, kSection, kWrite, kRead };

struct Step {
    StepKind kind;
    // Open: bytes put before the path. Section: the name. Write and read: the key.
    std::string first;
    // Open: file name inside the script's directory, '/'-separated.
    // Write: the value.
    // Read: the default text.
    std::string second;
    // Open only: the path is `first` alone, with no directory (empty or blank paths).
    bool barePath = false;
};

Step Open(std::string fileName);
// A path with leading control bytes or blanks; only reads may follow it, because writes
// pass the path unchanged and Windows would take it for a relative one.
Step OpenWithPrefix(std::string prefix, std::string fileName);
Step OpenBare(std::string path);
Step Section(std::string name);
Step Write(std::string key, std::string value);
Step Read(std::string key, std::string defaultText);

// A file present before the script starts.
struct PresetFile {
    std::string name;
    std::string bytes;
};

struct Script {
    std::string name;  // letters, digits and '_' only: it names the test case
    std::vector<PresetFile> presets;
    std::vector<Step> steps;
    uint64_t seed = 0;  // random scripts only
};

// Hand-written scripts, one per rule or corner.
std::vector<Script> HandWrittenScripts();

// A random script, the same for the same seed.
Script RandomScript(uint64_t seed);
// The same kind of script whose first file exists before it starts, saved as UTF-8 with a
// byte-order mark.
Script RandomUtf8FileScript(uint64_t seed);

// What an implementation returned for one write or read step.
struct Outcome {
    StepKind kind = StepKind::kRead;
    bool written = false;
    bool fileExists = false;
    std::string bytes;  // write: the file after it; read: the text read
};

}  // namespace differential
