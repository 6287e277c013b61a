#include "toolkit/text_insertion.h"

#include <string_view>
#include <vector>

namespace tk {
namespace {

bool IsLeadByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

// Offsets where the characters of the text begin, and the end of the text last. A lead byte
// takes the next byte with it, so a trail byte is never mistaken for a character of its own.
std::vector<std::size_t> CharacterOffsets(const std::string& text) {
    std::vector<std::size_t> offsets;
    std::size_t i = 0;
    while (i < text.size()) {
        offsets.push_back(i);
        i += (IsLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1;
    }
    offsets.push_back(text.size());
    return offsets;
}

// The character that starts at offsets[k].
std::string_view CharacterAt(const std::string& text, const std::vector<std::size_t>& offsets,
                             std::size_t k) {
    return std::string_view(text).substr(offsets[k], offsets[k + 1] - offsets[k]);
}

}  // namespace

TextInsertion FindInsertion(const std::string& before, const std::string& after) {
    std::vector<std::size_t> old = CharacterOffsets(before);
    std::vector<std::size_t> now = CharacterOffsets(after);
    std::size_t oldCount = old.size() - 1, nowCount = now.size() - 1;

    std::size_t head = 0;
    while (head < oldCount && head < nowCount &&
           CharacterAt(before, old, head) == CharacterAt(after, now, head)) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < oldCount - head && tail < nowCount - head &&
           CharacterAt(before, old, oldCount - 1 - tail) ==
               CharacterAt(after, now, nowCount - 1 - tail)) {
        ++tail;
    }

    TextInsertion change;
    change.position = now[head];
    change.removed = before.substr(old[head], old[oldCount - tail] - old[head]);
    change.inserted = after.substr(now[head], now[nowCount - tail] - now[head]);
    return change;
}

}  // namespace tk
