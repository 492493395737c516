// The first start of a fresh profile as the user meets it, on a real display:
// the program offers the guided training before it goes on. Choosing to
// start at once lets the program go on and is kept in the profile, so that
// the next start goes straight through; choosing the training starts it on
// its index page without a question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/folders.h"  // for GetVersionAppDataFolder
#include "inifile.h"       // for WritePrivateProfileStringA
#include "recognition/tests/ini_reader.h"
#include "recognition/tests/started_program.h"
#include "tests/file_contents.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// The program's start to the end of its start-up, sanitised, on a busy machine.
constexpr int kStartWaitMs = 120000;

using testing_tools::readFile;

class FirstUse : public StartedProgram {
protected:
    // A profile as on the first start, but for the first-start update
    // question, which comes before the choice and has a case of its own.
    void SetUp() override {
        fs::remove_all(profileFolder());
        fs::create_directories(profileFolder());
        const std::string profile = profileFolder() + "/Varnel.ini";
        ASSERT_TRUE(WritePrivateProfileStringA("Settings", "FirstRunUpdateCheck", "1", profile.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Settings", "AsyncUpdateCheck", "0", profile.c_str()));
        offerFirstUse = true;
    }
    static std::string profileFolder() { return testing::scratchHome() + "/config/varnel"; }
    // The choice kept in the profile, as configparser reads it ("" when missing).
    static std::string storedChoice() {
        return runIniScript("print(read(sys.argv[1]).get('Settings','FirstTrainingCheck',fallback=''),end='')",
                            {QString::fromStdString(profileFolder() + "/Varnel.ini")});
    }
    // The training choice's button with the text, once the dialog is up,
    // the dialog kept in the scratch home for a look. Without the button the
    // test fails and the dialog is closed, never left holding the start.
    static QAbstractButton* choiceButton(QWidget& modal, const char* text) {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        QAbstractButton* button = dialog != nullptr ? buttonNamed(*dialog, text) : nullptr;
        if (button == nullptr) {
            ADD_FAILURE() << "no button " << text << " in " << modalDescription();
            if (dialog != nullptr) dialog->reject();
            return nullptr;
        }
        const std::string shot = testing::scratchHome() + "/first_use_choice.png";
        if (dialog->grab().save(QString::fromStdString(shot))) std::printf("screenshot: %s\n", shot.c_str());
        return button;
    }
};

// "直ぐに使う(&U)" clicked: the program goes on with the page it was given,
// no training; the choice is in the profile, and the next start of the
// program does not stop on it again.
TEST_F(FirstUse, StartingAtOnceGoesOnAndIsNotAskedAgain) {
    bool answered = false;
    whenModalUp([&](QWidget& modal) {
        QAbstractButton* start = choiceButton(modal, "直ぐに使う(&U)");
        if (start == nullptr) return;
        answered = true;
        QTest::mouseClick(start, Qt::LeftButton);
    });
    start({testing::sharedPage("phototest.tif")});
    EXPECT_TRUE(answered) << "the choice was offered";
    EXPECT_FALSE(frame->IsTraining());
    EXPECT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << modalDescription();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    app.ExitInstance();
    EXPECT_EQ(storedChoice(), "1");

    // The next start, the real program in the same home, ends its start-up
    // without waiting for anyone, and closes when asked.
    const std::string log = GetVersionAppDataFolder() + "/TraceLog.txt";
    fs::remove(log);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess next;
    next.setProcessEnvironment(environment);
    next.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", {});
    ASSERT_TRUE(next.waitForStarted(kStartWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(log).find("Init Instance End.") != std::string::npos; },
                                kStartWaitMs))
        << readFile(log);
    EXPECT_NE(readFile(log).find("Update Check In Admin."), std::string::npos);
    next.terminate();
    ASSERT_TRUE(next.waitForFinished(kStartWaitMs));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    EXPECT_EQ(storedChoice(), "1");
}

// Return on "基本操作を行う(&T)" starts the training at once, on its index
// page, with no question; its end link ends it.
TEST_F(FirstUse, ChoosingTheTrainingStartsIt) {
    bool answered = false;
    whenModalUp([&](QWidget& modal) {
        QAbstractButton* training = choiceButton(modal, "基本操作を行う(&T)");
        if (training == nullptr) return;
        training->setFocus();
        answered = true;
        QTest::keyClick(training, Qt::Key_Return);
    });
    start({});
    EXPECT_TRUE(answered) << "the choice was offered";
    ASSERT_TRUE(frame->IsTraining());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    auto* page = frame->mainWindow()->findChild<QTextBrowser*>(QStringLiteral("trainingPage"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, kWindowWaitMs));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("サンプル画像を使って"))) << page->toPlainText().toStdString();
    EXPECT_EQ(storedChoice(), "1");
    const std::string shot = testing::scratchHome() + "/first_use_training.png";
    if (frame->mainWindow()->grab().save(QString::fromStdString(shot))) std::printf("screenshot: %s\n", shot.c_str());

    // The end link, the last of the page.
    page->activateWindow();
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsTraining(); }, kWindowWaitMs));
    EXPECT_FALSE(page->isVisible());
}

}  // namespace
}  // namespace varnel
