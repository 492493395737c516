// Scanning as a user does, on a real display, from SANE's test scanner (its
// document feeder holds ten sheets): F5 with the resolution advice ticked
// off, and a two-sided document scanned in two passes through the file
// menu's dialog, which comes out in page order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/page_entry.h"
#include "document/page_store.h"
#include "recognition/tests/sheet_controls.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

// The feeder of SANE's test scanner.
constexpr int kSheetsInFeeder = 10;

// Each test starts the program on SANE's test scanner, presses the keys that begin a scan and
// answers the dialogs from a timer. The store's page count, page names and settings then show what
// the scan did.
class ScanningPages : public StartedProgram {
protected:
    void SetUp() override {
        // Small colour pages; SANE reads its configuration once per process.
        static const std::string sane = [] {
            // The function-local static runs this once, so all tests of the process share one
            // folder, while the environment variable is set again before each test. Naming only
            // "test" in dll.conf keeps SANE from loading drivers for real devices.
            const std::string folder = testing::freshFolder("sane");
            std::ofstream(folder + "/dll.conf") << "test\n";
            std::ofstream(folder + "/test.conf")
                << "number_of_devices 1\ntest-picture \"Color pattern\"\nbr_x 30.0\nbr_y 40.0\n";
            return folder;
        }();
        ::setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
    }
    // Answers the dialogs that come up while running, as they come, with answer.
    void whileAnswering(const std::function<void(QDialog&)>& answer, const std::function<void()>& run) {
        // A key click that opens a modal dialog does not return until the dialog closes, so code
        // after it could not answer. The timer keeps firing inside the dialog's own event loop and
        // answers from there.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || dialog->property("answered").toBool()) return;
            // Marked before answering, because the answer can process events and the timer may
            // fire again while the same dialog is still up. Each dialog is thus answered once, and
            // a later one gets its own answer.
            dialog->setProperty("answered", true);
            answer(*dialog);
        });
        poll.start(50);
        run();
        poll.stop();
    }
    void activate() {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    }
    // count is the total in the workspace, not the number added by the last scan. Waiting for idle
    // as well keeps a test from going on while the last page is still being handled.
    bool waitForPages(int count) {
        return QTest::qWaitFor(
            [&] { return workspace->pages().entryCount() == count && frame->GetBusyMode() == kBusyIdle; }, 120000);
    }
    std::vector<std::string> pageNames() {
        std::vector<document::PageSelectItem> items;
        workspace->pages().GetAllPageNameList(items);
        std::vector<std::string> names;
        for (const auto& item : items) names.emplace_back(item.name);
        return names;
    }
};

TEST_F(ScanningPages, F5ScansTheFeederAndTheAdviceCanBeTickedOff) {
    start({});
    activate();
    std::vector<std::string> titles;
    whileAnswering(
        [&](QDialog& dialog) {
            titles.push_back(dialog.windowTitle().toStdString());
            auto* dontShow = dialog.findChild<QCheckBox*>();
            ASSERT_NE(dontShow, nullptr);
            dontShow->setFocus();
            QTest::keyClick(dontShow, Qt::Key_Space);
            QTest::keyClick(&dialog, Qt::Key_Return);
        },
        [&] { QTest::keyClick(frame->mainWindow(), Qt::Key_F5); });
    ASSERT_TRUE(waitForPages(kSheetsInFeeder));
    // Comparing the whole list also proves that the advice came up exactly once for the ten
    // sheets.
    EXPECT_EQ(titles, std::vector<std::string>{"スキャン時の解像度について"});
    EXPECT_EQ(frame->GetOperationStatus(), 3);
    EXPECT_EQ(frame->settings().intValue("Settings", "ShowScanMessage"), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<std::string> names = pageNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kSheetsInFeeder));
    EXPECT_EQ(names.front(), "スキャナ001.tif");
    EXPECT_EQ(names.back(), "スキャナ010.tif");
    document::PageEntry entry{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(1), entry));
    // 30 x 40 mm at the standard 400 dpi.
    EXPECT_NEAR(entry.width, 472, 2);
    // 40 / 25.4 * 400 is 629.9, and for the width 30 / 25.4 * 400 is 472.4; the tolerance of two
    // pixels allows for rounding.
    EXPECT_NEAR(entry.height, 630, 2);
    // The advice is not shown again.
    titles.clear();
    activate();
    // No dialog is expected, but one that did appear is recorded and closed, so the test fails on
    // titles instead of hanging in the key click.
    whileAnswering([&](QDialog& dialog) { titles.push_back(dialog.windowTitle().toStdString()); dialog.reject(); },
                   [&] { QTest::keyClick(frame->mainWindow(), Qt::Key_F5); });
    ASSERT_TRUE(waitForPages(2 * kSheetsInFeeder));
    EXPECT_TRUE(titles.empty());
}

