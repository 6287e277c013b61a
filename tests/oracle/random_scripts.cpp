// Random scripts: a few files, sections and keys, written and read back under case and blank
// variants of their names, with quotes, separators, double-byte text and long values. Names
// and values never start or end with blanks when written, so files the scripts make
// themselves compare exactly. A second kind starts from a file saved as UTF-8 with a
// byte-order mark.

#include <optional>
#include <string>
#include <vector>

#include "tests/oracle/profile_script.h"
#include "toolkit/encoding.h"

namespace differential {

namespace {

// splitmix64: the same sequence on every platform and library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }
    bool Chance(size_t percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

private:
    uint64_t state_;
};

// Two-byte characters, among them ones whose second byte is an ASCII letter, '[', ']' or
// '\' (丄 and 乤 differ only in the case of that byte).
std::vector<std::string> DoubleByteCharacters() {
    const std::string all = "通用选项键秘籍真假金钱生命魔法库名称丄乤乚乕乗隱選設開關鍵錢無體";
    std::vector<std::string> characters;
    for (size_t i = 0; i + 1 < all.size(); i += 2) characters.push_back(all.substr(i, 2));
    return characters;
}

bool IsLeadByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xfe;
}

class Generator {
public:
    explicit Generator(uint64_t seed) : random_(seed), wide_(DoubleByteCharacters()) {}

    Script Make(uint64_t seed, bool utf8Preset) {
        Script script;
        script.name = (utf8Preset ? "random_utf8_" : "random_") + std::to_string(seed);
        script.seed = seed;
        const size_t fileCount = 1 + random_.Below(3);
        for (size_t i = 0; i < fileCount; ++i) {
            File file;
            file.name = "f" + std::to_string(i) + ".ini";
            files_.push_back(file);
        }
        if (utf8Preset || random_.Chance(40)) script.presets.push_back(Preset(files_[0]));
        if (utf8Preset) {
            // The generated text is GBK: it always has a UTF-8 spelling.
            std::string& bytes = script.presets.back().bytes;
            bytes = "\xEF\xBB\xBF" + tk::GbkToUtf8(bytes).value();
        }
        const size_t stepCount = 40 + random_.Below(60);
        while (script.steps.size() < stepCount) AddStep(script.steps);
        return script;
    }

private:
    struct SectionNames {
        std::string name;
        std::vector<std::string> keys;
    };
    struct File {
        std::string name;
        std::vector<SectionNames> sections;
    };

    std::string Name() {
        static const std::vector<std::string> kAscii = {"a",    "B", "key", "Sec", "x_1",
                                                        "Mode", "z", "9",   "-",   "."};
        std::string name;
        const size_t parts = 1 + random_.Below(3);
        for (size_t i = 0; i < parts; ++i) {
            if (i > 0 && random_.Chance(15)) name += ' ';
            name += random_.Chance(50) ? random_.Pick(kAscii) : random_.Pick(wide_);
        }
        return name;
    }

    // The same name as a reader might spell it: other ASCII case, blanks around it, and
    // before a read, control bytes in front.
    std::string Variant(const std::string& name, bool forRead) {
        std::string variant;
        for (size_t i = 0; i < name.size(); ++i) {
            if (IsLeadByte(name[i]) && i + 1 < name.size()) {
                variant += name.substr(i, 2);
                ++i;
                continue;
            }
            char c = name[i];
            if (random_.Chance(40)) {
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
                else if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            }
            variant += c;
        }
        if (forRead && random_.Chance(25)) {
            static const std::vector<std::string> kLeading = {" ", "  ", "\t", "\x01", "\x1f "};
            variant = random_.Pick(kLeading) + variant;
        }
        if (forRead && random_.Chance(20)) variant += random_.Chance(50) ? " " : "  ";
        return variant;
    }

    std::string Text(size_t maxParts) {
        static const std::vector<std::string> kWords = {
            "x", "hello world", "1.5", "=", "a=b", "[s]", "]", ";", "#", "'", "\"", "\\", "-1"};
        std::string text;
        const size_t parts = 1 + random_.Below(maxParts);
        for (size_t i = 0; i < parts; ++i) {
            if (i > 0 && random_.Chance(30)) text += ' ';
            text += random_.Chance(50) ? random_.Pick(kWords) : random_.Pick(wide_);
        }
        return text;
    }

