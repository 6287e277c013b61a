// The decoder against sox as the reference: the committed clips and random images decode to
// exactly the samples that `sox FILE -t s16 -` writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "resources/embedded.h"
#include "tests/sound/wav_images.h"
#include "toolkit/wav_decoder.h"

namespace {

using namespace wav_images;
using Samples = std::vector<std::int16_t>;
namespace fs = std::filesystem;

// What sox decodes from a file, as signed 16-bit samples; nothing when sox fails.
std::optional<Samples> SoxDecode(const fs::path& file) {
    const std::string command =
        std::string(QW_SOX) + " -V1 '" + file.string() + "' -t s16 - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    Samples samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

// Index of the first sample where the two differ, for a readable failure.
std::string FirstDifference(const Samples& ours, const Samples& sox) {
    std::size_t i = 0;
    while (i < ours.size() && i < sox.size() && ours[i] == sox[i]) ++i;
    if (i == ours.size() && i == sox.size()) return "none";
    return "sample " + std::to_string(i) + " of " + std::to_string(ours.size()) + "/" +
           std::to_string(sox.size()) + ": ours " +
           (i < ours.size() ? std::to_string(ours[i]) : "-") + ", sox " +
           (i < sox.size() ? std::to_string(sox[i]) : "-");
}

class SoxReference : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access(QW_SOX, X_OK), 0)
            << "sox (" << QW_SOX << ") is needed: run scripts/install-deps.sh";
        char pattern[] = "/tmp/qw-sox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Decodes `image` with ours and with sox (from a file) and compares everything.
    void ExpectSameAsSox(const std::string& image, const std::string& name) {
        SCOPED_TRACE(name);
        const fs::path file = dir_ / (name + ".wav");
        std::ofstream(file, std::ios::binary) << image;
        const std::optional<Samples> sox = SoxDecode(file);
        ASSERT_TRUE(sox) << "sox could not decode " << file;
        std::string error;
        const auto ours = tk::DecodeWav(image, &error);
        ASSERT_TRUE(ours) << error;
        EXPECT_TRUE(ours->samples == *sox) << FirstDifference(ours->samples, *sox);
    }

    fs::path dir_;
};

TEST_F(SoxReference, CommittedClipsDecodeExactlyAsSox) {
    const struct {
        const char* file;
        const std::string& (*clip)();
        int channels;
        int rate;
        std::size_t frames;
    } cases[] = {
        {"busy-sound.wav", res::BusySound, 1, 6000, 792},
        {"letter-sound.wav", res::LetterSound, 1, 22050, 3808},
        {"done-sound.wav", res::DoneSound, 2, 44100, 102650},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<Samples> sox = SoxDecode(fs::path(QW_RESOURCES_DIR) / c.file);
        ASSERT_TRUE(sox);
        std::string error;
        const auto ours = tk::DecodeWav(c.clip(), &error);
        ASSERT_TRUE(ours) << error;
        EXPECT_EQ(ours->channels, c.channels);
        EXPECT_EQ(ours->sampleRate, c.rate);
        EXPECT_EQ(ours->Frames(), c.frames);
        EXPECT_TRUE(ours->samples == *sox) << FirstDifference(ours->samples, *sox);
    }
}

// Random MS ADPCM: block sizes, short last blocks, predictor choices, header steps of any
// sign, custom coefficient tables, and nibble streams that either stay tame or drive the
// step into 32-bit overflow (where the reference wraps around).
TEST_F(SoxReference, RandomMsAdpcmImagesDecodeAsSox) {
    std::mt19937 random(20240611);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 40; ++round) {
        AdpcmFormat format;
        format.channels = uniform(1, 2);
        const unsigned header = 7 * format.channels;
        format.blockAlign = header + uniform(1, 120);
        format.samplesPerBlock = (format.blockAlign - header) * 2 / format.channels + 2;
        format.rate = 8000;
        if (round % 3 == 2) {
            format.coefficients.resize(uniform(7, 10));
            for (auto& pair : format.coefficients)
                pair = {uniform(-32768, 32767), uniform(-32768, 32767)};
        }
        const bool tame = round % 2 == 0;
        std::string data;
        const int fullBlocks = uniform(1, 4);
        const unsigned lastBytes = uniform(0, format.blockAlign - 1);
        for (int b = 0; b <= fullBlocks; ++b) {
            const unsigned bytes = b < fullBlocks ? format.blockAlign : lastBytes;
            std::string block;
            for (unsigned ch = 0; ch < format.channels; ++ch) {
                block +=
                    static_cast<char>(uniform(0, static_cast<int>(format.coefficients.size()) - 1));
            }
            for (unsigned field = 0; field < 3 * format.channels; ++field) {
                block += Le16(tame ? uniform(0, 2000) : uniform(0, 65535));
            }
            while (block.size() < bytes) {
                // Tame nibbles stay within +-2, which keeps the step small.
                const int high = tame ? (uniform(0, 4) + 14) % 16 : uniform(0, 15);
                const int low = tame ? (uniform(0, 4) + 14) % 16 : uniform(0, 15);
                block += static_cast<char>(high << 4 | low);
            }
            data += block.substr(0, bytes);
        }
        ExpectSameAsSox(Riff({Chunk("fmt ", AdpcmFmt(format)), Chunk("data", data)}),
                        "adpcm-" + std::to_string(round));
    }
}

TEST_F(SoxReference, RandomPcmImagesDecodeAsSox) {
    std::mt19937 random(7);
    for (unsigned channels : {1u, 2u}) {
        for (unsigned bits : {8u, 16u}) {
            std::string data;
            const int bytes = std::uniform_int_distribution<int>(100, 400)(random);
            for (int i = 0; i < bytes; ++i) data += static_cast<char>(random() & 0xFF);
            ExpectSameAsSox(
                Riff({Chunk("fmt ", PcmFmt(channels, 22050, bits)), Chunk("data", data)}),
                "pcm-" + std::to_string(channels) + "-" + std::to_string(bits));
        }
    }
}

}  // namespace
