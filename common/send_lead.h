#pragma once
// A key goes out a little after the wait before it ends: the thread's wake-up and the
// sender's own work, a few tenths of a millisecond measured at every key. Holds and pauses
// end that much earlier, so that they last what was asked, not that much more. The lead is
// the median of the last keys' lateness, so that one late wake-up (a busy machine) does not
// move it, and never more than a millisecond.

#include <array>
#include <cstdint>

class SendLead {
public:
    // How much earlier the next wait should end, in microseconds.
    std::int64_t Us() const;
    // A key went out `lateUs` after the end its wait was aimed at (already early by Us()).
    void Note(std::int64_t lateUs);

private:
    static constexpr std::int64_t kMostUs = 1000;
    std::array<std::int64_t, 15> recent_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};