    std::string LongText() {
        const size_t length = 10200 + random_.Below(1800);
        const bool wide = random_.Chance(50);
        std::string text = random_.Chance(50) ? "x" : "";
        while (text.size() < length) {
            text += wide ? random_.Pick(wide_)
                         : std::string(1, static_cast<char>('a' + random_.Below(26)));
        }
        return text;
    }

    std::string Value() {
        const size_t kind = random_.Below(100);
        if (kind < 8) return "";
        if (kind < 11) return LongText();
        if (kind < 22) return "\"" + Text(3) + "\"";
        if (kind < 28) return "'" + Text(3) + "'";
        if (kind < 32) return "\"" + Text(2) + "'";
        if (kind < 36) return "\" " + Text(2) + " \"";
        std::string text = Text(4);
        // Written values carry no blanks at their ends.
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // A file written by hand: sometimes with LF line ends, blank lines and blanks around
    // its lines, which Wine rewrites and we keep.
    PresetFile Preset(File& file) {
        std::vector<std::string> lines;
        if (random_.Chance(50)) lines.push_back("; made by hand");
        const size_t sectionCount = 1 + random_.Below(4);
        for (size_t s = 0; s < sectionCount; ++s) {
            SectionNames section{Name(), {}};
            lines.push_back("[" + section.name + "]");
            const size_t keyCount = random_.Below(5);
            for (size_t k = 0; k < keyCount; ++k) {
                section.keys.push_back(Name());
                lines.push_back(section.keys.back() + "=" + Value());
            }
            file.sections.push_back(section);
        }
        const bool messy = random_.Chance(35);
        const std::string lineEnd = messy && random_.Chance(60) ? "\n" : "\r\n";
        std::string bytes;
        for (const std::string& line : lines) {
            if (messy && random_.Chance(20)) bytes += (random_.Chance(50) ? "" : " \t") + lineEnd;
            const std::string pad = messy && random_.Chance(20) ? "  " : "";
            bytes += pad + line + pad + lineEnd;
        }
        return PresetFile{file.name, bytes};
    }

    void AddStep(std::vector<Step>& steps) {
        const size_t kind = random_.Below(100);
        if (!file_ || kind < 6) {
            file_ = random_.Below(files_.size());
            section_.reset();
            steps.push_back(Open(files_[*file_].name));
            return;
        }
        std::vector<SectionNames>& sections = files_[*file_].sections;
        if (!section_ || kind < 16) {
            if (sections.empty() || random_.Chance(30)) {
                sections.push_back(SectionNames{Name(), {}});
                section_ = sections.size() - 1;
                steps.push_back(Section(sections.back().name));
            } else {
                section_ = random_.Below(sections.size());
                steps.push_back(Section(Variant(sections[*section_].name, false)));
            }
            return;
        }
        std::vector<std::string>& keys = sections[*section_].keys;
        if (kind < 55) {
            if (keys.empty() || random_.Chance(40)) {
                keys.push_back(Name());
                steps.push_back(Write(keys.back(), Value()));
            } else {
                steps.push_back(Write(Variant(random_.Pick(keys), false), Value()));
            }
        } else if (kind < 62) {
            // A read where the file, the section or the key may be missing.
            const size_t where = random_.Below(3);
            if (where == 0) {
                steps.push_back(Open("missing" + std::to_string(random_.Below(3)) + ".ini"));
                file_.reset();
                section_.reset();
            } else if (where == 1) {
                steps.push_back(Section(Name()));
                section_.reset();
            }
            steps.push_back(Read(Name(), Text(2)));
        } else if (!keys.empty()) {
            steps.push_back(Read(Variant(random_.Pick(keys), true), Text(2)));
        }
    }

    Random random_;
    std::vector<std::string> wide_;
    std::vector<File> files_;
    std::optional<size_t> file_;
    std::optional<size_t> section_;
};

}  // namespace

Script RandomScript(uint64_t seed) {
    return Generator(seed).Make(seed, false);
}

Script RandomUtf8FileScript(uint64_t seed) {
    return Generator(seed).Make(seed, true);
}

}  // namespace differential
