#include "about/about_links.h"

#include <array>
#include <cctype>

namespace {

// The project's pages live under a name of its own (a reserved top-level domain), so no
// link can ever lead to somebody else's site or mailbox; the two searches go to a public
// search engine.
constexpr std::array<AboutLink, 6> kLinks{{
    {"developerLink", "苏木",
     "https://cn.bing.com/search?q=%E8%8B%8F%E6%9C%A8%20%E6%9D%BE%E5%B2%9A%E9%94%AE%E5%AE%9D"},
    {"blogLink", "松岚工坊", "https://blog.slkb.test/"},
    {"mailLink", "sumu@slkb.test", "mailto:sumu@slkb.test"},
    {"messagingLink", "8250826", "https://im.slkb.test/chat?uin=8250826"},
    {"regionLink", "福建 武夷山",
     "https://cn.bing.com/search?q="
     "%E8%8B%8F%E6%9C%A8%20%E7%A6%8F%E5%BB%BA%20%E6%AD%A6%E5%A4%B7%E5%B1%B1"},
    {"titleLink", "松岚键宝 通用版 v2", "https://blog.slkb.test/songlan-jianbao/"},
}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::span<const AboutLink> AboutLinks() {
    return kLinks;
}

bool IsOpenableTarget(std::string_view target) {
    // Printable ASCII only: a space or control character could split the address.
    for (char c : target) {
        if (c <= ' ' || c > '~') return false;
    }
    for (std::string_view scheme : {"https://", "http://", "mailto:"}) {
        if (StartsWithNoCase(target, scheme)) return target.size() > scheme.size();
    }
    return false;
}
