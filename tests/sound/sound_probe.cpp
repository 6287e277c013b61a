// Plays the embedded clips through this build's real sound player on a schedule, and says
// how long each Play call and the final stop took. The end-to-end sound test records what
// reaches the sound server and compares.
//
//   sound_probe [--stop-after MS] CLIP@MS...
//     CLIP is busy, letter or done; MS is when to start it, from the program's start.
//     Without --stop-after the player is destroyed once every clip has ended; with it, at
//     that time, which cuts off clips still playing.
// Prints "ready after MS ms" (the player's warm-up), one line per clip,
// "play CLIP at MS returned after US us", then
// "stopped after MS ms" (how long destroying the player took) and "ran MS ms".
#include "tests/sound/sound_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "resources/embedded.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scheduled {
    std::string name;
    const std::string* clip;
    int atMs;
};

const std::string* ClipNamed(const std::string& name) {
    if (name == "busy") return &res::BusySound();
    if (name == "letter") return &res::LetterSound();
    if (name == "done") return &res::DoneSound();
    return nullptr;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Usage() {
    std::fprintf(stderr, "usage: sound_probe [--stop-after MS] busy|letter|done@MS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int stopAfterMs = -1;
    std::vector<Scheduled> schedule;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stop-after" && i + 1 < argc) {
            stopAfterMs = std::atoi(argv[++i]);
            continue;
        }
        const auto at = arg.find('@');
        if (at == std::string::npos) return Usage();
        const std::string name = arg.substr(0, at);
        const std::string* clip = ClipNamed(name);
        if (!clip) return Usage();
        schedule.push_back({name, clip, std::atoi(arg.c_str() + at + 1)});
    }
    if (schedule.empty()) return Usage();

    // The schedule starts once the player is ready, as in the program, which makes its
    // player long before the first sound.
    const Clock::time_point created = Clock::now();
    auto player = CreateRealSoundPlayer();
    while (player->PlayingClips() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("ready after %.1f ms\n", MsSince(created));
    const Clock::time_point start = Clock::now();
    for (const Scheduled& item : schedule) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(item.atMs));
        const Clock::time_point before = Clock::now();
        player->Play(*item.clip);
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before);
        std::printf("play %s at %d returned after %lld us\n", item.name.c_str(), item.atMs,
                    static_cast<long long>(took.count()));
    }
    if (stopAfterMs >= 0) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(stopAfterMs));
    } else {
        while (player->PlayingClips() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Clock::time_point stopping = Clock::now();
    player.reset();
    std::printf("stopped after %.1f ms\n", MsSince(stopping));
    std::printf("ran %.1f ms\n", MsSince(start));
    return 0;
}
