// Screen capture as a user does it, on a real display: the file menu's
// item, the prompt answered, and a rectangle dragged over the desktop
// shown full screen, in either direction; too small an area is refused. An
// area read at once shows its text in the result window below it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/main_bars.h"
#include "document/page_entry.h"
#include "document/page_store.h"
#include "recognition/tests/office_session.h"
#include "recognition/tests/started_program.h"
#include "tests/command_output.h"  // for runCommand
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
    void captureByMenu(QPoint from, QPoint to) { captureByMenu({{from, to}}, nullptr); }
    // The same with a drag for each time the chooser comes up, Escape once
    // they are done; the result window of an area read at once goes to
    // answer, which closes it.
    void captureByMenu(std::vector<std::pair<QPoint, QPoint>> drags, std::function<void(QDialog&)> answer) {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        std::size_t done = 0;
        bool ended = false;
        bool answering = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* chooser = QApplication::activeModalWidget();
            if (chooser == nullptr || !chooser->isVisible() || answering) return;
            if (chooser->windowTitle() == QString::fromUtf8("認識結果") && answer) {
                answering = true;
                answer(*qobject_cast<QDialog*>(chooser));
                answering = false;
                return;
            }
            if (auto* alert = qobject_cast<QDialog*>(chooser)) {
                // A message with its help button: its text kept, answered with Return.
                for (QLabel* label : alert->findChildren<QLabel*>())
                    if (!label->text().isEmpty()) alerts.push_back(label->text().toStdString());
                QTest::keyClick(alert, Qt::Key_Return);
                return;
            }
            if (ended || !chooser->isFullScreen()) return;
            if (whileChoosing) whileChoosing();
            if (done == drags.size()) {
                ended = true;
                QTest::keyClick(chooser, Qt::Key_Escape);
                return;
            }
            const auto [from, to] = drags[done++];
            // The last drag of a single capture ends it.
            ended = done == drags.size() && !answer;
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended && QApplication::activeModalWidget() == nullptr; }, 120000));
        poll.stop();
        // The main window comes back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->mainWindow()->isVisible(); }, kWindowWaitMs));
    }

    // The shared scan shown 1:1 at a screen point above the main window,
    // where the desktop grab sees it,
    // turned clockwise by degrees first (a multiple of 90).
    void showScan(QLabel& shown, QPoint at, int degrees = 0) {
        // The toolkit shows PNG files; the scan is a TIFF file.
        const std::string png = testing::freshFolder("shown_scan") + "/phototest.png";
        const std::string turn = " -rotate " + std::to_string(degrees) + " ";
        ASSERT_EQ(std::system(("convert " + testing::sharedPage("phototest.tif") + turn + png).c_str()), 0);
        const QPixmap scan(QString::fromStdString(png));
        ASSERT_FALSE(scan.isNull());
        shown.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        shown.setPixmap(scan);
        shown.setGeometry(QRect(at, scan.size()));
        shown.show();
        shown.raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    }

    std::vector<std::string> alerts;
    // Runs each time the chooser is up, before it is answered.
    std::function<void()> whileChoosing;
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
    start({});
    QLabel shown;
    ASSERT_NO_FATAL_FAILURE(showScan(shown, {400, 150}));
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

// The main toolbar's buttons are greyed while the capture has the screen,
// and follow their commands again once it ends: after an area was taken,
// and after the chooser was left with Escape.
TEST_F(CapturingTheScreen, TheMainToolbarIsGreyedWhileTheCaptureRuns) {
    start({});
    QToolBar* bar = frame->GetBars()->toolBar(kIdMainToolBar);
    ASSERT_NE(bar, nullptr);
    QAction* input = frame->GetBars()->inputButton();
    const auto enabledButtons = [bar] {
        int enabled = 0;
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action); button != nullptr && !action->isSeparator())
                enabled += button->isEnabled() ? 1 : 0;
        return enabled;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->widgetForAction(input)->isEnabled(); }, kWindowWaitMs));
    std::vector<int> during;
    whileChoosing = [&] {
        during.push_back(enabledButtons());
        // The greyed bar as it would show, to be looked at.
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT"); shot != nullptr && during.size() == 1)
            bar->grab().save(QString::fromUtf8(shot) + ".greyed.png");
    };
    const struct {
        const char* name;
        std::vector<std::pair<QPoint, QPoint>> drags;
        int pagesAfter;
    } rows[] = {
        {"an area taken", {{{100, 80}, {300, 230}}}, 1},
        {"left with Escape", {}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        during.clear();
        captureByMenu(row.drags, nullptr);
        ASSERT_FALSE(during.empty()) << "the chooser came up";
        EXPECT_EQ(during.front(), 0) << "every button greyed";
        EXPECT_EQ(workspace->pages().entryCount(), row.pagesAfter);
        EXPECT_TRUE(bar->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->widgetForAction(input)->isEnabled(); }, kWindowWaitMs));
    }
    EXPECT_EQ(frame->GetOperationStatus(), 99) << "the last capture ended with Escape";
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) bar->grab().save(QString::fromUtf8(shot) + ".after.png");
}

// The character error allowed on the scan read at once from the screen
// (enlarged for the engines; measured 0.0 %).
constexpr double kReadAtOnceCer = 0.03;

