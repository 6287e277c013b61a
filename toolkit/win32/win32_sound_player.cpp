#include "toolkit/win32/win32_sound_player.h"

#include <windows.h>
// mmsystem.h needs the types of windows.h.
#include <mmsystem.h>

#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

namespace {

// How often a playing clip looks at its stop flag while it waits for the device.
constexpr DWORD kStopPollMs = 10;

// An open waveOut stream; closing it first returns any buffer still queued.
class WaveOutStream {
public:
    WaveOutStream(const WAVEFORMATEX& format, HANDLE doneEvent) {
        if (waveOutOpen(&handle_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(doneEvent), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            handle_ = nullptr;
        }
    }
    ~WaveOutStream() {
        if (!handle_) return;
        waveOutReset(handle_);
        waveOutClose(handle_);
    }
    WaveOutStream(const WaveOutStream&) = delete;
    WaveOutStream& operator=(const WaveOutStream&) = delete;

    HWAVEOUT Get() const { return handle_; }

private:
    HWAVEOUT handle_ = nullptr;
};

// A buffer prepared for a stream; it must be returned by the device (done, or reset) before
// it is unprepared.
class PreparedBuffer {
public:
    PreparedBuffer(HWAVEOUT stream, const void* data, DWORD bytes) : stream_(stream) {
        header_.lpData = static_cast<LPSTR>(const_cast<void*>(data));
        header_.dwBufferLength = bytes;
        prepared_ = waveOutPrepareHeader(stream_, &header_, sizeof header_) == MMSYSERR_NOERROR;
    }
    ~PreparedBuffer() {
        if (!prepared_) return;
        if (!Done()) waveOutReset(stream_);
        waveOutUnprepareHeader(stream_, &header_, sizeof header_);
    }
    PreparedBuffer(const PreparedBuffer&) = delete;
    PreparedBuffer& operator=(const PreparedBuffer&) = delete;

    bool Prepared() const { return prepared_; }
    WAVEHDR* Header() { return &header_; }
    // The device sets WHDR_DONE from its own thread.
    bool Done() const {
        return (static_cast<const volatile DWORD&>(header_.dwFlags) & WHDR_DONE) != 0;
    }

private:
    HWAVEOUT stream_;
    WAVEHDR header_{};
    bool prepared_ = false;
};

}  // namespace

void LoadWaveOutDrivers() {
    waveOutGetNumDevs();
}

void PlayOnWaveOut(const DecodedWav& clip, const std::atomic<bool>& stop) {
    if (clip.samples.empty()) return;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(clip.channels);
    format.nSamplesPerSec = static_cast<DWORD>(clip.sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(2 * clip.channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    // Signalled when the stream opens, when the buffer is done, and when it closes.
    UniqueKernelHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event) return;
    WaveOutStream stream(format, event.get());
    if (!stream.Get()) return;  // no device: MMSYSERR_BADDEVICEID
    PreparedBuffer buffer(stream.Get(), clip.samples.data(),
                          static_cast<DWORD>(clip.samples.size() * sizeof(clip.samples[0])));
    if (!buffer.Prepared()) return;
    if (waveOutWrite(stream.Get(), buffer.Header(), sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return;
    while (!buffer.Done() && !stop) WaitForSingleObject(event.get(), kStopPollMs);
    // On a stop, the buffer's destructor resets the stream, which ends playback at once.
}

}  // namespace tk::win32
