#pragma once
// What one change of an edit box's text put in, found by comparing the text before and after
// it: the longest common beginning and end, on GBK character boundaries.

#include <cstddef>
#include <string>

namespace tk {

struct TextInsertion {
    std::size_t position = 0;  // byte offset of the change in both texts
    std::string removed;       // what stood there before (a replaced selection)
    std::string inserted;      // what stands there now; empty for a pure deletion
};

TextInsertion FindInsertion(const std::string& before, const std::string& after);

}  // namespace tk
