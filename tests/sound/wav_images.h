#pragma once
// Hand-made RIFF/WAVE images for the decoder tests: little-endian fields, chunks with their
// pad byte, and the two fmt chunk shapes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wav_images {

inline std::string Le16(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string Le32(std::uint32_t value) {
    return Le16(value & 0xFFFF) + Le16(value >> 16);
}

// A chunk with its size field; an odd body is followed by its pad byte.
inline std::string Chunk(std::string_view id, std::string_view body) {
    std::string chunk = std::string(id) + Le32(static_cast<std::uint32_t>(body.size()));
    chunk += body;
    if (body.size() % 2 == 1) chunk += '\0';
    return chunk;
}

// "RIFF", the size of what follows, "WAVE", then the chunks as given.
inline std::string Riff(const std::vector<std::string>& chunks) {
    std::string body = "WAVE";
    for (const std::string& chunk : chunks) body += chunk;
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// The 16-byte PCM fmt body (no cbSize field).
inline std::string PcmFmt(unsigned channels, std::uint32_t rate, unsigned bits,
                          unsigned formatTag = 1) {
    const unsigned blockAlign = channels * bits / 8;
    return Le16(formatTag) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) +
           Le16(blockAlign) + Le16(bits);
}

inline std::vector<std::array<int, 2>> StandardCoefficients() {
    return {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
}

struct AdpcmFormat {
    unsigned channels = 2;
    std::uint32_t rate = 44100;
    unsigned blockAlign = 256;
    unsigned samplesPerBlock = 244;
    unsigned bits = 4;
    std::vector<std::array<int, 2>> coefficients = StandardCoefficients();
    int declaredCount = -1;  // the coefficient count field; -1: coefficients.size()
    int declaredExtra = -1;  // cbSize; -1: the bytes that follow it
};

inline std::string AdpcmFmt(const AdpcmFormat& f) {
    std::string extra = Le16(f.samplesPerBlock);
    extra +=
        Le16(f.declaredCount >= 0 ? f.declaredCount : static_cast<unsigned>(f.coefficients.size()));
    for (const auto& pair : f.coefficients) {
        extra += Le16(static_cast<std::uint16_t>(pair[0]));
        extra += Le16(static_cast<std::uint16_t>(pair[1]));
    }
    const unsigned cbSize =
        f.declaredExtra >= 0 ? f.declaredExtra : static_cast<unsigned>(extra.size());
    return Le16(2) + Le16(f.channels) + Le32(f.rate) + Le32(f.rate * f.blockAlign / 244) +
           Le16(f.blockAlign) + Le16(f.bits) + Le16(cbSize) + extra;
}

}  // namespace wav_images
