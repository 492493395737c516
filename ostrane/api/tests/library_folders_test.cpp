/*
 * Checks how SetFolderPath stores a folder by its kind number and which calls it refuses. The
 * results are read straight from the library state, which is shared by the whole process, so
 * values stay set from one call to the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "records/status.h"  // for kBadFolderKind, kFolderPathTooLong
#include "records/library_state.h"
#include "ostrane/ostrane.h"

namespace {

using ostrane::libraryState;

TEST(SetFolderPathTest, KindsChooseTheirFolder)
{
    auto& state = libraryState();
    EXPECT_EQ(SetFolderPath(1, "/one"), 0);
    EXPECT_EQ(SetFolderPath(2, "/work"), 0);
    EXPECT_STREQ(state.workDataFolder, "/work");
    // Kinds 2 and 3 share one folder: the later call wins.
    EXPECT_EQ(SetFolderPath(3, "/appdata"), 0);
    EXPECT_STREQ(state.workDataFolder, "/appdata");
    EXPECT_EQ(SetFolderPath(4, "/templates"), 0);
    EXPECT_STREQ(state.templateFolder, "/templates");
    EXPECT_STREQ(state.folderKind1, "/one");
}

TEST(SetFolderPathTest, RefusalsChangeNothing)
{
    // The capacity counts the terminator, so the longest path that fits is one character shorter.
    const std::string longest(ostrane::kPathCapacity - 1, 'a');
    const std::string tooLong(ostrane::kPathCapacity, 'b');
    struct Row {
        const char* name;
        std::int16_t kind;
        const char* path;
        int expected;
        const char* folderAfter;
    };
    // A null path is refused with the code for a path that is too long, whereas an empty path is
    // accepted and clears the folder.
    const Row rows[] = {
        {"kind 0", 0, "/x", ostrane::kBadFolderKind, "/before"},
        {"kind 5", 5, "/x", ostrane::kBadFolderKind, "/before"},
        {"negative kind", -3, "/x", ostrane::kBadFolderKind, "/before"},
        {"260 bytes with terminator fit", 2, longest.c_str(), 0, longest.c_str()},
        {"261 bytes do not fit", 2, tooLong.c_str(), ostrane::kFolderPathTooLong, "/before"},
        {"null path", 3, nullptr, ostrane::kFolderPathTooLong, "/before"},
        {"empty path clears", 3, "", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Kind 2 writes the same buffer that kind 3 uses, so this gives every row a known value; a
        // refused call must leave it in place.
        ASSERT_EQ(SetFolderPath(2, "/before"), 0);
        EXPECT_EQ(SetFolderPath(row.kind, row.path), row.expected);
        EXPECT_STREQ(libraryState().workDataFolder, row.folderAfter);
    }
}

}  // namespace
