// The progress box of the shake and defocus correction, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <string>

#include "afxwin.h"
#include "api/page_image_deblur.h"
#include "globalmem.h"
#include "ostrane/ostrane.h"
#include "res/ostrane_resources.h"
#include "testing/page_image_fixture.h"

namespace {

// Checks the percent box in two ways. The first test creates the box itself, passes it to
// reportCorrectionProgress and reads the text back with itemText, while the second lets
// correctShakeAndDefocus run and compares the count of top-level widgets before and after.
std::string itemText(CDialog& box, UINT id) {
    CString text;
    box.GetDlgItemText(static_cast<int>(id), text);
    return std::string(static_cast<LPCTSTR>(text));
}

TEST(DeblurProgressTest, ShowsThePercentAndAsksToStopOutsideItsRange) {
    CDialog box(ostrane::res::deblurProgressBox(), nullptr);
    ASSERT_TRUE(box.CreateIndirect(ostrane::res::deblurProgressBox(), nullptr));
    struct Row {
        int percent;
        const char* shown;
        int answer;
    };
    // The text follows the number even outside 0 to 100; only the answer changes, so 100 still
    // gives 0 while 101 and -3 give 1.
    for (const Row& row : {Row{0, "0 ％", 0}, Row{57, "57 ％", 0}, Row{100, "100 ％", 0}, Row{101, "101 ％", 1},
                           Row{-3, "-3 ％", 1}}) {
        SCOPED_TRACE(row.percent);
        EXPECT_EQ(ostrane::reportCorrectionProgress(&box, row.percent), row.answer);
        EXPECT_EQ(itemText(box, ostrane::res::kDeblurPercentId), row.shown);
    }
    CString caption;
    box.GetWindowText(caption);
    EXPECT_EQ(std::string(static_cast<LPCTSTR>(caption)), "レイアウト処理中");
    box.DestroyWindow();
}

// The box stands while the correction runs and is gone when it returns.
TEST(DeblurProgressTest, TheCorrectionLeavesNoBoxBehind) {
    ShowMessage(1);
    // Widgets queued for deletion still count as top-level, so the queue is emptied before both
    // counts; otherwise leftovers of an earlier test would shift the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto before = QApplication::topLevelWidgets().size();
    HGLOBAL dib = page_fixture::makeDib(24, 120, 80, {}, [](int x, int y) { return (x / 5 + y / 7) % 2 ? 0x303030u : 0xE0E0E0u; });
    EXPECT_EQ(ostrane::correctShakeAndDefocus(dib, 2), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    GlobalFree(dib);
}

}  // namespace
