// The main toolbar's input button and the cloud transfer, each driven in
// the started program as a user does: the input chosen from the button's
// drop-down by a click and a key, then the button clicked (pages come in
// from the file dialog and from SANE's test scanner); the recognised page
// sent by the transfer menu's keys to the Dropbox folder of the home, read
// back by pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_bars.h"
#include "base/folders.h"  // for MakeWorkFilePath
#include "commandactions.h"  // for updateMenuCommands
#include "recognition/tests/started_program.h"
#include "recognition/tests/ini_reader.h"
#include "res/program_resources.h"
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// The feeder of SANE's test scanner.
constexpr int kSheetsInFeeder = 10;
// A scan of the feeder, sanitised build, busy machine.
constexpr int kScanWaitMs = 120000;

// A number of the program's profile, read by configparser.
std::string storedNumber(const char* name) {
    return runIniScript("print(read(sys.argv[1])['Settings'][sys.argv[2]],end='')\n",
                        {QString::fromStdString(AfxGetApp()->GetProfileFile()), QString::fromUtf8(name)});
}

class AppToolbar : public StartedProgram {
protected:
    void SetUp() override {
        // Small pages; SANE reads its configuration once per process.
        static const std::string sane = [] {
            const std::string folder = testing::freshFolder("sane");
            std::ofstream(folder + "/dll.conf") << "test\n";
            std::ofstream(folder + "/test.conf")
                << "number_of_devices 1\ntest-picture \"Color pattern\"\nbr_x 30.0\nbr_y 40.0\n";
            return folder;
        }();
        ::setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
    }
    void activate() {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    }
    QToolButton* inputButton() const {
        MainBars* bars = frame->GetBars();
        return qobject_cast<QToolButton*>(bars->toolBar(kIdMainToolBar)->widgetForAction(bars->inputButton()));
    }
    unsigned inputCommand() const { return commandIdOf(frame->GetBars()->inputButton()); }
    // A click on the input button's arrow, and the key of the source in the
    // menu that drops down.
    void chooseInput(Qt::Key key) {
        activate();
        QToolButton* button = inputButton();
        ASSERT_NE(button, nullptr);
        bool chosen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (chosen || menu == nullptr || !menu->isVisible()) return;
            chosen = true;
            // The screen with the drop-down open, to be looked at.
            if (const char* shot = std::getenv("VARNEL_SCREENSHOT"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
            QTest::keyClick(menu, key);
        });
        poll.start(kModalPollMs);
        // The arrow is the button's right end; the click returns once the
        // menu closed.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs))
            << modalDescription();
    }
    // A click on the input button's face.
    void clickInputButton() {
        activate();
        QToolButton* button = inputButton();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 4, button->height() / 2));
    }
    bool waitForPages(int count) {
        return QTest::qWaitFor(
            [&] { return workspace->pages().entryCount() == count && frame->GetBusyMode() == kBusyIdle; }, kScanWaitMs);
    }
};

