/*
 * Checks the layout warning and error boxes by the text they leave on stderr. The fixture turns
 * real boxes off and attaches the library once for the suite. Its helper runs a call, checks the
 * return value and hands back the captured trace, in which the tests look for the caption and the
 * message, or for nothing at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codepage.h"
#include "api/layout_messages.h"
#include "api/library_init.h"
#include "msgbox.h"
#include "ostrane/ostrane.h"

namespace {

// Message boxes are off in tests: MessageBoxA writes caption and text to
// stderr and answers OK, so a shown box leaves its trace there.
class LayoutMessagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        win::setMessageBoxesEnabled(false);
        ostrane::attachLibrary();
    }
    // The message switch outlives a test, so it is turned back on here even when an expectation
    // failed.
    void TearDown() override { ShowMessage(1); }

    template <typename Show>
    std::string shown(Show show, int expected)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(show(), expected);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(LayoutMessagesTest, BoxesCarryTheCaptionAndTheirText)
{
    struct Row {
        const char* name;
        std::function<int()> show;
        const char* text;
    };
    // The warning goes in as Shift-JIS but is looked up in the trace as UTF-8. Number 9999 has no
    // string and must fall back to the general text.
    const Row rows[] = {
        {"warning", [] { return ostrane::showLayoutWarning(win::utf8ToSjis("領域が多すぎます").c_str()); },
         "領域が多すぎます"},
        {"error from the string table", [] { return ostrane::showLayoutError(nullptr, 2111); },
         "テンプレートの照合に失敗しました"},
        {"error without a string", [] { return ostrane::showLayoutError(nullptr, 9999); },
         "処理中にエラーが発生しました"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string trace = shown(row.show, IDOK);
        EXPECT_NE(trace.find("ﾚｲｱｳﾄ処理"), std::string::npos) << trace;
        EXPECT_NE(trace.find(row.text), std::string::npos) << trace;
    }
}

TEST_F(LayoutMessagesTest, MessageSwitchOffShowsNothingAndReportsOne)
{
    EXPECT_EQ(ShowMessage(0), 0);
    // IDOK is 1 as well, so the return value cannot tell a suppressed box from an answered one;
    // the empty trace does.
    EXPECT_EQ(shown([] { return ostrane::showLayoutWarning("x"); }, 1), "");
    EXPECT_EQ(shown([] { return ostrane::showLayoutError(nullptr, 2108); }, 1), "");
}

}  // namespace
