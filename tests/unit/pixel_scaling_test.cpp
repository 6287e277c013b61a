#include "toolkit/pixel_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using tk::PixelImage;
using tk::ScaleSmoothly;

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

PixelImage Filled(int width, int height, std::uint32_t pixel) {
    return {width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height, pixel)};
}

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

TEST(ScaleSmoothly, TheSameSizeKeepsEveryPixelEvenTransparentColours) {
    PixelImage picture{2, 2, {0x00123456, kOpaqueRed, 0x80FFFFFF, kOpaqueBlack}};
    EXPECT_EQ(ScaleSmoothly(picture, 2, 2).pixels, picture.pixels);
}

TEST(ScaleSmoothly, AFlatColourStaysFlatGrowingAndShrinking) {
    const std::uint32_t teal = 0xFF1F6E78;
    struct Size {
        int width, height;
    };
    for (Size size : {Size{3, 3}, Size{225, 225}, Size{96, 57}, Size{1, 1}, Size{7, 300}}) {
        PixelImage scaled = ScaleSmoothly(Filled(150, 150, teal), size.width, size.height);
        ASSERT_EQ(scaled.width, size.width);
        ASSERT_EQ(scaled.height, size.height);
        ASSERT_EQ(scaled.pixels.size(), static_cast<size_t>(size.width) * size.height);
        for (std::uint32_t pixel : scaled.pixels) ASSERT_EQ(pixel, teal) << size.width;
    }
}

TEST(ScaleSmoothly, GrowingAnEdgeBlendsItAndShrinkingAveragesNeighbours) {
    // Black | white grown one and a half times: the middle column lies between the two.
    PixelImage edge{2, 1, {kOpaqueBlack, kOpaqueWhite}};
    PixelImage grown = ScaleSmoothly(edge, 3, 1);
    ASSERT_EQ(grown.pixels.size(), 3u);
    EXPECT_EQ(grown.pixels.front(), kOpaqueBlack);
    EXPECT_EQ(grown.pixels.back(), kOpaqueWhite);
    int middle = Channel(grown.pixels[1], 8);
    EXPECT_GT(middle, 64);
    EXPECT_LT(middle, 192);

    // A one-pixel checkerboard halved is an even grey, not a copy of either colour.
    PixelImage board{4, 4, {}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            board.pixels.push_back((x + y) % 2 ? kOpaqueWhite : kOpaqueBlack);
    }
    for (std::uint32_t pixel : ScaleSmoothly(board, 2, 2).pixels) {
        EXPECT_NEAR(Channel(pixel, 0), 128, 40);
        EXPECT_EQ(Channel(pixel, 24), 255);
    }
}

TEST(ScaleSmoothly, TransparentPixelsLendNoColourToTheirNeighbours) {
    // An icon's red disc next to transparent green: the blended pixel is half transparent red.
    PixelImage icon{2, 1, {kOpaqueRed, 0x0000FF00}};
    PixelImage grown = ScaleSmoothly(icon, 3, 1);
    ASSERT_EQ(grown.pixels.size(), 3u);
    std::uint32_t blended = grown.pixels[1];
    EXPECT_EQ(Channel(blended, 16), 255) << std::hex << blended;
    EXPECT_EQ(Channel(blended, 8), 0) << std::hex << blended;
    EXPECT_GT(Channel(blended, 24), 0);
    EXPECT_LT(Channel(blended, 24), 255);
    EXPECT_EQ(grown.pixels[2], 0u) << "fully transparent stays transparent black";
}

TEST(ScaleSmoothly, AnEmptyOrMalformedPictureOrSizeGivesAnEmptyPicture) {
    EXPECT_TRUE(ScaleSmoothly(PixelImage{}, 4, 4).pixels.empty());
    EXPECT_TRUE(ScaleSmoothly(Filled(2, 2, kOpaqueRed), 0, 4).pixels.empty());
    EXPECT_TRUE(ScaleSmoothly(PixelImage{3, 3, {kOpaqueRed}}, 6, 6).pixels.empty());
}

}  // namespace
