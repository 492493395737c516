// The started program turning and straightening its pages as a user does:
// the picture menu's rotation items reached by keys, the spread dialog
// answered on its preview, and the stored page images read back and
// measured by ImageMagick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "base/command_ids.h"
#include "document/page_store.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/dialogs/rotation_dialogs.h"
#include "ui/page_list.h"

namespace varnel {
namespace {

using testing::runCommand;

constexpr int kMenuWaitMs = 10000;

// Runs act on the modal dialog of type T once it is up.
template <class T>
void whenModalUp(const std::function<void(T&)>& act, int triesLeft = 250) {
    constexpr int kRetryMs = 20;
    QTimer::singleShot(kRetryMs, [act, triesLeft] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr && triesLeft > 0) return whenModalUp<T>(act, triesLeft - 1);
        if (dialog != nullptr) act(*dialog);
    });
}

class ProgramRotation : public StartedProgram {
protected:
    std::string imagePath() {
        std::string path;
        workspace->pages().GetPageImagePath(workspace->pages().GetCurrentPageId(), path);
        return path;
    }
    QSize storedSize() {
        document::PageRecord record;
        workspace->pages().GetPageImageInfo(workspace->pages().GetCurrentPageId(), record, false);
        return {record.width, record.height};
    }
    // The skew ImageMagick measures in the rectangle of the stored page
    // image, in degrees (positive: the lines fall to the right).
    double skewOf(const std::string& file, const QRect& r) {
        const std::string crop = std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
                                 std::to_string(r.x()) + "+" + std::to_string(r.y());
        const std::string out =
            runCommand("convert '" + file + "[" + crop + "]' -deskew 40% -format '%[deskew:angle]' info:");
        return std::atof(out.c_str());
    }
    // The main window's menu opened by its mnemonic, then the items' keys.
    void menuKeys(Qt::Key menu, std::initializer_list<Qt::Key> items) {
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kMenuWaitMs));
        QTest::keyClick(window, menu, Qt::AltModifier);
        for (Qt::Key key : items) {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kMenuWaitMs));
            QTest::keyClick(QApplication::activePopupWidget(), key);
        }
    }
    // The status bar names the current page with this size.
    bool statusShows(QSize size) {
        const QString text = QString::fromUtf8("%1 × %2 ピクセル").arg(size.width()).arg(size.height());
        for (QLabel* label : frame->widget()->findChildren<QLabel*>())
            if (label->text().contains(text)) return true;
        return false;
    }
    std::string readBytes(const std::string& file) { return runCommand("convert '" + file + "' gray:- | md5sum"); }
    void straightenSpread(const char* page, int fold);

    QTemporaryDir folder;
};

// The user turns the page right and back left from the menu by keys; the
// page's turn, kept with it in the page store, follows.
TEST_F(ProgramRotation, TurnRightAndBackByTheMenuKeys) {
    start({testing::sharedPage("phototest.tif")});
    QApplication::processEvents();
    const QSize before = storedSize();
    const auto storedTurn = [&] {
        document::PageEntry entry{};
        workspace->pages().CopyPageEntry(workspace->pages().GetCurrentPageId(), entry);
        return entry.rotation;
    };
    const int turnBefore = storedTurn();
    const std::string bytesBefore = readBytes(imagePath());
    const QImage thumbnailBefore = workspace->pageList().thumbnailAt(0);
    ASSERT_GT(before.width(), 0);

    // 表示 > 画像回転 > 右90度
    menuKeys(Qt::Key_V, {Qt::Key_R, Qt::Key_R});
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedSize() == before.transposed(); }, kMenuWaitMs));
    const std::string info = runCommand("identify -format '%w %h' '" + imagePath() + "'");
    EXPECT_EQ(info, std::to_string(before.height()) + " " + std::to_string(before.width())) << "the stored file turned";
    EXPECT_NE(workspace->pageList().thumbnailAt(0), thumbnailBefore) << "the page list shows the turned page";
    EXPECT_TRUE(statusShows(before.transposed())) << "the status bar gives the turned size";
    EXPECT_EQ(storedTurn(), (turnBefore + 90) % 360) << "the store keeps the page's turn";
    QApplication::processEvents();
    const QString shot = folder.path() + "/turned.png";
    frame->widget()->grab().save(shot);
    std::printf("screenshot: %s\n", shot.toUtf8().constData());
    if (const char* keep = std::getenv("VARNEL_KEEP_SCREENSHOT")) QFile::copy(shot, QString::fromUtf8(keep));

    // 表示 > 画像回転 > 左90度: the page as it was.
    menuKeys(Qt::Key_V, {Qt::Key_R, Qt::Key_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedSize() == before; }, kMenuWaitMs));
    EXPECT_EQ(readBytes(imagePath()), bytesBefore);
    EXPECT_EQ(storedTurn(), turnBefore);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Several pages selected: after the question, the pages not yet
