// Runs a profile operation script through the real Windows profile API and prints what it
// returns and what it leaves in the file, so another build can compare its own engine.
// Usage: profile_oracle <script file> <result file>

#include <windows.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/oracle/script_format.h"
#include "toolkit/win32/win32_handles.h"

namespace {

// The program's read buffer: 10240 bytes including the terminator.
constexpr DWORD kReadBufferBytes = 10240;

// The file's bytes as the result field, or "-" when it cannot be opened.
std::string FileField(const std::string& path) {
    tk::win32::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return std::string(oracle::kNoFile);
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
        bytes.append(chunk, got);
    }
    return oracle::ToField(bytes);
}

class Runner {
public:
    explicit Runner(std::ostream& out) : out_(out) {}

    // False on a malformed line.
    bool Run(const std::vector<std::string>& fields) {
        if (fields.empty() || fields[0].size() != 1) return false;
        std::vector<std::string> args;
        for (size_t i = 1; i < fields.size(); ++i) {
            auto bytes = oracle::FromField(fields[i]);
            if (!bytes) return false;
            args.push_back(*bytes);
        }
        switch (fields[0][0]) {
            case oracle::kOpen:
                if (args.size() != 1) return false;
                path_ = args[0];
                return true;
            case oracle::kSection:
                if (args.size() != 1) return false;
                section_ = args[0];
                return true;
            case oracle::kWrite:
                if (args.size() != 2) return false;
                Write(args[0], args[1]);
                return true;
            case oracle::kRead:
                if (args.size() != 2) return false;
                Read(args[0], args[1]);
                return true;
            default:
                return false;
        }
    }

private:
    void Write(const std::string& key, const std::string& value) {
        const BOOL ok =
            WritePrivateProfileStringA(section_.c_str(), key.c_str(), value.c_str(), path_.c_str());
        out_ << oracle::kWrite << ' ' << (ok ? 1 : 0) << ' ' << FileField(path_) << '\n';
    }

    // As the program reads: leading control bytes and blanks go first, then one API call
    // into a zeroed 10240-byte buffer whose text is taken up to its terminator.
    void Read(const std::string& key, const std::string& defaultText) {
        const std::string path = oracle::WithoutLeadingControls(path_);
        const std::string section = oracle::WithoutLeadingControls(section_);
        const std::string bareKey = oracle::WithoutLeadingControls(key);
        std::vector<char> buffer(kReadBufferBytes, '\0');
        GetPrivateProfileStringA(section.c_str(), bareKey.c_str(), defaultText.c_str(),
                                 buffer.data(), kReadBufferBytes, path.c_str());
        out_ << oracle::kRead << ' ' << oracle::ToField(std::string(buffer.data())) << '\n';
    }

    std::ostream& out_;
    std::string path_;
    std::string section_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: profile_oracle <script file> <result file>\n";
        return 2;
    }
    std::ifstream script(argv[1], std::ios::binary);
    std::ofstream result(argv[2], std::ios::binary | std::ios::trunc);
    if (!script || !result) {
        std::cerr << "profile_oracle: cannot open the script or the result file\n";
        return 2;
    }
    Runner runner(result);
    std::string line;
    size_t lineNumber = 0;
    while (std::getline(script, line)) {
        ++lineNumber;
        if (line.empty() || line == "\r") continue;
        if (!runner.Run(oracle::SplitLine(line))) {
            std::cerr << "profile_oracle: malformed line " << lineNumber << '\n';
            return 2;
        }
    }
    result << oracle::kEnd << '\n';
    result.flush();
    return result ? 0 : 1;
}
