// Runs every script through our profile engine and through the Windows profile API under
// Wine, and compares each read and the file after each write. The only tolerated
// differences are those in wine_differences.h.
// Usage: profile_differential_test [gtest flags] <profile_oracle.exe> <wine-env.sh>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/oracle/profile_script.h"
#include "tests/oracle/script_runs.h"
#include "tests/oracle/wine_differences.h"

namespace differential {
namespace {

constexpr uint64_t kFirstSeed = 1;
constexpr uint64_t kRandomScriptCount = 50;
constexpr uint64_t kRandomUtf8FileScriptCount = 20;

std::string gOracleExe;
std::string gWineEnvScript;

const std::vector<Script>& AllScripts() {
    static const std::vector<Script> scripts = [] {
        std::vector<Script> all = HandWrittenScripts();
        for (uint64_t seed = kFirstSeed; seed < kFirstSeed + kRandomScriptCount; ++seed) {
            all.push_back(RandomScript(seed));
        }
        for (uint64_t seed = kFirstSeed; seed < kFirstSeed + kRandomUtf8FileScriptCount; ++seed) {
            all.push_back(RandomUtf8FileScript(seed));
        }
        return all;
    }();
    return scripts;
}

// One temporary tree for the whole run: ours/<n> and wine/<n> per script.
class Workspace {
public:
    Workspace() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qw-profile-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            oracle_.error = "cannot create a temporary directory";
            return;
        }
        root_ = pattern;
        const std::vector<Script>& scripts = AllScripts();
        std::vector<std::string> wineDirs;
        for (size_t i = 0; i < scripts.size(); ++i) {
            wineDirs.push_back(WineDir(i));
            if (!PrepareDirectory(scripts[i], OurDir(i), oracle_.error)) return;
        }
        oracle_ = RunOracleUnderWine(scripts, wineDirs, root_, gOracleExe, gWineEnvScript);
    }
    ~Workspace() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }

    std::string OurDir(size_t script) const { return root_ + "/ours/" + std::to_string(script); }
    std::string WineDir(size_t script) const { return root_ + "/wine/" + std::to_string(script); }
    const OracleRun& Oracle() const { return oracle_; }

private:
    std::string root_;
    OracleRun oracle_;
};

// Built on first use so that every script is in the one Wine run; removed at exit.
std::unique_ptr<Workspace> gWorkspace;

const Workspace& SharedWorkspace() {
    if (!gWorkspace) gWorkspace = std::make_unique<Workspace>();
    return *gWorkspace;
}

std::string Shown(const std::string& bytes, size_t limit = 120) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string shown = "\"";
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\' || c == '"') {
            shown += '\\';
            shown += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            shown += "\\x";
            shown += kDigits[c >> 4];
            shown += kDigits[c & 0x0f];
        }
    }
    shown += "\"";
    if (bytes.size() > limit) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
    return shown;
}

// Where two byte strings part, with some context from each.
std::string Contrast(const std::string& ours, const std::string& wine) {
    const auto split = std::mismatch(ours.begin(), ours.end(), wine.begin(), wine.end());
    const size_t at = static_cast<size_t>(split.first - ours.begin());
    const size_t from = at > 40 ? at - 40 : 0;
    return "\n  ours (" + std::to_string(ours.size()) +
           " bytes): " + Shown(ours.substr(std::min(from, ours.size())), 160) + "\n  wine (" +
           std::to_string(wine.size()) +
           " bytes): " + Shown(wine.substr(std::min(from, wine.size())), 160) +
           "\n  first difference at byte " + std::to_string(at) +
           (from > 0 ? " (both shown from byte " + std::to_string(from) + ")" : "");
}