// recognised turn one by one and the page shown before is shown again;
// with every selected page recognised the command is greyed.
TEST_F(ProgramRotation, SeveralSelectedPagesTurnExceptTheRecognisedOnes) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif"),
           testing::sharedPage("8071_093.3B.tif")});
    ASSERT_EQ(workspace->pageList().itemCount(), 3);
    QApplication::processEvents();
    // The question is shown and answered here; the other boxes are caught.
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return std::string(text).find("複数の画像が選択されています。") == std::string::npos;
    });
    document::CDrawListDlg& pages = workspace->pages();
    const std::vector<std::int16_t> ids = {static_cast<std::int16_t>(pageId(1)), static_cast<std::int16_t>(pageId(2)),
                                           static_cast<std::int16_t>(pageId(3))};
    QSize sizes[3];
    for (int i = 0; i < 3; ++i) {
        document::PageRecord record;
        pages.GetPageImageInfo(ids[i], record, false);
        sizes[i] = QSize(record.width, record.height);
    }
    const int shownBefore = pages.GetCurrentPageId();
    pages.SetPageStatus(ids[1], document::kPageDone);
    workspace->pageList().SelectPages(ids);
    ASSERT_TRUE(frame->IsCommandEnabled(kCmdRotateRight));

    bool asked = false;
    whenModalUp<QMessageBox>([&](QMessageBox& box) {
        asked = true;
        box.button(QMessageBox::Ok)->click();
    });
    win::setMessageBoxesEnabled(true);
    frame->SendMessage(WM_COMMAND, kCmdRotateRight, 0);
    win::setMessageBoxesEnabled(false);
    EXPECT_TRUE(asked);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        document::PageRecord record;
        pages.GetPageImageInfo(ids[i], record, false);
        EXPECT_EQ(QSize(record.width, record.height), i == 1 ? sizes[i] : sizes[i].transposed());
    }
    EXPECT_EQ(pages.GetCurrentPageId(), shownBefore);

    for (std::int16_t id : ids) pages.SetPageStatus(id, document::kPageDone);
    workspace->pageList().SelectPages(ids);
    EXPECT_FALSE(frame->IsCommandEnabled(kCmdRotateRight));
}

