// The WAV decoder on hand-made images: PCM sample conversion, the chunk walk, Microsoft
// ADPCM blocks, and rejection of damaged images.
#include "toolkit/wav_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sound/wav_images.h"

namespace {

using namespace wav_images;
using Samples = std::vector<std::int16_t>;

struct PcmCase {
    const char* name;
    unsigned channels;
    unsigned bits;
    std::string data;
    Samples expected;
};

TEST(DecodeWav, PcmSamplesBecomeSigned16Bit) {
    const PcmCase cases[] = {
        {"16-bit mono, odd last byte dropped",
         1,
         16,
         std::string("\x01\x00\xFF\xFF\x00\x80\xFF\x7F\x34", 9),
         {1, -1, -32768, 32767}},
        {"8-bit mono is unsigned around 128",
         1,
         8,
         std::string("\x00\x80\xFF\x01", 4),
         {-32768, 0, 32512, -32512}},
        {"16-bit stereo, partial frame dropped",
         2,
         16,
         std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00", 10),
         {1, 2, 3, 4}},
        {"8-bit stereo", 2, 8, std::string("\x81\x7F\x80\x80", 4), {256, -256, 0, 0}},
        {"empty data", 1, 16, "", {}},
    };
    for (const PcmCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto wav = tk::DecodeWav(
            Riff({Chunk("fmt ", PcmFmt(c.channels, 11025, c.bits)), Chunk("data", c.data)}),
            &error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(wav->channels, static_cast<int>(c.channels));
        EXPECT_EQ(wav->sampleRate, 11025);
        EXPECT_EQ(wav->samples, c.expected);
    }
}

// Where the chunks sit and what surrounds them must not matter.
TEST(DecodeWav, FindsTheChunksAmongOthers) {
    const std::string fmt = Chunk("fmt ", PcmFmt(1, 8000, 16));
    const std::string data = Chunk("data", Le16(1) + Le16(0xFFFF));
    const std::string withCbSize = Chunk("fmt ", PcmFmt(1, 8000, 16) + Le16(0));
    // The last chunk is odd-sized and its pad byte is left out.
    std::string unpaddedLast = Riff({fmt, data}) + "LIST" + Le32(3) + "abc";
    unpaddedLast.replace(4, 4, Le32(static_cast<std::uint32_t>(unpaddedLast.size() - 8)));
    const struct {
        const char* name;
        std::string image;
    } cases[] = {
        {"plain", Riff({fmt, data})},
        {"unknown chunks around", Riff({Chunk("LIST", "INFOxxxx"), fmt, Chunk("JUNK", ""), data,
                                        Chunk("FLLR", std::string(40, '\0'))})},
        {"odd chunk and its pad byte", Riff({fmt, Chunk("odd ", "abc"), data})},
        {"16-byte fmt as the very last bytes", Riff({data, fmt})},
        {"18-byte fmt with cbSize", Riff({withCbSize, data})},
        {"first fmt and data win",
         Riff({fmt, data, Chunk("fmt ", PcmFmt(2, 8000, 8)), Chunk("data", "zz")})},
        {"odd last chunk without its pad byte", unpaddedLast},
        {"bytes after the RIFF chunk ignored", Riff({fmt, data}) + "trailing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto wav = tk::DecodeWav(c.image, &error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->sampleRate, 8000);
        EXPECT_EQ(wav->samples, (Samples{1, -1}));
    }
}

// Two stereo blocks of block align 16 (4 frames each); the second is cut short after one
// byte of nibbles and holds 3 frames. Worked by hand from the MS ADPCM rules: prediction
// (newer * c1 + older * c2) >> 8, sample = prediction + signed nibble * step, clamped;
// step = max(16, adapt[nibble] * step >> 8); nibbles high first, channels alternating.
TEST(DecodeWav, MsAdpcmBlocksDecodeByHand) {
    std::string block1;
    block1 += std::string("\x00\x05", 2);  // predictors: (256, 0) and (460, -208)
    block1 += Le16(16) + Le16(20);         // steps
    block1 += Le16(100) + Le16(0xFFFF);    // newer samples: 100, -1
    block1 += Le16(50) + Le16(0);          // older samples
    block1 += std::string("\x1F\x87", 2);  // L +1, R -1, L -8, R +7
    std::string block2;
    block2 += std::string("\x01\x00", 2);  // (512, -256) and (256, 0)
    block2 += Le16(32) + Le16(16);
    block2 += Le16(1000) + Le16(32767);
    block2 += Le16(0) + Le16(32767);
    block2 += std::string("\x71", 1);  // L +7, R +1 (clamps)
    AdpcmFormat format;
    format.blockAlign = 16;
    format.samplesPerBlock = 4;
    std::string error;
    const auto wav = tk::DecodeWav(
        Riff({Chunk("fmt ", AdpcmFmt(format)), Chunk("data", block1 + block2)}), &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->sampleRate, 44100);
    // Right channel, frame 2: (-1 * 460) >> 8 is -2 (a division would give -1); -2 - 20.
    // Frame 3: (-22 * 460 + -1 * -208) >> 8 = -39; the step became 230 * 20 >> 8 = 17.
    const Samples expected = {50, 0,     100,  -1,    116,  -22,  -12, 80,  // block 1
                              0,  32767, 1000, 32767, 2224, 32767};
    EXPECT_EQ(wav->samples, expected);
}

struct Malformed {
    const char* name;
    std::string image;
    const char* error;
};

std::string PcmImage(const std::string& fmtBody) {
    return Riff({Chunk("fmt ", fmtBody), Chunk("data", Le16(1) + Le16(2))});
}

std::string AdpcmImage(const AdpcmFormat& format, const std::string& data = std::string(16, 0)) {
    return Riff({Chunk("fmt ", AdpcmFmt(format)), Chunk("data", data)});
}

std::string WithRiffSize(std::string image, std::uint32_t size) {
    return image.replace(4, 4, Le32(size));
}

std::vector<Malformed> MalformedImages() {
    const std::string fmt = Chunk("fmt ", PcmFmt(1, 8000, 16));
    const std::string good = Riff({fmt, Chunk("data", Le16(1))});
    auto adpcm = [](auto change) {
        AdpcmFormat format;
        format.blockAlign = 16;
        format.samplesPerBlock = 4;
        change(format);
        return AdpcmImage(format);
    };
    std::string badPredictor = adpcm([](AdpcmFormat&) {});
    badPredictor[badPredictor.size() - 16] = 7;
    return {
        {"empty", "", "not a RIFF/WAVE image"},
        {"big-endian RIFX", "RIFX" + good.substr(4), "not a RIFF/WAVE image"},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "not a RIFF/WAVE image"},
        {"RIFF size past the end", WithRiffSize(good, 0xFFFFFFFF),
         "the RIFF size does not fit the image"},
        {"RIFF size too small for WAVE", WithRiffSize(good, 2),
         "the RIFF size does not fit the image"},
        {"chunk header cut short", WithRiffSize(good + "dat", good.size() - 5),
         "a chunk header is cut short"},
        {"huge data size", Riff({fmt, "data" + Le32(0xFFFFFFFF) + "ab"}),
         "a chunk runs past the end of the image"},
        {"data one byte short", Riff({fmt, "data" + Le32(4) + "abc"}),
         "a chunk runs past the end of the image"},
        {"no fmt", Riff({Chunk("data", "ab")}), "no fmt chunk"},
        {"no data", Riff({fmt}), "no data chunk"},
        {"fmt of 14 bytes", PcmImage(PcmFmt(1, 8000, 16).substr(0, 14)),
         "the fmt chunk is too short"},
        {"no channels", PcmImage(PcmFmt(0, 8000, 16)), "unsupported channel count"},
        {"three channels", PcmImage(PcmFmt(3, 8000, 16)), "unsupported channel count"},
        {"rate 0", PcmImage(PcmFmt(1, 0, 16)), "unsupported sample rate"},
        {"PCM block align 0", PcmImage(PcmFmt(1, 8000, 0)), "zero block align"},
        {"PCM block align not the frame size",
         PcmImage(PcmFmt(1, 8000, 16).replace(12, 2, Le16(3))),
         "the PCM block align does not match its samples"},
        {"PCM 24-bit", PcmImage(PcmFmt(1, 8000, 24)), "unsupported PCM sample size"},
        {"IEEE float", PcmImage(PcmFmt(1, 8000, 32, 3)), "unsupported format tag"},
        {"ADPCM block align 0", adpcm([](AdpcmFormat& f) { f.blockAlign = 0; }),
         "zero block align"},
        {"ADPCM of 8 bits", adpcm([](AdpcmFormat& f) { f.bits = 8; }),
         "MS ADPCM needs 4 bits per sample"},
        {"ADPCM fmt without its extension", PcmImage(PcmFmt(2, 8000, 4, 2) + Le16(0)),
         "the MS ADPCM fmt chunk is too short"},
        {"ADPCM cbSize past the chunk", adpcm([](AdpcmFormat& f) { f.declaredExtra = 40; }),
         "the MS ADPCM fmt extension does not fit its chunk"},
        {"six coefficient pairs", adpcm([](AdpcmFormat& f) { f.coefficients.pop_back(); }),
         "bad MS ADPCM coefficient count"},
        {"257 coefficient pairs", adpcm([](AdpcmFormat& f) { f.declaredCount = 257; }),
         "bad MS ADPCM coefficient count"},
        {"coefficients cut short", adpcm([](AdpcmFormat& f) { f.declaredCount = 8; }),
         "the MS ADPCM coefficients are cut short"},
        {"more samples per block than fit", adpcm([](AdpcmFormat& f) { f.samplesPerBlock = 5; }),
         "MS ADPCM samples per block do not fit the block align"},
        {"one sample per block", adpcm([](AdpcmFormat& f) { f.samplesPerBlock = 1; }),
         "MS ADPCM samples per block do not fit the block align"},
        {"block predictor past the table", badPredictor,
         "an MS ADPCM block names a coefficient pair that is not there"},
    };
}

TEST(DecodeWav, RejectsMalformedImagesAndSaysWhy) {
    for (const Malformed& c : MalformedImages()) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(tk::DecodeWav(c.image, &error));
        EXPECT_EQ(error, c.error);
    }
}

// Cutting an image anywhere never yields a decodable image: neither when the RIFF size still
// claims the whole file, nor when it is patched to the cut length (then the cut chunk, or a
// missing one, gives it away).
TEST(DecodeWav, RejectsEveryTruncation) {
    AdpcmFormat format;
    format.blockAlign = 16;
    format.samplesPerBlock = 4;
    const std::string images[] = {
        AdpcmImage(format, std::string(16, 0) + std::string(14, 0)),  // a full and a short block
        Riff({Chunk("fmt ", PcmFmt(2, 8000, 8)), Chunk("data", "abcd")}),
    };
    for (const std::string& image : images) {
        ASSERT_TRUE(tk::DecodeWav(image));
        for (std::size_t size = 0; size < image.size(); ++size) {
            SCOPED_TRACE(size);
            const std::string cut = image.substr(0, size);
            EXPECT_FALSE(tk::DecodeWav(cut));
            if (size >= 8) {
                EXPECT_FALSE(tk::DecodeWav(WithRiffSize(cut, size - 8)));
            }
        }
    }
}

}  // namespace