std::string Listing(const Script& script, size_t lastStep) {
    std::string text;
    for (size_t i = 0; i <= lastStep && i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        text += "\n  " + std::to_string(i) + ": ";
        switch (step.kind) {
            case StepKind::kOpen:
                text += step.barePath ? "open bare " + Shown(step.first)
                                      : "open " + Shown(step.first) + " + " + Shown(step.second);
                break;
            case StepKind::kSection:
                text += "section " + Shown(step.first);
                break;
            case StepKind::kWrite:
                text += "write " + Shown(step.first) + " = " + Shown(step.second, 60);
                break;
            case StepKind::kRead:
                text += "read " + Shown(step.first) + " default " + Shown(step.second, 60);
                break;
        }
    }
    return text;
}

std::set<std::string> FilesUnder(const std::string& dir) {
    std::set<std::string> names;
    std::error_code failure;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        names.insert(std::filesystem::relative(it->path(), dir).string());
    }
    return names;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += " " + Shown(name);
    return text;
}

class ProfileDifferential : public ::testing::TestWithParam<size_t> {};

TEST_P(ProfileDifferential, AgreesWithWindowsProfileApi) {
    const Script& script = AllScripts()[GetParam()];
    const Workspace& workspace = SharedWorkspace();
    ASSERT_EQ(workspace.Oracle().error, "");
    const std::vector<Outcome>& wine = workspace.Oracle().outcomes.at(GetParam());
    const std::string dir = workspace.OurDir(GetParam());
    const std::vector<Outcome> ours = RunOurEngine(script, dir);
    ASSERT_EQ(ours.size(), wine.size());

    const std::string origin =
        script.seed != 0 ? " (random script, seed " + std::to_string(script.seed) + ")" : "";
    const bool rewritten = ComparesRewrittenFiles(script);
    ReadNames names;
    size_t next = 0;
    for (size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        if (step.kind == StepKind::kOpen) names.path = BoundPath(step, dir, false);
        if (step.kind == StepKind::kSection) names.section = step.first;
        if (step.kind == StepKind::kOpen || step.kind == StepKind::kSection) continue;
        const Outcome& mine = ours[next];
        const Outcome& theirs = wine[next];
        ++next;
        if (step.kind == StepKind::kRead) {
            names.key = step.first;
            names.defaultText = step.second;
            const std::string problem = ReadDisagreement(names, mine.bytes, theirs.bytes);
            ASSERT_EQ(problem, "") << "step " << i << origin << Contrast(mine.bytes, theirs.bytes)
                                   << "\nscript:" << Listing(script, i);
            continue;
        }
        ASSERT_EQ(mine.written, theirs.written)
            << "write result, step " << i << origin << "\nscript:" << Listing(script, i);
        ASSERT_EQ(mine.fileExists, theirs.fileExists)
            << "file presence after step " << i << origin << "\nscript:" << Listing(script, i);
        const std::string oursFile =
            WithBytesThatAreNotUtf8Merged(rewritten ? AsWineRewritesIt(mine.bytes) : mine.bytes);
        const std::string wineFile = WithBytesThatAreNotUtf8Merged(
            rewritten ? AsWineRewritesIt(theirs.bytes) : theirs.bytes);
        ASSERT_TRUE(oursFile == wineFile)
            << "file after step " << i << origin << (rewritten ? ", as Wine rewrites it" : "")
            << Contrast(oursFile, wineFile) << "\nscript:" << Listing(script, i);
    }
    const std::set<std::string> ourFiles = FilesUnder(dir);
    const std::set<std::string> wineFiles = FilesUnder(workspace.WineDir(GetParam()));
    EXPECT_EQ(ourFiles, wineFiles) << "files left" << origin << "\n  ours:" << Joined(ourFiles)
                                   << "\n  wine:" << Joined(wineFiles);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProfileDifferential,
                         ::testing::Range(size_t{0}, AllScripts().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return AllScripts()[info.param].name;
                         });

}  // namespace
}  // namespace differential

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) differential::gOracleExe = argv[1];
    if (argc > 2) differential::gWineEnvScript = argv[2];
    return RUN_ALL_TESTS();
}
