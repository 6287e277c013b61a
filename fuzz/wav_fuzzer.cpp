// Fuzzes the WAV decoder: any byte string is either rejected with a reason or decoded to
// whole frames of a supported shape, never read past its end (the sanitizers watch), and
// never turned into more samples than its bytes can encode.
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/wav_decoder.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string error;
    const auto wav =
        tk::DecodeWav(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!wav) {
        Check(!error.empty());
        return 0;
    }
    Check(error.empty());
    Check(wav->channels == 1 || wav->channels == 2);
    Check(wav->sampleRate > 0);
    Check(wav->samples.size() % wav->channels == 0);
    // At most two samples a byte: 8-bit PCM gives one, an ADPCM block two per nibble byte
    // and two frames for its 7-byte channel header.
    Check(wav->samples.size() <= 2 * size);
    return 0;
}
