// Types virtual keys through the backend's key sender, the way the typing does: press, hold
// (a plain sleep, nothing handled), release, then a pause made of 10 ms steps, each ending
// on a deadline counted from the pause's start.
//
// Usage: send_keys [--hold MS] [--pause MS] [--repeat N] [--wait-between-rounds] VK...
// Prints "sent <count>" when done. With --wait-between-rounds it prints "round <n> done" after
// each round but the last and waits for a line on its input before the next one, so that a
// test can change the keyboard layout while the sender runs.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/backend.h"

namespace {

constexpr int kPauseStepMs = 10;

struct Options {
    int holdMs = 20;
    int pauseMs = 20;
    int repeat = 1;
    bool waitBetweenRounds = false;
    std::vector<unsigned> keys;
};

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text && *end == '\0' && value >= low && value <= high;
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        long value = 0;
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--hold" && hasValue && ParseNumber(argv[++i], 0, 60000, value)) {
            options.holdMs = static_cast<int>(value);
        } else if (arg == "--pause" && hasValue && ParseNumber(argv[++i], 0, 60000, value)) {
            options.pauseMs = static_cast<int>(value);
        } else if (arg == "--repeat" && hasValue && ParseNumber(argv[++i], 1, 100000, value)) {
            options.repeat = static_cast<int>(value);
        } else if (arg == "--wait-between-rounds") {
            options.waitBetweenRounds = true;
        } else if (ParseNumber(argv[i], 0, 255, value)) {
            options.keys.push_back(static_cast<unsigned>(value));
        } else {
            return false;
        }
    }
    return !options.keys.empty();
}

void Pause(tk::Clock& clock, int totalMs) {
    std::int64_t start = clock.NowMs();
    for (int elapsed = kPauseStepMs; elapsed - kPauseStepMs < totalMs; elapsed += kPauseStepMs) {
        clock.SleepUntilMs(start + elapsed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: send_keys [--hold MS] [--pause MS] [--repeat N] "
                     "[--wait-between-rounds] VK...\n");
        return 2;
    }
    auto backend = tk::CreateBackend(argc, argv);
    tk::Clock& clock = backend->GetClock();
    tk::KeySender& keys = backend->GetKeySender();
    int sent = 0;
    for (int round = 0; round < options.repeat; ++round) {
        if (round > 0 && options.waitBetweenRounds) {
            std::printf("round %d done\n", round);
            std::fflush(stdout);
            int c = 0;
            while ((c = std::getchar()) != EOF && c != '\n') {
            }
        }
        for (unsigned key : options.keys) {
            keys.Send(key, false);
            clock.SleepMs(options.holdMs);
            keys.Send(key, true);
            Pause(clock, options.pauseMs);
            ++sent;
        }
    }
    std::printf("sent %d\n", sent);
    return 0;
}
