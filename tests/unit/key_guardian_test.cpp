// What the key guardian makes of the program's messages: the keys still down when the pipe
// closes, whatever sizes the reads come in.
#include "toolkit/key_guardian.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tk::HeldKey;

std::string Messages(const std::vector<std::pair<HeldKey, bool>>& sent) {
    std::string bytes;
    for (const auto& [key, down] : sent) {
        const tk::GuardianMessage message = tk::MakeGuardianMessage(key, down);
        bytes.append(message.data(), message.size());
    }
    return bytes;
}

TEST(KeyGuardianTest, KeysStillDownAreThoseWithoutTheirReleaseWhateverTheReadSizes) {
    const HeldKey a{38}, shift{50}, left{0x25, 0x4B, true}, numpad{0x61, 0x4F, false};
    const HeldKey noRepeat{38, 0, false, true};
    struct Case {
        const char* what;
        std::vector<std::pair<HeldKey, bool>> sent;
        std::vector<HeldKey> down;
    };
    const std::vector<Case> cases = {
        {"nothing sent", {}, {}},
        {"pressed and released", {{a, true}, {a, false}}, {}},
        {"killed during the hold", {{a, true}, {a, false}, {left, true}}, {left}},
        {"the scan code and extended flag are kept", {{numpad, true}}, {numpad}},
        {"a repeat switched off for the hold is kept, to be put back", {{noRepeat, true}},
         {noRepeat}},
        {"two down, the first released", {{a, true}, {shift, true}, {a, false}}, {shift}},
        {"a second down of a held key counts once", {{a, true}, {a, true}, {a, false}}, {}},
        {"a release without its press", {{a, false}, {shift, true}}, {shift}},
        {"the same code with another scan code is another key",
         {{left, true}, {HeldKey{0x25, 0x4B, false}, false}},
         {left}},
    };
    for (const Case& c : cases) {
        const std::string bytes = Messages(c.sent);
        for (size_t chunk = 1; chunk <= 11; ++chunk) {
            SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(chunk));
            tk::HeldKeyLedger ledger;
            for (size_t at = 0; at < bytes.size(); at += chunk) {
                ledger.Read(bytes.data() + at, std::min(chunk, bytes.size() - at));
            }
            EXPECT_EQ(ledger.Down(), c.down);
        }
    }
}

TEST(KeyGuardianTest, AMessageCutOffByTheEndCountsForNothing) {
    tk::HeldKeyLedger ledger;
    const std::string bytes = Messages({{HeldKey{38}, true}});
    ledger.Read(bytes.data(), 3);
    EXPECT_TRUE(ledger.Down().empty());
}

TEST(KeyGuardianTest, UnknownMessagesChangeNothing) {
    tk::HeldKeyLedger ledger;
    const std::string bytes = Messages({{HeldKey{38}, true}}) + std::string("X\x26\0\0\0", 5);
    ledger.Read(bytes.data(), bytes.size());
    EXPECT_EQ(ledger.Down(), std::vector<HeldKey>{HeldKey{38}});
}

}  // namespace
