#pragma once
// Decodes RIFF/WAVE images held in memory: PCM 8-bit (unsigned) and 16-bit, and Microsoft
// ADPCM, mono or stereo, to interleaved signed 16-bit samples. Every length in the image is
// checked against the image before it is used: a damaged image gives an error, never a read
// past its end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

struct DecodedWav {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;  // frame by frame, `channels` samples each

    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Returns nothing when the image is malformed or of a kind not listed above; `error`, when
// given, then says why.
std::optional<DecodedWav> DecodeWav(std::string_view image, std::string* error = nullptr);

}  // namespace tk
