#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian fields; callers check the size first.
std::uint32_t U16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}
std::uint32_t U32(std::string_view bytes, std::size_t at) {
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}
std::int32_t I32(std::string_view bytes, std::size_t at) {
    return static_cast<std::int32_t>(U32(bytes, at));
}

TEST(PictureBytes, EmbedsTheCommittedFilesByteForByte) {
    struct Case {
        tk::Picture picture;
        const char* file;
    };
    for (const Case& c :
         {Case{tk::Picture::MainBanner, "main-banner.bmp"}, Case{tk::Picture::AppIcon, "app.ico"},
          Case{tk::Picture::AboutBanner, "about-banner.bmp"},
          Case{tk::Picture::Portrait, "portrait.bmp"},
          Case{tk::Picture::QuestionMarkIcon, "question-mark.ico"},
          Case{tk::Picture::FramedLandscapeIcon, "framed-landscape.ico"}}) {
        SCOPED_TRACE(c.file);
        const std::string file = ReadFile(std::string(QW_RESOURCES_DIR) + "/" + c.file);
        ASSERT_FALSE(file.empty());
        const std::string_view embedded = res::PictureBytes(c.picture);
        ASSERT_EQ(embedded.size(), file.size());
        EXPECT_TRUE(embedded == file) << "embedded bytes differ from the file";
    }
    EXPECT_TRUE(res::PictureBytes(tk::Picture::None).empty());
}

// The Windows backend builds a DIB straight from these bytes, so the layout is fixed:
// BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits, uncompressed, bottom-up, at the size the
// windows draw them.
TEST(PictureBytes, BitmapsAreUncompressedBottomUp24BitBmpsOfTheirSize) {
    struct Case {
        tk::Picture picture;
        const char* name;
        std::int32_t width, height;
    };
    for (const Case& c : {Case{tk::Picture::MainBanner, "main banner", 498, 200},
                          Case{tk::Picture::AboutBanner, "about banner", 509, 80},
                          Case{tk::Picture::Portrait, "portrait", 150, 150}}) {
        SCOPED_TRACE(c.name);
        const std::string_view bmp = res::PictureBytes(c.picture);
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(U32(bmp, 2), bmp.size());
        EXPECT_EQ(U32(bmp, 14), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(I32(bmp, 18), c.width);
        EXPECT_EQ(I32(bmp, 22), c.height) << "a positive height means bottom-up rows";
        EXPECT_EQ(U16(bmp, 26), 1u);
        EXPECT_EQ(U16(bmp, 28), 24u);
        EXPECT_EQ(U32(bmp, 30), 0u) << "BI_RGB";
        const std::size_t rowBytes = (c.width * 3 + 3) / 4 * 4;
        EXPECT_LE(U32(bmp, 10) + rowBytes * c.height, bmp.size()) << "pixel rows run past the end";
    }
}

// The icon file offers exactly `sizes`, in that order, each as a 32-bit DIB with alpha.
void CheckIconSizes(std::string_view ico, const std::vector<int>& sizes) {
    const std::size_t count = sizes.size();
    ASSERT_GE(ico.size(), 6 + 16 * count);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(U16(ico, 4), count);
    for (std::size_t i = 0; i < count; ++i) {
        const int size = sizes[i];
        SCOPED_TRACE(size);
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(static_cast<unsigned char>(ico[entry]), size);
        EXPECT_EQ(static_cast<unsigned char>(ico[entry + 1]), size);
        EXPECT_EQ(U16(ico, entry + 6), 32u);
        const std::size_t length = U32(ico, entry + 8);
        const std::size_t offset = U32(ico, entry + 12);
        ASSERT_LE(offset + length, ico.size());
        ASSERT_GE(length, 40u);
        // The DIB's height counts the colour rows and the AND mask rows.
        EXPECT_EQ(U32(ico, offset), 40u);
        EXPECT_EQ(I32(ico, offset + 4), size);
        EXPECT_EQ(I32(ico, offset + 8), 2 * size);
        EXPECT_EQ(U16(ico, offset + 14), 32u);
        const std::size_t pixels = static_cast<std::size_t>(size) * size * 4;
        EXPECT_GE(length, 40 + pixels);
    }
}

// Every size the program asks for is there.
TEST(PictureBytes, IconsOfferEachSizeAs32BitDib) {
    struct Case {
        tk::Picture picture;
        const char* name;
        std::vector<int> sizes;
    };
    for (const Case& c : {Case{tk::Picture::AppIcon, "program icon", {16, 24, 32, 48, 64}},
                          Case{tk::Picture::QuestionMarkIcon, "question mark", {64}},
                          Case{tk::Picture::FramedLandscapeIcon, "framed landscape", {48}}}) {
        SCOPED_TRACE(c.name);
        CheckIconSizes(res::PictureBytes(c.picture), c.sizes);
    }
}

// ---- Sound clips

struct ChunkEntry {
    std::string id;
    std::uint32_t size;
    std::size_t offset;  // of the chunk's body
};

// The chunks after "RIFF" size "WAVE", in file order; empty when the walk leaves the file.
std::vector<ChunkEntry> ListChunks(std::string_view wav) {
    std::vector<ChunkEntry> chunks;
    std::size_t at = 12;
    while (at + 8 <= wav.size()) {
        const std::uint32_t size = U32(wav, at + 4);
        if (size > wav.size() - at - 8) return {};
        chunks.push_back({std::string(wav.substr(at, 4)), size, at + 8});
        at += 8 + size + size % 2;
    }
    return at == wav.size() ? chunks : std::vector<ChunkEntry>{};
}

struct ClipCase {
    const char* name;
    const std::string& (*bytes)();
    const char* file;
    std::size_t size;
    std::uint32_t formatTag, channels, sampleRate, byteRate, blockAlign, bits;
    std::vector<std::pair<std::string, std::uint32_t>> chunks;  // id and size, in order
};

std::vector<ClipCase> ClipCases() {
    return {
        {"BusySound",
         res::BusySound,
         "busy-sound.wav",
         5680,
         1,
         1,
         6000,
         12000,
         2,
         16,
         {{"fmt ", 16}, {"data", 1584}, {"FLLR", 4044}}},
        {"LetterSound",
         res::LetterSound,
         "letter-sound.wav",
         3852,
         1,
         1,
         22050,
         22050,
         1,
         8,
         {{"fmt ", 16}, {"data", 3808}}},
        {"DoneSound",
         res::DoneSound,
         "done-sound.wav",
         108800,
         2,
         2,
         44100,
         46269,
         256,
         4,
         {{"fmt ", 50}, {"fact", 4}, {"data", 107702}, {"LIST", 1000}}},
    };
}

TEST(SoundClips, EmbedTheCommittedFilesWithTheirFormatAndChunkLayout) {
    for (const ClipCase& c : ClipCases()) {
        SCOPED_TRACE(c.name);
        const std::string& clip = c.bytes();
        const std::string file = ReadFile(std::string(QW_RESOURCES_DIR) + "/" + c.file);
        EXPECT_TRUE(clip == file) << "embedded bytes differ from " << c.file;
        ASSERT_EQ(clip.size(), c.size);
        EXPECT_EQ(clip.substr(0, 4), "RIFF");
        EXPECT_EQ(U32(clip, 4), c.size - 8);
        EXPECT_EQ(clip.substr(8, 4), "WAVE");

        const std::vector<ChunkEntry> chunks = ListChunks(clip);
        ASSERT_EQ(chunks.size(), c.chunks.size()) << "chunks do not tile the file";
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].id, c.chunks[i].first) << "chunk " << i;
            EXPECT_EQ(chunks[i].size, c.chunks[i].second) << chunks[i].id;
        }
        const std::size_t fmt = chunks[0].offset;
        EXPECT_EQ(U16(clip, fmt), c.formatTag);
        EXPECT_EQ(U16(clip, fmt + 2), c.channels);
        EXPECT_EQ(U32(clip, fmt + 4), c.sampleRate);
        EXPECT_EQ(U32(clip, fmt + 8), c.byteRate);
        EXPECT_EQ(U16(clip, fmt + 12), c.blockAlign);
        EXPECT_EQ(U16(clip, fmt + 14), c.bits);
    }
}

