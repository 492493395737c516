// Conversions and questions the main window answers for other windows, and
// its status bar panes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/frame_services.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

// Codes 1002 and 1056 are the ends of a range, with 1001 and 1057 just outside it; 1100 is
// accepted on its own.
TEST(FrameServices, LanguageCodesAndCommands) {
    struct Row {
        int code;
        int command;
    } const rows[] = {
        {1002, kCmdLangEuropeanFirst}, {1056, kCmdLangEuropeanDialogLast}, {1100, kCmdLangEuropeanMulti},
        {1001, -1}, {1057, -1}, {0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(LanguageCodeToCommandId(row.code), row.command);
        // A row with -1 has no command to convert back, so only the others are checked as a round
        // trip.
        if (row.command != -1) {
            EXPECT_EQ(CommandIdToLanguageCode(row.command), row.code);
        }
    }
    EXPECT_EQ(CommandIdToLanguageCode(kCmdLangOther), -1) << "other languages have no code";
    EXPECT_EQ(CommandIdToLanguageCode(kCmdLangJapaneseMixed), -1);
}

// The divisor is the lower part of the scale, so smaller text means a larger number: direction 0
// goes from 1 to 2, direction 1 from 12 to 8. At either end, or for a divisor that is no step, the
// value comes back unchanged.
TEST(FrameServices, TextZoomSteps) {
    struct Row {
        const char* name;
        int divisor;
        int direction;
        int stepped;
    } const rows[] = {
        {"smaller text from 1/1", 1, 0, 2},
        {"stays at the smallest", 16, 0, 16},
        {"stays at the largest", 1, 1, 1},
        {"larger text from 1/12", 12, 1, 8},
        {"a divisor outside the steps", 7, 0, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StepTextZoomDivisor(row.divisor, row.direction), row.stepped);
    }
    EXPECT_EQ(TextZoomCommandToDivisor(kCmdTextScaleFirst + 8), 16);
    EXPECT_EQ(TextZoomCommandToDivisor(kCmdTextScaleLast), 1) << "not a zoom command";
    EXPECT_EQ(TextZoomDivisorToCommandId(12), kCmdTextScaleFirst + 7);
    // An unknown divisor such as 7 falls back to the first zoom command instead of reporting an
    // error.
    EXPECT_EQ(TextZoomDivisorToCommandId(7), kCmdTextScaleFirst);
}

TEST(FrameServices, ShortListsSkipEmptyItems) {
    // The 9s are markers that reveal which slots the parser wrote.
    short values[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseShortList("1,,2,", values), 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 9) << "slots after the list keep their values";
    // The span's size is the limit: of six numbers two are stored, and the result counts those
    // stored.
    EXPECT_EQ(ParseShortList("5,6,7,8,9,10", std::span<short>(values, 2)), 2) << "no more than the slots";
}

TEST(FrameServices, ColourSchemes) {
    COLORREF top = 0;
    COLORREF bottom = 0;
    GetColorSchemeColors(1, top, bottom);
    EXPECT_EQ(top, 0xFFFFFFu);
    // A COLORREF keeps red in the low byte, then green, then blue, so this is 0xF9D2C3.
    EXPECT_EQ(bottom, 195u | (210u << 8) | (249u << 16));
    GetColorSchemeColors(5, top, bottom);
    EXPECT_EQ(top, 255u | (255u << 8) | (239u << 16));
    GetColorSchemeColors(0, top, bottom);
    EXPECT_EQ(top, bottom) << "no scheme: the menu colour for both";
}

TEST(FrameServices, FoldersAndTheirEntries) {
    const std::string folder = testing::freshFolder("entries");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // entries are counted.
    std::ofstream(folder + "/a.tif") << "x";
    std::filesystem::create_directory(folder + "/sub");
    EXPECT_EQ(IsFolder(folder.c_str()), 1);
    EXPECT_EQ(IsFolder((folder + "/a.tif").c_str()), 0);
    EXPECT_EQ(CountFolderEntries(folder.c_str()), 2);
    // A missing folder gives -99, which can't be mistaken for a count.
    EXPECT_EQ(CountFolderEntries((folder + "/missing").c_str()), -99);
}

class FrameWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(frame.LoadFrame(0)); }
    CMainFrame frame;
};

TEST_F(FrameWindow, PagePaneShowsPageNumbersOrTheResolution) {
    // Negative numbers are shown as 0, and each number is right-aligned in five columns.
    frame.ShowPageNumber(-1, -1);
    EXPECT_EQ(frame.GetStatusText(1), "    0/    0 ページ             ");
    frame.ShowImageResolution(400);
    EXPECT_EQ(frame.GetStatusText(1), "     400 DPI               ") << "the resolution replaces the page number";
    frame.ShowPageNumber(3, 12);
    EXPECT_EQ(frame.GetStatusText(1), "    3/   12 ページ             ");
}

}  // namespace
}  // namespace varnel
