#pragma once
// Smooth resizing of 32-bit pictures, for the pictures of a window shown at a higher DPI
// than they were drawn for.

#include <cstdint>
#include <vector>

namespace tk {

// Pixels 0xAARRGGBB (B, G, R, A bytes in memory on little-endian machines), straight (not
// premultiplied) alpha, rows from the top, no padding between rows.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The picture resampled to width x height with a tent filter that widens when shrinking, so
// that growing interpolates and shrinking averages. Colours are weighted by their alpha: a
// transparent pixel lends no colour to its neighbours. The same size gives the same pixels;
// an empty picture or size gives an empty picture.
PixelImage ScaleSmoothly(const PixelImage& source, int width, int height);

}  // namespace tk
