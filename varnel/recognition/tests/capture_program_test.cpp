// Screen capture as a user does it, on a real display: the file menu's
// item, the prompt answered, and a rectangle dragged over the desktop
// shown full screen, in either direction; too small an area is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "document/page_entry.h"
#include "document/page_store.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

// The character error allowed on the captured scan: the screen shows it at
// its own pixels, so it reads nearly as its file does (1.4 % measured,
// under 1 % from the file).
constexpr double kCapturedScanCer = 0.02;

class CapturingTheScreen : public StartedProgram {
protected:
    // The file menu's "画面を読み込む(&D)..." with a drag from..to over the
    // area chooser when it comes up.
    void captureByMenu(QPoint from, QPoint to) {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        bool dragged = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* chooser = QApplication::activeModalWidget();
            if (chooser == nullptr || !chooser->isVisible()) return;
            if (auto* alert = qobject_cast<QDialog*>(chooser)) {
                // A message with its help button: its text kept, answered with Return.
                for (QLabel* label : alert->findChildren<QLabel*>())
                    if (!label->text().isEmpty()) alerts.push_back(label->text().toStdString());
                QTest::keyClick(alert, Qt::Key_Return);
                return;
            }
            if (dragged || !chooser->isFullScreen()) return;
            dragged = true;
            QTest::mousePress(chooser, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(chooser, to);
            QTest::mouseRelease(chooser, Qt::LeftButton, Qt::NoModifier, to);
        });
        poll.start(50);
        QTest::keyClick(frame->mainWindow(), Qt::Key_F, Qt::AltModifier);
        QMenu* file = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (file = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 10000));
        QTest::keyClick(file, Qt::Key_D);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dragged && QApplication::activeModalWidget() == nullptr; }, 60000));
        poll.stop();
        // The main window comes back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->mainWindow()->isVisible(); }, kWindowWaitMs));
    }

    std::vector<std::string> alerts;
};

TEST_F(CapturingTheScreen, ADraggedAreaBecomesAPageWhicheverWayItWasDragged) {
    start({});
    captureByMenu({100, 80}, {300, 230});
    ASSERT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_EQ(frame->GetOperationStatus(), 3);
    captureByMenu({300, 230}, {100, 80});
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    // Both the same size: the dragged 201 x 151 pixels, less the border
    // that page preparation may trim.
    document::PageEntry first{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(1), first));
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        document::PageEntry entry{};
        ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(page), entry));
        EXPECT_NEAR(entry.width, 201, 2);
        EXPECT_NEAR(entry.height, 151, 2);
        EXPECT_EQ(entry.width, first.width);
        EXPECT_EQ(entry.height, first.height);
        EXPECT_NE(std::string(entry.sourceName).find("画面読込00" + std::to_string(page) + ".bmp"), std::string::npos)
            << entry.sourceName;
    }
    // The prompt was the only message.
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].rfind("取り込みたい画面を前面にしてOKボタンを押してください", 0), 0U);
    EXPECT_TRUE(alerts.empty());
    // An area narrower than 50 pixels is refused and adds nothing.
    captureByMenu({100, 100}, {140, 300});
    EXPECT_EQ(workspace->pages().entryCount(), 2);
    EXPECT_EQ(frame->GetOperationStatus(), 99);
    ASSERT_EQ(alerts.size(), 1U);
    EXPECT_EQ(alerts[0], "取り込み範囲が小さすぎます");
}

// A real scan shown on the screen, captured by a drag around it and read
// with Shift+F6 as a page opened from its file is.
TEST_F(CapturingTheScreen, ACapturedScanIsRecognisedAsItsFileIs) {
    // The toolkit shows PNG files; the scan is a TIFF file.
    const std::string png = testing::freshFolder("shown_scan") + "/phototest.png";
    ASSERT_EQ(std::system(("convert " + testing::sharedPage("phototest.tif") + " " + png).c_str()), 0);
    start({});
    const QPixmap scan(QString::fromStdString(png));
    ASSERT_FALSE(scan.isNull());
    // Shown 1:1 above the main window, where the desktop grab sees it.
    QLabel shown;
    shown.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    shown.setPixmap(scan);
    shown.setGeometry(QRect(QPoint(400, 150), scan.size()));
    shown.show();
    shown.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // The area dragged a few pixels outside the scan on every side.
    constexpr int kSlack = 6;
    captureByMenu(shown.geometry().topLeft() - QPoint(kSlack, kSlack),
                  shown.geometry().bottomRight() + QPoint(kSlack, kSlack));
    ASSERT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_EQ(frame->GetOperationStatus(), 3);
    shown.hide();
    recogniseAllByKey();
    const std::string text = workspace->PageTextUtf8(pageId(1));
    const double rate = testing::characterErrorRate("latin", testing::sharedPage("phototest.gold.txt"), text);
    std::printf("phototest.tif captured from the screen: CER %.4f\n", rate);
    EXPECT_GE(rate, 0.0);
    EXPECT_LE(rate, kCapturedScanCer) << text;
}

}  // namespace
}  // namespace varnel