// The filler after the busy clip's samples is silence, not stray audio.
TEST(SoundClips, BusyFillerChunkIsZeros) {
    const std::string& clip = res::BusySound();
    const std::vector<ChunkEntry> chunks = ListChunks(clip);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(clip.substr(chunks[2].offset, chunks[2].size), std::string(4044, '\0'));
}

// The ADPCM extension: block geometry, the standard coefficient table, and a frame count
// that matches the data (420 full blocks of 244 frames and a short block of 170).
TEST(SoundClips, DoneSoundIsStandardMsAdpcm) {
    const std::string& clip = res::DoneSound();
    const std::vector<ChunkEntry> chunks = ListChunks(clip);
    ASSERT_EQ(chunks.size(), 4u);
    const std::size_t fmt = chunks[0].offset;
    EXPECT_EQ(U16(clip, fmt + 16), 32u) << "cbSize";
    EXPECT_EQ(U16(clip, fmt + 18), 244u) << "samples per block";
    ASSERT_EQ(U16(clip, fmt + 20), 7u) << "coefficient pairs";
    const int kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                     {240, 0}, {460, -208}, {392, -232}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(static_cast<std::int16_t>(U16(clip, fmt + 22 + 4 * i)), kCoefficients[i][0]);
        EXPECT_EQ(static_cast<std::int16_t>(U16(clip, fmt + 24 + 4 * i)), kCoefficients[i][1]);
    }
    EXPECT_EQ(U32(clip, chunks[1].offset), 102650u) << "fact: sample frames";
    // A short block holds its 14 header bytes, two frames in them, and a frame per byte.
    const std::uint32_t data = chunks[2].size;
    EXPECT_EQ(data / 256 * 244 + (data % 256 - 14) + 2, 102650u) << "frames in the data";
    EXPECT_EQ(clip.substr(chunks[3].offset, 4), "INFO");
}

}  // namespace