// Two pages of a real spread, tilted -3 and +4.5 degrees, straightened
// page by page at the fold placed on the dialog's preview; ImageMagick
// measures each page before and after.
void ProgramRotation::straightenSpread(const char* page, int fold) {
    const std::string source = testing::sharedPage(page);
    const std::string spread = folder.path().toStdString() + "/spread_" + page + ".png";
    const std::string foldText = std::to_string(fold);
    const std::string right = std::to_string(1600 - fold);
    runCommand("convert \\( '" + source + "' -crop " + foldText +
               "x1200+0+0 +repage -virtual-pixel white -distort SRT -3 \\) \\( '" + source + "' -crop " + right +
               "x1200+" + foldText + "+0 +repage -virtual-pixel white -distort SRT 4.5 \\) +append "
               "-units PixelsPerInch -density 200 '" + spread + "'");
    // The spread states its resolution, as a scan does (a file without one
    // is enlarged as its letters need), and comes in as it is: the turning
    // and straightening of image files as they are read ("処理選択"
    // positions 6 and 8) are switched off, as a user does who straightens
    // each page himself.
    start({});
    frame->settings().processOptions[6] = 0;
    frame->settings().processOptions[8] = 0;
    ASSERT_EQ(frame->AddImageFile(spread.c_str()), ImageFileResult::Added);
    QApplication::processEvents();
    const QSize size = storedSize();
    ASSERT_EQ(size, QSize(1600, 1200));
    // Measured on the text of each page: the page edges, the dark table
    // around them and the fold's shadow would pull the measure.
    const QRect leftText(200, 150, fold - 260, 900);
    const QRect rightText(fold + 60, 150, 560, 900);
    const auto leftSkew = [&] { return skewOf(imagePath(), leftText); };
    const auto rightSkew = [&] { return skewOf(imagePath(), rightText); };
    const double leftBefore = leftSkew();
    const double rightBefore = rightSkew();
    ASSERT_GT(leftBefore, 2.5) << "the left page falls to the right as it came in";
    ASSERT_LT(rightBefore, -3.5) << "the right page rises to the right as it came in";

    bool answered = false;
    whenModalUp<CSkewDlg>([&](CSkewDlg& dialog) {
        dialog.placeReference(fold / CSkewDlg::kPreviewDivisor, 10);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("補正実行(&S)")) button->click();
        answered = true;
    });
    frame->SendMessage(WM_COMMAND, kCmdStraightenSpreadAt, 0);
    ASSERT_TRUE(answered);
    const double leftAfter = leftSkew();
    const double rightAfter = rightSkew();
    std::printf("%s: left %.2f -> %.2f, right %.2f -> %.2f degrees\n", page, leftBefore, leftAfter, rightBefore,
                rightAfter);
    EXPECT_NEAR(leftAfter, 0.0, 0.2);
    EXPECT_NEAR(rightAfter, 0.0, 0.2);
    EXPECT_EQ(storedSize(), size) << "each page turns inside its own half";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The spread looked at while building this.
TEST_F(ProgramRotation, SpreadTiltedTwoWaysIsStraightenedPageByPage) { straightenSpread("1029114_5.jpg", 832); }

// The spread kept aside as the untuned check.
TEST_F(ProgramRotation, SecondSpreadIsStraightenedToo) { straightenSpread("1029114_6.jpg", 832); }

// 表示 > 画像回転 > 自動補正 by keys. On pages that came in turned (the
// straightening of image files as they are read switched off) a 1-bit scan
// turned 4 degrees and an 8-bit grey page turned by an image editor with
// white corners are straightened, measured by ImageMagick. A page already
// straight (upright, or straightened as it was read with the default
// settings) stays as it was, and the user is told why nothing changed.
TEST_F(ProgramRotation, AutomaticStraighteningByTheMenuKeys) {
    const std::string data = std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/recognition/tests/data/";
    const std::string grey = folder.path().toStdString() + "/turned4_grey.png";
    runCommand("convert '" + data + "ja_upright.tif' -background white -rotate 4 -depth 8 -type Grayscale '" + grey +
               "'");
    // The same page under a name of its own, to be read a second time.
    const std::string greyAgain = folder.path().toStdString() + "/turned4_grey_again.png";
    std::filesystem::copy_file(grey, greyAgain);
    // "処理選択" position 8: image files are straightened as they are read.
    constexpr std::size_t kStraightenFilesPosition = 8;
    struct Row {
        std::string page;
        bool straightenedOnOpening;
        double skewBefore;  // as the page is shown, within a degree
    } const rows[] = {{data + "ja_turned4.tif", false, 4},
                      {grey, false, 4},
                      {data + "ja_upright.tif", false, 0},
                      {greyAgain, true, 0}};
    start({});
    const int straightenFiles = frame->settings().processOptions[kStraightenFilesPosition];
    ASSERT_NE(straightenFiles, 0) << "the default settings straighten image files";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page + (row.straightenedOnOpening ? ", straightened as read" : ""));
        boxes.clear();
        frame->settings().processOptions[kStraightenFilesPosition] = row.straightenedOnOpening ? straightenFiles : 0;
        ASSERT_EQ(frame->AddImageFile(row.page.c_str()), ImageFileResult::Added);
        QApplication::processEvents();
        const QSize size = storedSize();
        const QRect text(size.width() / 8, size.height() / 8, size.width() * 3 / 4, size.height() * 3 / 4);
        const double before = skewOf(imagePath(), text);
        ASSERT_NEAR(std::abs(before), row.skewBefore, 1.0);
        const std::string bytesBefore = readBytes(imagePath());
        menuKeys(Qt::Key_V, {Qt::Key_R, Qt::Key_A});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }, kMenuWaitMs));
        QApplication::processEvents();
        const double after = skewOf(imagePath(), text);
        std::printf("%s: %.2f -> %.2f degrees\n", row.page.c_str(), before, after);
        EXPECT_NEAR(after, 0.0, 0.3);
        if (row.skewBefore == 0) {
            EXPECT_EQ(readBytes(imagePath()), bytesBefore) << "the straight page is left as it was";
            EXPECT_EQ(boxes, std::vector<std::string>{"傾きがありません。"});
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
    }
}

