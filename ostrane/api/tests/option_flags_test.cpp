// The option flags the program sets: what each setter stores and reports.
#include <gtest/gtest.h>

#include "ostrane/ostrane.h"

namespace {

// These setters return the value they stored, not a success code, so setter and getter are held to
// the same number.
TEST(OptionFlagsTest, OptionFlagsStoreWhatTheirSettersAccept) {
    struct Case {
        const char* name;
        int (*set)(int);
        int (*get)();
        int value;
        int stored;
    };
    // Each flag is set to 1 before its 0 row, so that row proves a real change, and the flags end
    // at 0.
    const Case cases[] = {
        {"caption merge: non-zero is 1", SetCaptionMergeFlag, GetCaptionMergeFlag, 5, 1},
        {"caption merge: 0", SetCaptionMergeFlag, GetCaptionMergeFlag, 0, 0},
        {"low quality: negative is 1", SetLowQualityRecog, GetLowQualityRecog, -3, 1},
        {"low quality: 0", SetLowQualityRecog, GetLowQualityRecog, 0, 0},
        {"oblique: non-zero is 1", SetObliqueRecog, GetObliqueRecog, 7, 1},
        {"oblique: 0", SetObliqueRecog, GetObliqueRecog, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(c.value), c.stored);
        EXPECT_EQ(c.get(), c.stored);
    }
    // Only 1 and 2 are stored as given. The 3 follows a stored 1 and must give 0, which shows that
    // an unknown value resets the setting instead of keeping it.
    const struct {
        unsigned value;
        int stored;
    } rejects[] = {{2, 2}, {1, 1}, {3, 0}, {static_cast<unsigned>(-1), 0}, {0, 0}};
    for (const auto& r : rejects) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(SetRejectoutRecog(r.value), r.stored);
        EXPECT_EQ(GetRejectoutRecog(), r.stored);
    }
}

// The GBK engine's language takes only the GBK helper's four values; any
// other keeps the one before.
TEST(OptionFlagsTest, TheGbkLanguageTakesOnlyTheFourLanguages) {
    // Here the setter returns 1 for accepted and 0 for refused, apart from the stored language: 50
    // after 200 returns 0 and leaves 200, while 0 is itself accepted and returns 1.
    const struct {
        const char* name;
        int value;
        int result;
        int stored;
    } steps[] = {
        {"traditional Chinese", 200, 1, 200}, {"an unknown value keeps it", 50, 0, 200},
        {"Korean", 300, 1, 300},               {"negative keeps it", -100, 0, 300},
        {"simplified Chinese", 100, 1, 100},   {"off", 0, 1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(SetGBKLang(s.value), s.result);
        EXPECT_EQ(GetGBKLang(), s.stored);
    }
}

}  // namespace
