#include "toolkit/win32/win32_pictures.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/pixel_scaling.h"

namespace tk::win32 {
namespace {

template <typename T>
bool ReadAt(std::string_view bytes, size_t offset, T& out) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

#pragma pack(push, 1)
struct IconDirectory {
    std::uint16_t reserved;
    std::uint16_t type;  // 1 for icons
    std::uint16_t count;
};
struct IconEntry {
    std::uint8_t width;  // 0 stands for 256
    std::uint8_t height;
    std::uint8_t colors;
    std::uint8_t reserved;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t bytesInRes;
    std::uint32_t imageOffset;
};
#pragma pack(pop)

int EntrySize(const IconEntry& entry) {
    return entry.width == 0 ? 256 : entry.width;
}

int EntryHeight(const IconEntry& entry) {
    return entry.height == 0 ? 256 : entry.height;
}

constexpr std::uint32_t kAlphaMask = 0xFF000000;

BITMAPINFO TopDown32BitInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 32-bit DIB section holding the pixels (alpha included).
UniqueBitmap DibSectionOf(const PixelImage& image) {
    if (image.pixels.empty()) return nullptr;
    BITMAPINFO info = TopDown32BitInfo(image.width, image.height);
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return nullptr;
    std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof(std::uint32_t));
    return bitmap;
}

// The opaque pixels of a bitmap made from a BMP file (which has no alpha of its own).
PixelImage PixelsOfBitmap(HBITMAP bitmap, SIZE size) {
    PixelImage image{size.cx, size.cy,
                     std::vector<std::uint32_t>(static_cast<size_t>(size.cx) * size.cy)};
    BITMAPINFO info = TopDown32BitInfo(size.cx, size.cy);
    WindowDc screen(nullptr);
    if (!screen.Get() || GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(size.cy),
                                   image.pixels.data(), &info, DIB_RGB_COLORS) != size.cy) {
        return {};
    }
    for (std::uint32_t& pixel : image.pixels) pixel |= kAlphaMask;
    return image;
}

// The pixels of one image of an ICO file when it is a 32-bit bitmap (the kind our icons
// hold); empty for PNG images and other depths, which the system then scales itself.
PixelImage PixelsOfIconImage(std::string_view image, int width, int height) {
    BITMAPINFOHEADER info{};
    if (!ReadAt(image, 0, info) || info.biSize < sizeof(info) || info.biBitCount != 32 ||
        info.biCompression != BI_RGB || info.biClrUsed != 0 || info.biWidth != width ||
        info.biHeight != 2 * height) {
        return {};
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t colourAt = info.biSize;
    if (colourAt > image.size() || image.size() - colourAt < stride * height) return {};
    PixelImage pixels{width, height,
                      std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {  // rows are stored from the bottom
        std::memcpy(&pixels.pixels[static_cast<size_t>(y) * width],
                    image.data() + colourAt + stride * (height - 1 - y), stride);
    }
    for (std::uint32_t pixel : pixels.pixels) anyAlpha = anyAlpha || (pixel & kAlphaMask);
    if (anyAlpha) return pixels;
    // An old-style image: its AND mask says which pixels are transparent.
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t maskAt = colourAt + stride * height;
    if (image.size() - maskAt < maskStride * height) return {};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(image.data() + maskAt +
                                                                 maskStride * (height - 1 - y));
        for (int x = 0; x < width; ++x) {
            bool transparent = row[x / 8] & (0x80 >> (x % 8));
            std::uint32_t& pixel = pixels.pixels[static_cast<size_t>(y) * width + x];
            pixel = transparent ? 0 : pixel | kAlphaMask;
        }
    }
    return pixels;
}

UniqueIcon IconOfPixels(const PixelImage& image) {
    UniqueBitmap colour = DibSectionOf(image);
    if (!colour) return nullptr;
    // The mask marks the fully transparent pixels, for drawing that ignores alpha.
    const size_t stride = ((static_cast<size_t>(image.width) + 15) / 16) * 2;
    std::vector<unsigned char> maskBits(stride * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!(image.pixels[static_cast<size_t>(y) * image.width + x] & kAlphaMask)) {
                maskBits[stride * y + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
    }
    UniqueBitmap mask(CreateBitmap(image.width, image.height, 1, 1, maskBits.data()));
    if (!mask) return nullptr;
    ICONINFO info{TRUE, 0, 0, mask.get(), colour.get()};
    return UniqueIcon(CreateIconIndirect(&info));  // copies both bitmaps
}

}  // namespace

bool IsBmpFile(std::string_view bytes) {
    return bytes.size() >= 2 && bytes.substr(0, 2) == "BM";
}

UniqueBitmap BitmapFromBmpFile(std::string_view bytes, SIZE& size) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    if (!IsBmpFile(bytes) || !ReadAt(bytes, 0, file) ||
        !ReadAt(bytes, sizeof(BITMAPFILEHEADER), info)) {
        return nullptr;
    }
    if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biWidth <= 0 || info.biHeight == 0 ||
        file.bfOffBits >= bytes.size()) {
        return nullptr;
    }
    // The pixel rows must lie wholly inside the file.
    std::uint64_t stride =
        ((static_cast<std::uint64_t>(info.biWidth) * info.biBitCount + 31) / 32) * 4;
    std::uint64_t rows =
        info.biHeight < 0 ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight;
    if (info.biCompression == BI_RGB && stride * rows > bytes.size() - file.bfOffBits)
        return nullptr;

    auto* header = reinterpret_cast<const BITMAPINFO*>(bytes.data() + sizeof(BITMAPFILEHEADER));
    const void* bits = bytes.data() + file.bfOffBits;
    WindowDc screen(nullptr);
    if (!screen.Get()) return nullptr;
    UniqueBitmap bitmap(
        CreateDIBitmap(screen.Get(), &header->bmiHeader, CBM_INIT, bits, header, DIB_RGB_COLORS));
    if (bitmap) size = {info.biWidth, static_cast<LONG>(rows)};
    return bitmap;
}