TEST_F(AppToolbar, TheInputButtonRunsTheSourceChosenFromItsDropDown) {
    start({});
    frame->settings().setIntValue("Settings", "ShowScanMessage", 0);
    // Each source puts its own command on the button and is kept.
    const struct {
        Qt::Key key;
        unsigned item;
        int inputKind;
        unsigned command;
    } rows[] = {
        {Qt::Key_I, kCmdInputScreen, kInputScreen, kCmdScreenCaptureButton},
        {Qt::Key_D, kCmdInputCamera, kInputCamera, kCmdCameraImport},
        {Qt::Key_S, kCmdInputScanner, kInputScanner, kCmdScanButton},
        {Qt::Key_F, kCmdInputFile, kInputFile, kCmdOpenImageButton},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        chooseInput(row.key);
        EXPECT_EQ(frame->inputKind(), row.inputKind);
        EXPECT_EQ(inputCommand(), row.command);
        // The drop-down checks the source chosen.
        QMenu* menu = frame->GetBars()->inputButton()->menu();
        ASSERT_NE(menu, nullptr);
        updateMenuCommands(menu, frame->GetSafeHwnd());
        for (QAction* item : menu->actions())
            EXPECT_EQ(item->isChecked(), commandIdOf(item) == row.item) << item->text().toStdString();
    }
    // No cloud client here: cloud watching is not offered.
    QAction* cloud = nullptr;
    for (QAction* item : frame->GetBars()->inputButton()->menu()->actions())
        if (commandIdOf(item) == kCmdInputCloudWatch) cloud = item;
    ASSERT_NE(cloud, nullptr);
    EXPECT_FALSE(cloud->isEnabled());

    // The file source: the button opens the image file dialog.
    whenModalUp([](QWidget& modal) { typeIntoFileDialog(modal, QString::fromStdString(testing::sharedPage("phototest.tif"))); });
    clickInputButton();
    ASSERT_TRUE(waitForPages(1)) << modalDescription();
    // The scanner: the button scans the feeder.
    chooseInput(Qt::Key_S);
    ASSERT_EQ(inputCommand(), kCmdScanButton);
    clickInputButton();
    ASSERT_TRUE(waitForPages(1 + kSheetsInFeeder)) << modalDescription();
    EXPECT_EQ(frame->GetOperationStatus(), 3);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The choice is kept in the profile.
    frame->SaveSettings(nullptr, kSettingsAllGroups);
    EXPECT_EQ(storedNumber("ｽｷｬﾅ取込有効"), "1");
}

class CloudTransfer : public AppToolbar {
protected:
    void SetUp() override {
        AppToolbar::SetUp();
        // A home whose Dropbox client keeps its folder there.
        home = testing::freshFolder("cloud-home");
        fs::create_directories(home + "/Dropbox");
        const char* previous = std::getenv("HOME");
        previousHome = previous != nullptr ? previous : "";
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        AppToolbar::TearDown();
        ::setenv("HOME", previousHome.c_str(), 1);
    }
    std::string home;
    std::string previousHome;
};

TEST_F(CloudTransfer, TheRecognisedPageGoesToTheDropboxFolder) {
    start({testing::sharedPage("phototest.tif")});
    showBoxes = false;
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);  // the transfer-mode question is asked elsewhere
    // Only the Dropbox client is here.
    QAction* evernote = menuAction(frame->mainWindow(), kCmdCloudTargetFirst);
    ASSERT_NE(evernote, nullptr);
    updateMenuCommands(qobject_cast<QMenu*>(evernote->parent()), frame->GetSafeHwnd());
    EXPECT_FALSE(evernote->isEnabled());
    // ワンタッチ転送 > クラウド > Dropbox: the page is recognised on the way.
    chooseByKeys(frame->mainWindow(), {Qt::Key_T, Qt::Key_U, Qt::Key_D});
    const fs::path sent = fs::path(home) / "Dropbox" / "phototest.pdf";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(sent) && frame->GetBusyMode() == kBusyIdle; }, kRecognitionWaitMs))
        << modalDescription();
    EXPECT_EQ(boxes, std::vector<std::string>{"Dropboxに転送しました"});
    EXPECT_EQ(frame->settings().intValue("Settings", "CloudKinds"), 2) << "Dropbox stays the chosen service";
    // The PDF as another reader sees it: the page's text.
    QProcess pdftotext;
    pdftotext.start("pdftotext", {QString::fromStdString(sent.string()), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(kWindowWaitMs));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains("This is a lot of 12 point text")) << text.toStdString();
    // The work folder keeps no copy of what was sent.
    for (const auto& entry : fs::directory_iterator(fs::path(MakeWorkFilePath(""))))
        EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
    // Sent again: beside the first, which stays.
    const auto firstSize = fs::file_size(sent);
    boxes.clear();
    chooseByKeys(frame->mainWindow(), {Qt::Key_T, Qt::Key_U, Qt::Key_D});
    const fs::path second = fs::path(home) / "Dropbox" / "phototest (2).pdf";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(second) && frame->GetBusyMode() == kBusyIdle; }, kWindowWaitMs));
    EXPECT_EQ(fs::file_size(sent), firstSize);
}

}  // namespace
}  // namespace varnel
