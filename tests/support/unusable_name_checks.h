#pragma once
// Checks shared by the file-service tests of both platforms.

#include <gtest/gtest.h>

#include <string>

#include "toolkit/files.h"

namespace test {

// Every operation on a name the platform cannot spell fails, and touches nothing:
// `existing` is a file that must not be renamed to it.
inline void ExpectEveryOperationFails(tk::FileSystem& files, const std::string& bad,
                                      const std::string& existing) {
    SCOPED_TRACE("name of " + std::to_string(bad.size()) + " bytes");
    EXPECT_FALSE(files.WriteBytes(bad, "x"));
    EXPECT_EQ(files.ReadBytes(bad), std::nullopt);
    EXPECT_FALSE(files.Exists(bad));
    EXPECT_FALSE(files.Delete(bad));
    EXPECT_EQ(files.MoveToTrash(bad), tk::TrashResult::kFailed);
    EXPECT_FALSE(files.Rename(existing, bad));
    EXPECT_FALSE(files.SetCurrentDirectory(bad));
}

}  // namespace test