// With "画像を文字認識してテキストとして読込む" chosen: too thin an area is
// refused and the capture starts again; the scan dragged around then is
// read at once, its text shown just below it, copied from the window's
// clipboard button and scored; "続行(&O)" captures again, Escape ends.
TEST_F(CapturingTheScreen, AnAreaReadAtOnceShowsItsTextBelowIt) {
    start({});
    frame->settings().setIntValue("Settings", "DisplayCaptureMode", 1);
    QLabel shown;
    ASSERT_NO_FATAL_FAILURE(showScan(shown, {200, 60}));
    constexpr int kSlack = 6;
    const QRect around = shown.geometry().adjusted(-kSlack, -kSlack, kSlack, kSlack);

    std::string text;
    QRect placed;
    int windows = 0;
    captureByMenu({{{100, 100}, {108, 300}}, {around.bottomRight(), around.topLeft()}}, [&](QDialog& result) {
        ++windows;
        placed = result.frameGeometry();
        if (const char* shot = std::getenv("VARNEL_QUICK_RESULT_SCREENSHOT")) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&result));
            QApplication::processEvents();
            EXPECT_EQ(std::system(("import -window root " + std::string(shot)).c_str()), 0);
        }
        for (QToolButton* button : result.findChildren<QToolButton*>())
            if (button->toolTip() == QString::fromUtf8("クリップボードへ貼り付け")) QTest::mouseClick(button, Qt::LeftButton);
        text = result.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"))->toPlainText().toStdString();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
        for (QPushButton* button : result.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("続行(&O)")) QTest::mouseClick(button, Qt::LeftButton);
    });
    shown.hide();
    EXPECT_EQ(windows, 1);
    // The thin area was refused once, and no page was added.
    ASSERT_EQ(alerts.size(), 1U);
    EXPECT_EQ(alerts[0], "取り込み範囲が小さすぎます");
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_EQ(frame->GetOperationStatus(), 99) << "ended with Escape in the chooser";
    // Below the area, from its middle, or moved left to stay on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(placed.top(), std::min(around.bottom() + 1, screen.bottom() + 1 - placed.height()));
    EXPECT_EQ(placed.left(), std::min(around.center().x(), screen.right() + 1 - placed.width()));
    const double rate = testing::characterErrorRate("latin", testing::sharedPage("phototest.gold.txt"), text);
    std::printf("phototest.tif read at once from the screen: CER %.4f\n", rate);
    EXPECT_GE(rate, 0.0);
    EXPECT_LE(rate, kReadAtOnceCer) << text;
}

// The result window's Word button: the text is pasted into the document the
// user has open in LibreOffice Writer, at its cursor (the office's own text
// export of that document reads it back before the document's own
// paragraph), the window staying open until it is answered.
TEST_F(CapturingTheScreen, TheResultWindowsWordButtonPastesTheTextIntoWriter) {
    start({});
    frame->settings().setIntValue("Settings", "DisplayCaptureMode", 1);
    QLabel shown;
    ASSERT_NO_FATAL_FAILURE(showScan(shown, {200, 60}));
    constexpr int kSlack = 6;
    const QRect around = shown.geometry().adjusted(-kSlack, -kSlack, kSlack, kSlack);
    const std::string folder = testing::freshFolder("quick_result_word");
    const std::string open = folder + "/open.txt";
    std::ofstream(open) << "既存の段落\n";
    testing::OfficeSession office;
    ASSERT_TRUE(office.start(open));

    std::string text;
    bool stayedOpen = false;
    captureByMenu({{around.topLeft(), around.bottomRight()}}, [&](QDialog& result) {
        text = result.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"))->toPlainText().toStdString();
        for (QToolButton* button : result.findChildren<QToolButton*>())
            if (button->toolTip() == QString::fromUtf8("Wordへ貼り付け")) QTest::mouseClick(button, Qt::LeftButton);
        stayedOpen = result.isVisible();
        for (QPushButton* button : result.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("続行(&O)")) QTest::mouseClick(button, Qt::LeftButton);
    });
    shown.hide();
    EXPECT_TRUE(stayedOpen);
    // The capture's own instructions only: no transfer failure was said.
    for (const std::string& box : boxes)
        EXPECT_TRUE(box.find("失敗") == std::string::npos && box.find("起動していません") == std::string::npos) << box;
    const std::string readBack = office.text("writer", folder + "/pasted.txt");
    EXPECT_EQ(office.command("count"), "1\n") << "no new document";
    const auto lines = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != '\r') out += c;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    ASSERT_FALSE(text.empty());
    const std::string pasted = lines(text);
    const std::size_t at = readBack.find(pasted);
    ASSERT_NE(at, std::string::npos) << readBack;
    EXPECT_LT(at, readBack.find("既存の段落")) << "pasted at the cursor, before the document's own text\n" << readBack;
}

// The scan shown turned by a quarter, a half and three quarters, dragged
// around and read at once: the area is turned upright before it is read, so
// its text comes out as the upright scan's does.
TEST_F(CapturingTheScreen, ATurnedAreaReadAtOnceIsReadUpright) {
    start({});
    frame->settings().setIntValue("Settings", "DisplayCaptureMode", 1);
    constexpr int kSlack = 6;
    for (const int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        QLabel shown;
        ASSERT_NO_FATAL_FAILURE(showScan(shown, {200, 60}, degrees));
        const QRect around = shown.geometry().adjusted(-kSlack, -kSlack, kSlack, kSlack);
        std::string text;
        captureByMenu({{around.topLeft(), around.bottomRight()}}, [&](QDialog& result) {
            text = result.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"))->toPlainText().toStdString();
            // Go on, so that the chooser comes up again and Escape ends the capture.
            for (QPushButton* button : result.findChildren<QPushButton*>())
                if (button->text() == QString::fromUtf8("続行(&O)")) QTest::mouseClick(button, Qt::LeftButton);
        });
        shown.hide();
        const double rate = testing::characterErrorRate("latin", testing::sharedPage("phototest.gold.txt"), text);
        std::printf("phototest.tif turned %d degrees, read at once: CER %.4f\n", degrees, rate);
        EXPECT_GE(rate, 0.0);
        EXPECT_LE(rate, kReadAtOnceCer) << text;
    }
}

}  // namespace
}  // namespace varnel
