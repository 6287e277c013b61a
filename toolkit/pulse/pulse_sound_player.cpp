#include "toolkit/pulse/pulse_sound_player.h"

#include <pulse/simple.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tk::pulse {

namespace {

// A small server-side buffer keeps the start prompt and lets a stop take effect within a
// chunk; a chunk is what one blocking write hands over.
constexpr std::size_t kBufferMs = 80;
constexpr std::size_t kChunkMs = 20;

struct SimpleCloser {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using UniqueSimple = std::unique_ptr<pa_simple, SimpleCloser>;

}  // namespace

void PlayOnPulse(const DecodedWav& clip, const std::atomic<bool>& stop) {
    if (clip.samples.empty()) return;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = static_cast<std::uint32_t>(clip.sampleRate);
    spec.channels = static_cast<std::uint8_t>(clip.channels);
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(clip.channels);
    const std::size_t bytesPerMs = std::max<std::size_t>(1, spec.rate * frameBytes / 1000);

    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(kBufferMs * bytesPerMs);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);

    int error = 0;
    // No server: this fails at once ("Connection refused") and the clip is skipped.
    UniqueSimple stream(pa_simple_new(nullptr, "qingwu", PA_STREAM_PLAYBACK, nullptr, "clip", &spec,
                                      nullptr, &buffer, &error));
    if (!stream) return;

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(clip.samples.data());
    const std::size_t total = clip.samples.size() * sizeof(clip.samples[0]);
    const std::size_t chunk = std::max(frameBytes, kChunkMs * bytesPerMs / frameBytes * frameBytes);
    for (std::size_t at = 0; at < total; at += chunk) {
        if (stop) {
            pa_simple_flush(stream.get(), &error);
            return;
        }
        if (pa_simple_write(stream.get(), bytes + at, std::min(chunk, total - at), &error) < 0) {
            return;
        }
    }
    // What is left in the buffer plays out before the stream closes.
    pa_simple_drain(stream.get(), &error);
}

}  // namespace tk::pulse
