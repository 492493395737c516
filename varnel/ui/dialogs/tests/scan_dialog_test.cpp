/*
 * Runs CheckDuplexEntries over a table of entries and compares DuplexEntryMessage with its exact
 * texts. Each table row is traced by name, so a failure tells which entry caused it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/dialogs/scan_dialogs.h"

namespace varnel {
namespace {

TEST(DuplexEntries, AreCheckedInTheDialogsOrder) {
    struct Case {
        const char* name;
        bool backs;
        const char* start;
        const char* documentName;
        DuplexEntryError expected;
        int badChar;
    };
    // The row with page 0 and no name breaks two rules at once and expects kOutOfRange, which
    // fixes the range check as the earlier one.
    const Case cases[] = {
        {"fronts from 1", false, "1", "minutes", DuplexEntryError::kDuplexOk, -1},
        {"backs from 6", true, "6", "議事録", DuplexEntryError::kDuplexOk, -1},
        {"page 0", false, "0", "minutes", DuplexEntryError::kOutOfRange, -1},
        {"page 65536", false, "65536", "minutes", DuplexEntryError::kOutOfRange, -1},
        {"empty page", false, "", "minutes", DuplexEntryError::kOutOfRange, -1},
        {"not a number", false, "3a", "minutes", DuplexEntryError::kOutOfRange, -1},
        {"fronts from an even page", false, "2", "minutes", DuplexEntryError::kNeedsOdd, -1},
        {"backs from an odd page", true, "3", "minutes", DuplexEntryError::kNeedsEven, -1},
        {"the range before the name", false, "0", "", DuplexEntryError::kOutOfRange, -1},
        {"no name", false, "1", "", DuplexEntryError::kNoName, -1},
        {"a slash after two wide characters", false, "1", "議事/録", DuplexEntryError::kForbiddenChar, 2},
        {"a vertical bar first", true, "2", "|x", DuplexEntryError::kForbiddenChar, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // badChar starts at -1, the value expected by the rows without a forbidden character.
        int start = 0, badChar = -1;
        EXPECT_EQ(CheckDuplexEntries(c.backs, c.start, c.documentName, start, badChar), c.expected);
        // The position counts characters, not UTF-8 bytes: the slash in 議事/録 is expected at 2,
        // though six bytes precede it.
        EXPECT_EQ(badChar, c.badChar);
        // start is compared only for accepted entries; the test asks nothing of it after a
        // refusal.
        if (c.expected == DuplexEntryError::kDuplexOk) {
            EXPECT_EQ(std::to_string(start), c.start);
        }
    }
}

TEST(DuplexEntries, MessagesNameTheRuleBroken) {
    EXPECT_EQ(DuplexEntryMessage(DuplexEntryError::kOutOfRange), "1 から 65535 までの整数を入力してください。");
    EXPECT_EQ(DuplexEntryMessage(DuplexEntryError::kForbiddenChar),
              "原稿名には次の文字は使えません。\n\\/:*?\"<>|");
    EXPECT_EQ(DuplexEntryMessage(DuplexEntryError::kDuplexOk), "");
}

}  // namespace
}  // namespace varnel
