#include "toolkit/wav_decoder.h"

#include <algorithm>
#include <array>

namespace tk {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatMsAdpcm = 2;
constexpr std::uint32_t kMaxSampleRate = 384000;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kPcmFmtBytes = 16;
// An ADPCM fmt chunk: the 16 PCM bytes, cbSize, samples per block, coefficient count.
constexpr std::size_t kAdpcmFmtFixedBytes = 22;
constexpr std::size_t kMinCoefficients = 7;
constexpr std::size_t kMaxCoefficients = 256;

constexpr std::array<std::int32_t, 16> kStepAdapt = {230, 230, 230, 230, 307, 409, 512, 614,
                                                     768, 614, 512, 409, 307, 230, 230, 230};

// Callers check that the field lies inside `bytes`.
std::uint16_t U16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t U32(std::string_view bytes, std::size_t at) {
    return U16(bytes, at) | static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16;
}
std::int16_t I16(std::string_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(U16(bytes, at));
}

struct Chunks {
    std::optional<std::string_view> fmt;
    std::optional<std::string_view> data;
};

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    std::size_t blockAlign = 0;
    int bits = 0;
    // Microsoft ADPCM only.
    std::size_t samplesPerBlock = 0;
    std::vector<std::array<std::int32_t, 2>> coefficients;
};

class Failure {
public:
    explicit Failure(std::string* error) : error_(error) {}
    std::nullopt_t operator()(const char* why) const {
        if (error_) *error_ = why;
        return std::nullopt;
    }

private:
    std::string* error_;
};

// The first "fmt " and "data" chunks; every other chunk is skipped.
std::optional<Chunks> FindChunks(std::string_view image, const Failure& fail) {
    if (image.size() < 12 || image.substr(0, 4) != "RIFF" || image.substr(8, 4) != "WAVE") {
        return fail("not a RIFF/WAVE image");
    }
    const std::uint32_t riffBytes = U32(image, 4);
    if (riffBytes < 4 || riffBytes > image.size() - 8) {
        return fail("the RIFF size does not fit the image");
    }
    const std::size_t end = 8 + static_cast<std::size_t>(riffBytes);
    Chunks chunks;
    std::size_t at = 12;
    while (at < end) {
        if (end - at < kChunkHeaderBytes) return fail("a chunk header is cut short");
        const std::string_view id = image.substr(at, 4);
        const std::uint32_t bytes = U32(image, at + 4);
        at += kChunkHeaderBytes;
        if (bytes > end - at) return fail("a chunk runs past the end of the image");
        const std::string_view body = image.substr(at, bytes);
        if (id == "fmt " && !chunks.fmt) chunks.fmt = body;
        if (id == "data" && !chunks.data) chunks.data = body;
        at += bytes;
        // Odd-sized chunks are followed by a pad byte; writers often leave out the last one.
        if (bytes % 2 == 1 && at < end) ++at;
    }
    if (!chunks.fmt) return fail("no fmt chunk");
    if (!chunks.data) return fail("no data chunk");
    return chunks;
}

std::size_t AdpcmBlockBytes(int channels, std::size_t samplesPerBlock) {
    return 7 * static_cast<std::size_t>(channels) + ((samplesPerBlock - 2) * channels + 1) / 2;
}

std::optional<Format> ReadAdpcmExtension(std::string_view fmt, Format format, const Failure& fail) {
    if (format.bits != 4) return fail("MS ADPCM needs 4 bits per sample");
    if (fmt.size() < kAdpcmFmtFixedBytes) return fail("the MS ADPCM fmt chunk is too short");
    const std::size_t extensionBytes = U16(fmt, 16);
    if (extensionBytes < 4 || 18 + extensionBytes > fmt.size()) {
        return fail("the MS ADPCM fmt extension does not fit its chunk");
    }
    format.samplesPerBlock = U16(fmt, 18);
    const std::size_t count = U16(fmt, 20);
    if (count < kMinCoefficients || count > kMaxCoefficients) {
        return fail("bad MS ADPCM coefficient count");
    }
    if (extensionBytes < 4 + 4 * count) return fail("the MS ADPCM coefficients are cut short");
    for (std::size_t i = 0; i < count; ++i) {
        format.coefficients.push_back({I16(fmt, 22 + 4 * i), I16(fmt, 24 + 4 * i)});
    }
    if (format.samplesPerBlock < 2 ||
        AdpcmBlockBytes(format.channels, format.samplesPerBlock) > format.blockAlign) {
        return fail("MS ADPCM samples per block do not fit the block align");
    }
    return format;
}

// A 16-byte fmt chunk (plain PCM) ends before cbSize: nothing past byte 16 is read for it.
std::optional<Format> ReadFormat(std::string_view fmt, const Failure& fail) {
    if (fmt.size() < kPcmFmtBytes) return fail("the fmt chunk is too short");
    Format format;
    format.tag = U16(fmt, 0);
    format.channels = U16(fmt, 2);
    format.sampleRate = U32(fmt, 4);
    format.blockAlign = U16(fmt, 12);
    format.bits = U16(fmt, 14);
    if (format.channels < 1 || format.channels > 2) return fail("unsupported channel count");
    if (format.sampleRate == 0 || format.sampleRate > kMaxSampleRate) {
        return fail("unsupported sample rate");
    }
    if (format.blockAlign == 0) return fail("zero block align");
    switch (format.tag) {
        case kFormatPcm:
            if (format.bits != 8 && format.bits != 16) return fail("unsupported PCM sample size");
            if (format.blockAlign != static_cast<std::size_t>(format.channels * format.bits / 8)) {
                return fail("the PCM block align does not match its samples");
            }
            return format;
        case kFormatMsAdpcm:
            return ReadAdpcmExtension(fmt, std::move(format), fail);
        default:
            return fail("unsupported format tag");
    }
}

