// Two scans of the halves of one page joined in the started program as a
// user does it: both pages chosen in the page list by keys, the picture
// window's "画像結合" button, the merge dialog answered by the space bar on its buttons, then
// the merged page recognised with F6 and its text read like the whole scan.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"
#include "ui/picture/picture_frame.h"

namespace varnel {
namespace {

// phototest: 640 x 480 at 200 dpi; the merge's margin is 20 mm at that resolution.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMargin = 200 * 20 * 10 / 254;
// The edit selection is kept in display pixels: the new page's zoom may
// round its edges by a reduction step or two (image pixels).
constexpr int kZoomSlack = 16;
constexpr int kMergeWaitMs = 60000;  // the full-size merge and the new page, sanitised build on a busy machine

class MergedPages : public StartedProgram {
protected:
    void clickToolButton(int id) { clickPictureToolButton(*frame, id, kWindowWaitMs); }
    // Every page of the page list selected with Home and Shift+End.
    void selectAllPagesByKeys() {
        QAbstractItemView* list = focusPageList(*workspace, kWindowWaitMs);
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pageList().selectedItemPages().size() == 2; },
                                    kWindowWaitMs));
    }
};

TEST_F(MergedPages, TheHalvesOfAScanJoinedReadLikeTheWholePage) {
    // The page's top half and its bottom half, scanned apart. (A half
    // scanned upside down is turned upright when it is read in already.)
    const std::string folder = testing::freshFolder("merge_halves");
    const std::string page = testing::sharedPage("phototest.tif");
    const std::string top = folder + "/top.tif", bottom = folder + "/bottom.png";
    ASSERT_EQ(std::system(("convert '" + page + "' -crop 640x240+0+0 +repage '" + top + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert '" + page + "' -crop 640x240+0+240 +repage '" + bottom + "'").c_str()), 0);
    start({top, bottom});
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    picture::COcrDwView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (view = pictureView(*frame)) != nullptr; }, kWindowWaitMs));

    clickToolButton(picture::kCmdImageEditMode);
    selectAllPagesByKeys();
    bool answered = false;
    whenModalUp([&](QWidget& modal) {
        auto& dialog = static_cast<QDialog&>(modal);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("画像結合"));
        // The second image goes below the first; turned round four quarter
        // turns it is as it was.
        for (const char* text : {"右90度回転(&E)", "右90度回転(&E)", "右90度回転(&E)", "右90度回転(&E)", "下(&B)"}) {
            QAbstractButton* button = buttonNamed(dialog, text);
            ASSERT_NE(button, nullptr) << text;
            // The space bar on the focused button, as a keyboard user presses it.
            button->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, kWindowWaitMs)) << text;
            QTest::keyClick(button, Qt::Key_Space);
        }
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
        QAbstractButton* ok = buttonNamed(dialog, "OK");
        ASSERT_NE(ok, nullptr);
        ok->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->hasFocus(); }, kWindowWaitMs));
        QTest::keyClick(ok, Qt::Key_Space);
        answered = true;
    });
    clickToolButton(kCmdMergeImages);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && workspace->pages().entryCount() == 3; }, kMergeWaitMs))
        << modalDescription();
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The new page is shown: the whole scan inside the white margin, its
    // lower half selected for the edit tools.
    const int merged = workspace->pages().GetCurrentPageId();
    document::PageEntry entry{};
    ASSERT_NE(workspace->pages().CopyPageEntry(merged, entry), 0);
    EXPECT_STREQ(std::filesystem::path(entry.sourceName).filename().c_str(), "画像結合003.png");
    EXPECT_EQ(entry.width, kWidth + 2 * kMargin);
    EXPECT_EQ(entry.height, kHeight + 2 * kMargin);
    EXPECT_EQ(entry.resolution, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->imageWidth() == kWidth + 2 * kMargin; }, kWindowWaitMs));
    const RECT selection = view->GetEditSelectionRect();
    EXPECT_NEAR(selection.left, kMargin, kZoomSlack);
    EXPECT_NEAR(selection.top, kMargin + kHeight / 2, kZoomSlack);
    EXPECT_NEAR(selection.right, kMargin + kWidth, kZoomSlack);
    EXPECT_NEAR(selection.bottom, kMargin + kHeight, kZoomSlack);
    // The merged file was only the way in: the page keeps its own image.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(workspace->pages().workFolder()) / "画像結合003.png"));

    clickToolButton(picture::kCmdAreaMode);
    // F6 reads the page selected in the page list: the new one.
    ASSERT_EQ(workspace->pageList().selectedItemPages(), std::vector<std::int16_t>{static_cast<std::int16_t>(merged)});
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_F6);
    ASSERT_TRUE(waitUntilDone(merged));
    const std::string read = workspace->PageTextUtf8(merged);
    const double cer = testing::characterErrorRate("latin", testing::sharedPage("phototest.gold.txt"), read);
    std::printf("merged halves of phototest: CER %.4f\n", cer);
    ASSERT_GE(cer, 0.0);
    EXPECT_LE(cer, 0.02) << read;
}

TEST_F(MergedPages, PagesOfDifferentResolutionsAreRefused) {
    const std::string folder = testing::freshFolder("merge_resolutions");
    const std::string page = testing::sharedPage("phototest.tif");
    const std::string finer = folder + "/finer.tif";
    ASSERT_EQ(std::system(("convert '" + page + "' -units PixelsPerInch -density 300 '" + finer + "'").c_str()), 0);
    start({page, finer});
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureView(*frame) != nullptr; }, kWindowWaitMs));
    // The merge button is one of the image-correction mode's.
    clickToolButton(picture::kCmdImageEditMode);
    selectAllPagesByKeys();
    clickToolButton(kCmdMergeImages);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kWindowWaitMs)) << modalDescription();
    EXPECT_EQ(boxes.front(), "２つの画像のDPIが異なります。同じDPIの画像を選択してください。");
    EXPECT_EQ(workspace->pages().entryCount(), 2) << "no page added";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no merge dialog";
}

}  // namespace
}  // namespace varnel