UniqueBitmap ScaledBitmapFromBmpFile(std::string_view bytes, UINT dpi, SIZE& size) {
    SIZE natural{};
    UniqueBitmap original = BitmapFromBmpFile(bytes, natural);
    size = natural;
    if (!original || dpi == kDesignDpi) return original;
    SIZE scaledSize{ScaleToDpi(natural.cx, dpi), ScaleToDpi(natural.cy, dpi)};
    PixelImage scaled =
        ScaleSmoothly(PixelsOfBitmap(original.get(), natural), scaledSize.cx, scaledSize.cy);
    // No alpha: the picture is opaque, and a static control copies a bitmap that has some.
    for (std::uint32_t& pixel : scaled.pixels) pixel &= ~kAlphaMask;
    UniqueBitmap bitmap = DibSectionOf(scaled);
    // Without memory for the larger copy, the picture at its own size is still better than none.
    if (!bitmap) return original;
    size = scaledSize;
    return bitmap;
}

UniqueIcon IconFromIcoFile(std::string_view bytes, int pixels) {
    IconDirectory directory{};
    if (!ReadAt(bytes, 0, directory) || directory.type != 1 || directory.count == 0) return nullptr;
    const IconEntry* best = nullptr;
    IconEntry entries[64];
    int count = directory.count < 64 ? directory.count : 64;
    for (int i = 0; i < count; ++i) {
        if (!ReadAt(bytes, sizeof(IconDirectory) + i * sizeof(IconEntry), entries[i]))
            return nullptr;
        const IconEntry& entry = entries[i];
        if (static_cast<std::uint64_t>(entry.imageOffset) + entry.bytesInRes > bytes.size())
            continue;
        if (!best) {
            best = &entry;
            continue;
        }
        int size = EntrySize(entry), bestSize = EntrySize(*best);
        bool fits = size >= pixels, bestFits = bestSize >= pixels;
        if ((fits && (!bestFits || size < bestSize)) || (!fits && !bestFits && size > bestSize) ||
            (size == bestSize && entry.bitCount > best->bitCount)) {
            best = &entry;
        }
    }
    if (!best) return nullptr;
    std::string_view imageBytes = bytes.substr(best->imageOffset, best->bytesInRes);
    if (EntrySize(*best) != pixels || EntryHeight(*best) != pixels) {
        PixelImage drawn = PixelsOfIconImage(imageBytes, EntrySize(*best), EntryHeight(*best));
        if (!drawn.pixels.empty()) {
            if (UniqueIcon icon = IconOfPixels(ScaleSmoothly(drawn, pixels, pixels))) return icon;
        }
    }
    auto* image = reinterpret_cast<PBYTE>(const_cast<char*>(imageBytes.data()));
    return UniqueIcon(CreateIconFromResourceEx(image, best->bytesInRes, TRUE, 0x00030000, pixels,
                                               pixels, LR_DEFAULTCOLOR));
}

}  // namespace tk::win32
