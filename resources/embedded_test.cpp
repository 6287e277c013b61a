#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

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
    for (const Case& c : {Case{tk::Picture::MainBanner, "main-banner.bmp"},
                          Case{tk::Picture::AppIcon, "app.ico"}}) {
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
// BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits, uncompressed, bottom-up, 498 x 200.
TEST(PictureBytes, BannerIsAnUncompressedBottomUp24BitBmp) {
    const std::string_view bmp = res::PictureBytes(tk::Picture::MainBanner);
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(I32(bmp, 18), 498);
    EXPECT_EQ(I32(bmp, 22), 200) << "a positive height means bottom-up rows";
    EXPECT_EQ(U16(bmp, 26), 1u);
    EXPECT_EQ(U16(bmp, 28), 24u);
    EXPECT_EQ(U32(bmp, 30), 0u) << "BI_RGB";
    const std::size_t rowBytes = (498 * 3 + 3) / 4 * 4;
    EXPECT_LE(U32(bmp, 10) + rowBytes * 200, bmp.size()) << "pixel rows run past the end";
}

// Every size the program asks for is there, as a 32-bit DIB with alpha.
TEST(PictureBytes, IconOffersEachSizeAs32BitDib) {
    const std::string_view ico = res::PictureBytes(tk::Picture::AppIcon);
    const int kSizes[] = {16, 24, 32, 48, 64};
    const std::size_t count = std::size(kSizes);
    ASSERT_GE(ico.size(), 6 + 16 * count);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(U16(ico, 4), count);
    for (std::size_t i = 0; i < count; ++i) {
        const int size = kSizes[i];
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

}  // namespace
