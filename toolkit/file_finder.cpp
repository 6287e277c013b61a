#include "toolkit/files.h"

namespace tk {

std::string FileFinder::Next(const std::string& pattern) {
    if (!pattern.empty()) {
        names_ = files_.ListFiles(pattern);
        next_ = 0;
    }
    if (next_ < names_.size()) return names_[next_++];
    // Done: the search is closed, so further empty calls keep returning empty text.
    names_.clear();
    next_ = 0;
    return {};
}

}  // namespace tk
