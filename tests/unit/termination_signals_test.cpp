// The termination signals of the Linux build, each run in a child process of its own so that
// its signal dispositions and its end are the child's: a first signal is noted for an orderly
// end, a second ends the process at once, and a signal ignored at the start stays ignored.
#include "toolkit/posix/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// How a child ended: its exit code, or the number of the signal that ended it (negated).
int RunInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return 1000;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// Exit codes of the children below.
constexpr int kNoted = 10;
constexpr int kNotNoted = 11;
constexpr int kStillRunning = 12;
constexpr int kNotInstalled = 13;

TEST(TerminationSignalsTest, FirstSignalIsNotedAndTheSecondEndsAtOnce) {
    for (int first : {SIGTERM, SIGINT, SIGHUP}) {
        for (int second : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            int ended = RunInChild([first, second] {
                tk::posix::TerminationSignals signals;
                if (!signals.Installed()) return kNotInstalled;
                raise(first);
                if (!signals.Arrived()) return kNotNoted;
                // A shutdown that hangs: only the second signal can end it.
                raise(second);
                return kStillRunning;
            });
            EXPECT_EQ(ended, -second);
        }
    }
}

TEST(TerminationSignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
    int ended = RunInChild([] {
        signal(SIGHUP, SIG_IGN);
        int result = kStillRunning;
        {
            tk::posix::TerminationSignals signals;
            if (!signals.Installed()) return kNotInstalled;
            raise(SIGHUP);
            raise(SIGHUP);
            if (signals.Arrived()) return kNoted;
            // The others are still caught.
            raise(SIGTERM);
            if (!signals.Arrived()) return kNotNoted;
        }
        // And it is still ignored once the signals are given back.
        struct sigaction now {};
        sigaction(SIGHUP, nullptr, &now);
        if (now.sa_handler != SIG_IGN) return kNotNoted;
        return result;
    });
    EXPECT_EQ(ended, kStillRunning);
}

TEST(TerminationSignalsTest, AHoldEndsWhenASignalComes) {
    int ended = RunInChild([] {
        tk::posix::TerminationSignals signals;
        if (!signals.Installed()) return kNotInstalled;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::int64_t nowUs = now.tv_sec * 1000000LL + now.tv_nsec / 1000;
        if (fork() == 0) {
            usleep(50000);
            kill(getppid(), SIGTERM);
            _exit(0);
        }
        // A day's hold, cut short by the signal.
        bool full = signals.SleepUntilUs(nowUs + 86400LL * 1000000);
        wait(nullptr);
        return full ? kNotNoted : kNoted;
    });
    EXPECT_EQ(ended, kNoted);
}

}  // namespace