// The environment sheet's message page switches the advice off and on
// again; the scanned pages are shown at the scanner tab's zoom.
TEST_F(ScanningPages, TheMessagePageDecidesWhetherTheAdviceIsShown) {
    start({});
    onToolsSheet(*frame, Qt::Key_O, [](QDialog& sheet) {
        showTab(sheet, "スキャナ");
        chooseByArrows(listAfter(sheet, "表示縮尺(&X):"), 3);  // 1/3
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    int scanned = 0;
    // The advice starts switched on and each round's click toggles it, so the first round must be
    // the one that expects no dialog.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "switched on again" : "switched off");
        onToolsSheet(*frame, Qt::Key_E, [](QDialog& sheet) {
            choosePage(sheet, "表示", "メッセージ、ヘルプ");
            QAbstractButton* advice = visibleButton(sheet, "スキャナ読込み時に推奨DPIのメッセージダイアログを表示する(&D)");
            ASSERT_NE(advice, nullptr);
            // Clicked near the left edge, where the check mark is, since the middle of a wide
            // check box may lie outside the area that reacts.
            QTest::mouseClick(advice, Qt::LeftButton, {}, QPoint(4, advice->height() / 2));
            QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
        });
        std::vector<std::string> titles;
        activate();
        whileAnswering([&](QDialog& dialog) { titles.push_back(dialog.windowTitle().toStdString()); dialog.accept(); },
                       [&] { QTest::keyClick(frame->mainWindow(), Qt::Key_F5); });
        // Pages of the earlier round stay in the workspace: 10 after the first round, 20 after the
        // second.
        scanned += kSheetsInFeeder;
        ASSERT_TRUE(waitForPages(scanned));
        EXPECT_EQ(titles, shown ? std::vector<std::string>{"スキャン時の解像度について"} : std::vector<std::string>{});
        picture::COcrDwView* view = pictureView(*frame);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->reduction() == 3; }, 10000)) << view->reduction();
    }
}

TEST_F(ScanningPages, TwoSidedPassesComeOutInPageOrder) {
    start({});
    // With the advice off, the two-sided dialog is the only one the answer below has to deal with.
    frame->settings().setIntValue("Settings", "ShowScanMessage", 0);
    // One pass through the file menu's two-sided item, its dialog answered
    // with the document name typed (first pass) and Return.
    const auto pass = [&](const char* name, const char* expectedStart) {
        activate();
        whileAnswering(
            [&](QDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle().toStdString(), "両面印刷原稿のスキャン");
                const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
                ASSERT_EQ(fields.size(), 2);
                // The order of findChildren says nothing about the layout, so the fields are told
                // apart by height: the upper one holds the starting page number, the lower one the
                // document name.
                QLineEdit* start = fields[0]->geometry().y() < fields[1]->geometry().y() ? fields[0] : fields[1];
                QLineEdit* document = start == fields[0] ? fields[1] : fields[0];
                EXPECT_EQ(start->text().toStdString(), expectedStart);
                if (name != nullptr) {
                    document->setFocus();
                    QTest::keyClicks(document, QString::fromUtf8(name));
                }
                QTest::keyClick(&dialog, Qt::Key_Return);
            },
            [&] {
                // The menu popup does not block, so it can be waited for here; H then opens the
                // modal dialog, which the timer answers before that key click returns.
                QTest::keyClick(frame->mainWindow(), Qt::Key_F, Qt::AltModifier);
                QMenu* file = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return (file = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 10000));
                QTest::keyClick(file, Qt::Key_H);
            });
    };
    pass("minutes", "1");
    ASSERT_TRUE(waitForPages(kSheetsInFeeder));
    // The turned stack feeds its last sheet first, so the backs of ten sheets count down 20, 18,
    // ... 2, after fronts numbered 1, 3, ... 19. No name is typed, so the one already in the
    // dialog is kept.
    pass(nullptr, "20");
    ASSERT_TRUE(waitForPages(2 * kSheetsInFeeder));
    std::vector<std::string> expected;
    for (int page = 1; page <= 2 * kSheetsInFeeder; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "minutes%05d.tif", page);
        expected.emplace_back(name);
    }
    // The list must run from minutes00001.tif to minutes00020.tif without a gap, which shows that
    // the second pass was sorted in between the first pass's pages and not appended.
    EXPECT_EQ(pageNames(), expected);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
