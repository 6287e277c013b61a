#include "common/send_lead.h"

#include <algorithm>

std::int64_t SendLead::Us() const {
    if (count_ == 0) return 0;
    std::array<std::int64_t, 15> sorted = recent_;
    auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
    auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
    std::nth_element(sorted.begin(), middle, end);
    return std::clamp<std::int64_t>(*middle, 0, kMostUs);
}

void SendLead::Note(std::int64_t lateUs) {
    recent_[next_] = lateUs;
    next_ = (next_ + 1) % recent_.size();
    count_ = std::min(count_ + 1, recent_.size());
}