void DecodePcm(std::string_view data, const Format& format, std::vector<std::int16_t>& out) {
    // A trailing partial frame is dropped.
    const std::size_t frames = data.size() / format.blockAlign;
    const std::size_t count = frames * format.channels;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (format.bits == 8) {
            out.push_back(
                static_cast<std::int16_t>((static_cast<unsigned char>(data[i]) - 128) * 256));
        } else {
            out.push_back(I16(data, 2 * i));
        }
    }
}

// The reference decoder computes in 32-bit ints, and damaged blocks can overflow them; the
// same wrap-around is reproduced here without undefined behaviour, so every image decodes
// to exactly the reference's samples.
std::int32_t Wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

struct AdpcmChannel {
    std::int32_t step = 0;
    std::array<std::int32_t, 2> coefficient{};
    std::int16_t newer = 0;  // the last sample
    std::int16_t older = 0;  // the one before it
};

std::int16_t DecodeNibble(unsigned nibble, AdpcmChannel& state) {
    const std::int32_t step = state.step;
    const std::int32_t nextStep = Wrap32(std::int64_t{kStepAdapt[nibble]} * step) >> 8;
    state.step = std::max(nextStep, std::int32_t{16});
    // The prediction uses an arithmetic shift (>> 8), not a division: they differ for
    // negative values by one, and the shift is what encoders and players use.
    const std::int32_t prediction = Wrap32(std::int64_t{state.newer} * state.coefficient[0] +
                                           std::int64_t{state.older} * state.coefficient[1]) >>
                                    8;
    const std::int32_t code = static_cast<std::int32_t>(nibble) - ((nibble & 8) << 1);
    const std::int32_t sample =
        Wrap32(std::int64_t{Wrap32(std::int64_t{code} * step)} + prediction);
    const auto clamped = static_cast<std::int16_t>(std::clamp(sample, -32768, 32767));
    state.older = state.newer;
    state.newer = clamped;
    return clamped;
}

// Decodes one block of `frames` frames; the caller has checked that its bytes hold them.
bool DecodeAdpcmBlock(std::string_view block, std::size_t frames, const Format& format,
                      std::vector<std::int16_t>& out) {
    const int channels = format.channels;
    std::array<AdpcmChannel, 2> states;
    for (int ch = 0; ch < channels; ++ch) {
        const unsigned predictor = static_cast<unsigned char>(block[ch]);
        if (predictor >= format.coefficients.size()) return false;
        AdpcmChannel& state = states[ch];
        state.coefficient = format.coefficients[predictor];
        state.step = I16(block, channels + 2 * ch);
        state.newer = I16(block, 3 * channels + 2 * ch);
        state.older = I16(block, 5 * channels + 2 * ch);
    }
    // The header holds the block's first two frames, the older one first.
    for (int ch = 0; ch < channels; ++ch) out.push_back(states[ch].older);
    for (int ch = 0; ch < channels; ++ch) out.push_back(states[ch].newer);
    const std::size_t nibbles = (frames - 2) * channels;
    const std::string_view packed = block.substr(7 * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < nibbles; ++i) {
        const auto byte = static_cast<unsigned char>(packed[i / 2]);
        const unsigned nibble = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
        out.push_back(DecodeNibble(nibble, states[i % channels]));
    }
    return true;
}

bool DecodeAdpcm(std::string_view data, const Format& format, std::vector<std::int16_t>& out) {
    const std::size_t headerBytes = 7 * static_cast<std::size_t>(format.channels);
    // Full blocks hold samplesPerBlock frames; a short last block holds as many as its
    // bytes do. A tail too short for a block header is ignored.
    std::size_t totalFrames = 0;
    for (std::size_t at = 0; at < data.size(); at += format.blockAlign) {
        const std::size_t bytes = std::min(format.blockAlign, data.size() - at);
        if (bytes == format.blockAlign) {
            totalFrames += format.samplesPerBlock;
        } else if (bytes >= headerBytes) {
            totalFrames +=
                std::min(format.samplesPerBlock, 2 * (bytes - headerBytes) / format.channels + 2);
        }
    }
    out.reserve(totalFrames * format.channels);
    for (std::size_t at = 0; at < data.size(); at += format.blockAlign) {
        const std::string_view block = data.substr(at, format.blockAlign);
        if (block.size() < headerBytes) break;
        const std::size_t frames =
            block.size() == format.blockAlign
                ? format.samplesPerBlock
                : std::min(format.samplesPerBlock,
                           2 * (block.size() - headerBytes) / format.channels + 2);
        if (!DecodeAdpcmBlock(block, frames, format, out)) return false;
    }
    return true;
}

}  // namespace

std::optional<DecodedWav> DecodeWav(std::string_view image, std::string* error) {
    const Failure fail(error);
    const std::optional<Chunks> chunks = FindChunks(image, fail);
    if (!chunks) return std::nullopt;
    const std::optional<Format> format = ReadFormat(*chunks->fmt, fail);
    if (!format) return std::nullopt;

    DecodedWav wav;
    wav.channels = format->channels;
    wav.sampleRate = static_cast<int>(format->sampleRate);
    // A "fact" chunk is not consulted: the data chunk alone says how many frames there are.
    if (format->tag == kFormatPcm) {
        DecodePcm(*chunks->data, *format, wav.samples);
    } else if (!DecodeAdpcm(*chunks->data, *format, wav.samples)) {
        return fail("an MS ADPCM block names a coefficient pair that is not there");
    }
    return wav;
}

}  // namespace tk
