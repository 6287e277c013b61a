// The names of the program's own short-lived files, and the exact forms the sweep at start
// removes: nothing a player may have named alike.
#include "toolkit/own_file_names.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnFileNames, TheMadeNamesHaveTheSweptForms) {
    EXPECT_EQ(tk::WriteTempName(0), ".qw-write-00000000");
    EXPECT_EQ(tk::WriteTempName(0x0A1B2C3D), ".qw-write-0a1b2c3d");
    EXPECT_EQ(tk::WriteTempName(0xFFFFFFFF), ".qw-write-ffffffff");
    EXPECT_EQ(tk::ProbeName(4242), ".qw-probe-4242");
    EXPECT_EQ(tk::ProbeName(4294967295UL), ".qw-probe-4294967295");
    for (std::string made : {tk::WriteTempName(0), tk::WriteTempName(0xFFFFFFFF), tk::ProbeName(1),
                             tk::ProbeName(4294967295UL)}) {
        EXPECT_TRUE(tk::IsOwnTemporaryName(made)) << made;
    }
}

TEST(OwnFileNames, OnlyTheExactFormsAreOurs) {
    for (const char* name : {".qw-write-",           // no digits
                             ".qw-write-0a1b2c3",    // seven
                             ".qw-write-0a1b2c3d4",  // nine
                             ".qw-write-0A1B2C3D",   // upper case: never written so
                             ".qw-write-0a1b2c3g",   // not hexadecimal
                             ".qw-write-0a1b2c3d.bak",
                             ".qw-write-notes.txt",
                             ".qw-write-\xC3\xD8\xBC\xAE",
                             ".QW-WRITE-0a1b2c3d",
                             "qw-write-0a1b2c3d",
                             "a.qw-write-0a1b2c3d",
                             ".qw-writer",
                             ".qw-probe-",      // no digits
                             ".qw-probe-0",     // no process has id 0
                             ".qw-probe-0123",  // never a leading zero
                             ".qw-probe-12a",
                             ".qw-probe--12",
                             ".qw-probe-+12",
                             ".qw-probe-12 ",
                             ".qw-probe-12345678901",  // eleven digits: more than 32 bits hold
                             ".qw-probe-notes",
                             ".QW-PROBE-12",
                             "",
                             "target.ini"}) {
        EXPECT_FALSE(tk::IsOwnTemporaryName(name)) << name;
    }
    for (const char* name : {".qw-write-0a1b2c3d", ".qw-write-99999999", ".qw-probe-7",
                             ".qw-probe-4194304", ".qw-probe-1234567890"}) {
        EXPECT_TRUE(tk::IsOwnTemporaryName(name)) << name;
    }
}

}  // namespace