// A rendered A4 page turned 4 degrees counter-clockwise with white corners
// (the renderer's anti-aliased grey PNG). Opened with the default settings
// it is straightened as it is read; opened with that switched off, the
// view menu's 自動補正 straightens it, with no message.
TEST_F(ProgramRotation, RenderedPageTurnedFourDegreesIsStraightened) {
    const std::string pages = folder.path().toStdString();
    const std::string command = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind horizontal --rotate 4 --out " + pages +
                                " --name turned4 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string page = pages + "/turned4.png";
    const std::string again = pages + "/turned4_again.png";
    std::filesystem::copy_file(page, again);
    // "処理選択" position 8: image files are straightened as they are read.
    constexpr std::size_t kStraightenFilesPosition = 8;
    start({});
    ASSERT_NE(frame->settings().processOptions[kStraightenFilesPosition], 0)
        << "the default settings straighten image files";
    const auto textSkew = [&] {
        const QSize size = storedSize();
        return skewOf(imagePath(), QRect(size.width() / 8, size.height() / 8, size.width() * 3 / 4,
                                         size.height() * 3 / 4));
    };

    ASSERT_EQ(frame->AddImageFile(page.c_str()), ImageFileResult::Added);
    QApplication::processEvents();
    const double opened = textSkew();
    std::printf("straightened as read: %.2f degrees\n", opened);
    EXPECT_NEAR(opened, 0.0, 0.3) << "straightened as it was read";
    QApplication::processEvents();
    const QString shot = folder.path() + "/turned4_opened.png";
    frame->widget()->grab().save(shot);
    std::printf("screenshot: %s\n", shot.toUtf8().constData());
    if (const char* keep = std::getenv("VARNEL_KEEP_SCREENSHOT")) QFile::copy(shot, QString::fromUtf8(keep));

    frame->settings().processOptions[kStraightenFilesPosition] = 0;
    ASSERT_EQ(frame->AddImageFile(again.c_str()), ImageFileResult::Added);
    QApplication::processEvents();
    const double before = textSkew();
    ASSERT_NEAR(std::abs(before), 4.0, 1.0) << "opened as it is";
    // 表示 > 画像回転 > 自動補正
    menuKeys(Qt::Key_V, {Qt::Key_R, Qt::Key_A});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }, kMenuWaitMs));
    QApplication::processEvents();
    const double after = textSkew();
    std::printf("自動補正: %.2f -> %.2f degrees\n", before, after);
    EXPECT_NEAR(after, 0.0, 0.3);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
