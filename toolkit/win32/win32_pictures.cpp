#include "toolkit/win32/win32_pictures.h"

#include <cstdint>
#include <cstring>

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
    auto* image = reinterpret_cast<PBYTE>(const_cast<char*>(bytes.data() + best->imageOffset));
    return UniqueIcon(CreateIconFromResourceEx(image, best->bytesInRes, TRUE, 0x00030000, pixels,
                                               pixels, LR_DEFAULTCOLOR));
}

}  // namespace tk::win32
