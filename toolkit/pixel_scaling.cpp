#include "toolkit/pixel_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tk {
namespace {

struct Tap {
    int source;
    double weight;
};

// Premultiplied channels B, G, R, A in 0..255.
using Sample = std::array<double, 4>;

// For each target position along one axis, the source positions it draws from and their
// weights (summing to 1).
std::vector<std::vector<Tap>> TapsAlong(int sourceLength, int targetLength) {
    double scale = static_cast<double>(targetLength) / sourceLength;
    double radius = std::max(1.0, 1.0 / scale);
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        double centre = (i + 0.5) / scale - 0.5;
        int first = std::max(0, static_cast<int>(std::floor(centre - radius)));
        int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(centre + radius)));
        double total = 0;
        for (int x = first; x <= last; ++x) {
            double weight = 1.0 - std::abs(x - centre) / radius;
            if (weight <= 0) continue;
            taps[i].push_back({x, weight});
            total += weight;
        }
        if (taps[i].empty()) {  // a target pixel beyond the last source centre
            taps[i].push_back(
                {std::clamp(static_cast<int>(std::lround(centre)), 0, sourceLength - 1), 1.0});
            total = 1.0;
        }
        for (Tap& tap : taps[i]) tap.weight /= total;
    }
    return taps;
}

Sample Premultiplied(std::uint32_t pixel) {
    double alpha = pixel >> 24;
    return {(pixel & 0xFF) * alpha / 255.0, ((pixel >> 8) & 0xFF) * alpha / 255.0,
            ((pixel >> 16) & 0xFF) * alpha / 255.0, alpha};
}

std::uint32_t Straight(const Sample& sample) {
    auto byte = [](double value) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    std::uint32_t alpha = byte(sample[3]);
    if (alpha == 0) return 0;
    double unmultiply = 255.0 / sample[3];
    return byte(sample[0] * unmultiply) | byte(sample[1] * unmultiply) << 8 |
           byte(sample[2] * unmultiply) << 16 | alpha << 24;
}

}  // namespace

PixelImage ScaleSmoothly(const PixelImage& source, int width, int height) {
    bool sourceWhole = source.width > 0 && source.height > 0 &&
                       source.pixels.size() == static_cast<size_t>(source.width) * source.height;
    if (!sourceWhole || width <= 0 || height <= 0) return {};
    if (width == source.width && height == source.height) return source;

    std::vector<std::vector<Tap>> across = TapsAlong(source.width, width);
    std::vector<std::vector<Tap>> down = TapsAlong(source.height, height);

    // Rows first: every source row resampled to the target width.
    std::vector<Sample> rows(static_cast<size_t>(width) * source.height);
    for (int y = 0; y < source.height; ++y) {
        const std::uint32_t* row = &source.pixels[static_cast<size_t>(y) * source.width];
        for (int x = 0; x < width; ++x) {
            Sample sum{};
            for (const Tap& tap : across[x]) {
                Sample s = Premultiplied(row[tap.source]);
                for (int c = 0; c < 4; ++c) sum[c] += s[c] * tap.weight;
            }
            rows[static_cast<size_t>(y) * width + x] = sum;
        }
    }
    // Then the columns of that to the target height.
    PixelImage target{width, height,
                      std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Sample sum{};
            for (const Tap& tap : down[y]) {
                const Sample& s = rows[static_cast<size_t>(tap.source) * width + x];
                for (int c = 0; c < 4; ++c) sum[c] += s[c] * tap.weight;
            }
            target.pixels[static_cast<size_t>(y) * width + x] = Straight(sum);
        }
    }
    return target;
}

}  // namespace tk
