// The Linux on-time guard against the kernel itself: what scheduling the guarded thread gets
// under the limits this process was started with, read back from /proc, and that all of it is
// put back. The wrapper (realtime_guard_check.sh) starts it as root and as an ordinary user
// with and without grants, and says through QW_EXPECT what the guard should get there:
//   rr:N     round-robin real-time at priority N
//   nice:N   the normal policy at nice N
//   none     nothing changed
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "toolkit/posix/thread_scheduling.h"
#include "toolkit/qt/realtime_guard.h"
#include "toolkit/qt/realtime_kit.h"

namespace {

struct Seen {
    int policy = -1;
    int priority = -1;
    int nice = 99;
};

// Fields 19 (nice), 40 (rt_priority) and 41 (policy) of /proc/self/task/<tid>/stat.
Seen SeenByProc(long tid) {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(file, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));  // after "pid (comm) "
    std::string field;
    Seen seen;
    for (int number = 3; rest >> field; ++number) {
        if (number == 19) seen.nice = std::stoi(field);
        if (number == 40) seen.priority = std::stoi(field);
        if (number == 41) seen.policy = std::stoi(field);
    }
    return seen;
}

struct Expected {
    int policy = SCHED_OTHER;
    int priority = 0;
    int nice = 0;
};

Expected ExpectedWhileGuarded() {
    const std::string expect = std::getenv("QW_EXPECT") ? std::getenv("QW_EXPECT") : "";
    Expected e;
    if (expect.rfind("rr:", 0) == 0) {
        e.policy = SCHED_RR;
        e.priority = std::stoi(expect.substr(3));
    } else if (expect.rfind("nice:", 0) == 0) {
        e.nice = std::stoi(expect.substr(5));
    } else {
        EXPECT_EQ(expect, "none") << "QW_EXPECT must say what the guard gets";
    }
    return e;
}

class RealtimeGuardTest : public ::testing::Test {
protected:
    tk::qt::RealtimeKit kit;
};

TEST_F(RealtimeGuardTest, TheGuardedThreadGetsWhatItsLimitsAllowAndGivesItAllBack) {
    const Expected want = ExpectedWhileGuarded();
    const long tid = tk::posix::CurrentThreadId();
    ASSERT_EQ(SeenByProc(tid).policy, SCHED_OTHER);
    ASSERT_EQ(SeenByProc(tid).nice, 0);
    for (int round = 0; round < 2; ++round) {  // a second code gets the same again
        SCOPED_TRACE(round);
        {
            tk::qt::RealtimeGuard guard(kit);
            const Seen during = SeenByProc(tid);
            EXPECT_EQ(during.policy, want.policy);
            EXPECT_EQ(during.priority, want.priority);
            EXPECT_EQ(during.nice, want.nice);
        }
        const Seen after = SeenByProc(tid);
        EXPECT_EQ(after.policy, SCHED_OTHER);
        EXPECT_EQ(after.priority, 0);
        EXPECT_EQ(after.nice, 0);
    }
}

TEST_F(RealtimeGuardTest, OnlyTheGuardedThreadIsRaisedNotTheRestOfTheProcess) {
    const Expected want = ExpectedWhileGuarded();
    const long mainTid = tk::posix::CurrentThreadId();
    Seen typing, mainDuring;
    std::thread other([&] {
        tk::qt::RealtimeGuard guard(kit);
        typing = SeenByProc(tk::posix::CurrentThreadId());
        mainDuring = SeenByProc(mainTid);
    });
    other.join();
    EXPECT_EQ(typing.policy, want.policy);
    EXPECT_EQ(typing.nice, want.nice);
    EXPECT_EQ(mainDuring.policy, SCHED_OTHER);
    EXPECT_EQ(mainDuring.nice, 0);
}

TEST_F(RealtimeGuardTest, AThreadStartedRealtimeByTheUserIsLeftAsItIs) {
    // Run only where the process has a real-time grant of priority 2 at least.
    sched_param param{};
    param.sched_priority = 2;
    ASSERT_EQ(sched_setscheduler(0, SCHED_FIFO, &param), 0);
    {
        tk::qt::RealtimeGuard guard(kit);
        EXPECT_EQ(SeenByProc(tk::posix::CurrentThreadId()).policy, SCHED_FIFO);
    }
    const Seen after = SeenByProc(tk::posix::CurrentThreadId());
    EXPECT_EQ(after.policy, SCHED_FIFO);
    EXPECT_EQ(after.priority, 2);
    param.sched_priority = 0;
    sched_setscheduler(0, SCHED_OTHER, &param);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the system bus connection wants one
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
