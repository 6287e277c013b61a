#include <gtest/gtest.h>

#include "tests/unit/memory_file_system.h"
#include "toolkit/files.h"

namespace {

TEST(FileFinder, PatternThenEmptyCallsUntilEmptyText) {
    test::MemoryFileSystem files;
    files.files = {{"a.秘籍", ""}, {"b.秘籍", ""}, {"c.txt", ""}};
    tk::FileFinder finder(files);

    EXPECT_EQ(finder.Next(""), "");  // no search open yet
    EXPECT_EQ(finder.Next("*.秘籍"), "a.秘籍");
    EXPECT_EQ(finder.Next(""), "b.秘籍");
    EXPECT_EQ(finder.Next(""), "");
    EXPECT_EQ(finder.Next(""), "");  // closed: stays done

    // A new pattern starts a new search, also in the middle of one.
    EXPECT_EQ(finder.Next("*.秘籍"), "a.秘籍");
    EXPECT_EQ(finder.Next("*.txt"), "c.txt");
    EXPECT_EQ(finder.Next(""), "");
    EXPECT_EQ(finder.Next("*.none"), "");
}

}  // namespace
