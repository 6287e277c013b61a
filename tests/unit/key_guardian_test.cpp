// What the key guardian makes of the program's messages: the keys still down and the keycodes
// still lent when the pipe closes, whatever sizes the reads come in.
#include "toolkit/key_guardian.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using tk::HeldKey;
using tk::LentKeycode;

// A message to the guardian: a key down or up, or a keycode lent or returned.
struct Told {
    std::variant<HeldKey, LentKeycode> what;
    bool on = true;  // down, or lent
};

std::string Messages(const std::vector<Told>& told) {
    std::string bytes;
    for (const Told& t : told) {
        const tk::GuardianMessage message = std::visit(
            [&](const auto& what) { return tk::MakeGuardianMessage(what, t.on); }, t.what);
        bytes.append(message.data(), message.size());
    }
    return bytes;
}

// A ledger that has read `bytes` in reads of `chunk` bytes, as a pipe may deliver them.
tk::HeldKeyLedger ReadInChunks(const std::string& bytes, size_t chunk) {
    tk::HeldKeyLedger ledger;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        ledger.Read(bytes.data() + at, std::min(chunk, bytes.size() - at));
    }
    return ledger;
}

TEST(KeyGuardianTest, KeysStillDownAreThoseWithoutTheirReleaseWhateverTheReadSizes) {
    const HeldKey a{38}, shift{50}, left{0x25, 0x4B, true}, numpad{0x61, 0x4F, false};
    const HeldKey noRepeat{38, 0, false, true};
    struct Case {
        const char* what;
        std::vector<Told> sent;
        std::vector<HeldKey> down;
    };
    const std::vector<Case> cases = {
        {"nothing sent", {}, {}},
        {"pressed and released", {{a, true}, {a, false}}, {}},
        {"killed during the hold", {{a, true}, {a, false}, {left, true}}, {left}},
        {"the scan code and extended flag are kept", {{numpad, true}}, {numpad}},
        {"a repeat switched off for the hold is kept, to be put back",
         {{noRepeat, true}},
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
            const tk::HeldKeyLedger ledger = ReadInChunks(bytes, chunk);
            EXPECT_EQ(ledger.Down(), c.down);
        }
    }
}

TEST(KeyGuardianTest, KeycodesStillLentAreThoseNotReturnedWhateverTheReadSizes) {
    // Keysyms with every byte in use: the order of the bytes counts.
    const LentKeycode a{255, 0x61, 0}, wide{254, 0x1000430, 0x12345678}, again{255, 0x62, 0};
    const HeldKey onA{255, 0, false, true};
    struct Case {
        const char* what;
        std::vector<Told> told;
        std::vector<LentKeycode> lent;
        std::vector<HeldKey> down;
    };
    const std::vector<Case> cases = {
        {"lent, pressed, killed in the hold", {{a}, {onA}}, {a}, {onA}},
        {"lent and returned after the release", {{a}, {onA}, {onA, false}, {a, false}}, {}, {}},
        {"every byte of both keysyms is kept", {{wide}}, {wide}, {}},
        {"returned, the other one still lent", {{a}, {wide}, {a, false}}, {wide}, {}},
        {"lent again without its return keeps what it had first",
         {{LentKeycode{255, 0x61, 7}}, {again}},
         {LentKeycode{255, 0x62, 7}},
         {}},
        {"a return of a keycode never lent", {{a, false}, {wide}}, {wide}, {}},
        {"keys told between loans are kept apart",
         {{onA}, {wide}, {onA, false}, {a}},
         {wide, a},
         {}},
    };
    for (const Case& c : cases) {
        const std::string bytes = Messages(c.told);
        for (size_t chunk = 1; chunk <= 11; ++chunk) {
            SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(chunk));
            const tk::HeldKeyLedger ledger = ReadInChunks(bytes, chunk);
            EXPECT_EQ(ledger.Lent(), c.lent);
            EXPECT_EQ(ledger.Down(), c.down);
        }
    }
}

TEST(KeyGuardianTest, AMessageCutOffByTheEndCountsForNothing) {
    for (const Told& told : {Told{HeldKey{38}}, Told{LentKeycode{200, 0x61, 0}}}) {
        tk::HeldKeyLedger ledger;
        const std::string bytes = Messages(std::vector<Told>{told});
        ledger.Read(bytes.data(), bytes.size() - 1);
        EXPECT_TRUE(ledger.Down().empty());
        EXPECT_TRUE(ledger.Lent().empty());
    }
}

TEST(KeyGuardianTest, UnknownMessagesChangeNothing) {
    tk::HeldKeyLedger ledger;
    const std::string bytes = Messages({{HeldKey{38}, true}}) + std::string("X\x26\0\0\0", 5);
    ledger.Read(bytes.data(), bytes.size());
    EXPECT_EQ(ledger.Down(), std::vector<HeldKey>{HeldKey{38}});
}

}  // namespace
