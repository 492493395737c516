// The program as a user meets it: started, handed requests by a second start
// and by other programs, and ended. Runs under xvfb-run, on a real display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QLocalSocket>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "app/single_instance.h"
#include "app/vnl_ocr_app.h"
#include "app/recognition_workspace.h"
#include "app/work_state.h"
#include "base/command_ids.h"
#include "base/folders.h"
#include "document/page_store.h"
#include "inifile.h"
#include "msgbox.h"
#include "recognition/tests/ini_reader.h"
#include "ui/page_list.h"  // for CWListCtrl
#include "tests/file_contents.h"
#include "tests/misbehaving_senders.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

using testing_tools::readFile;

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::vector<std::string> boxes;

// A local sender's connect and write: quick alone, long on a busy machine.
constexpr int kSenderWaitMs = 30000;

class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        win::setMessageBoxHook([](const char* caption, const char* text, UINT) {
            boxes.push_back(std::string("[") + caption + "] " + text);
            return true;
        });
        static char name[] = "varnel";
        static char* argv[] = {name, nullptr};
        app.SetCommandLine(1, argv);
        ASSERT_TRUE(app.InitInstance());
        frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        app.ExitInstance();
        win::setMessageBoxHook(nullptr);
    }

    // Starts the program as a second copy and waits for it to end while this
    // copy serves it; returns its exit code.
    int secondStart(const QStringList& arguments, const std::string& boxLog) {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(boxLog));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", arguments);
        EXPECT_TRUE(second.waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    CVnlOcrApp app;
    CMainFrame* frame = nullptr;
};

TEST_F(RunningProgram, ShowsItsWindowWithTheTitle) {
    EXPECT_TRUE(frame->widget()->isVisible());
    EXPECT_EQ(frame->widget()->windowTitle(), QStringLiteral("Varnel"));
    EXPECT_EQ(app.m_bStarted, 1);
}

// Qt's own dialogs and standard buttons read in the program's language.
TEST_F(RunningProgram, QtsOwnDialogsSpeakJapanese) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Name"), QStringLiteral("名前"));
}

TEST_F(RunningProgram, SecondStartHandsItsFileOverAndEnds) {
    const std::string page = testing::sharedPage("phototest.tif");
    const std::string boxLog = testing::scratchHome() + "/second_boxes.txt";
    EXPECT_EQ(secondStart({QString::fromStdString(page)}, boxLog), 0);
    ASSERT_EQ(frame->GetPages().size(), 1u);
    EXPECT_EQ(frame->GetPages()[0].path, page);
    EXPECT_EQ(frame->widget()->windowTitle(), QStringLiteral("Varnel - phototest.tif"));
    EXPECT_EQ(readFile(boxLog), "[Varnel] Varnel に画像を追加しました。\n" + page + "\n");
}

// A second start says what became of the file it handed over: added, or
// refused and why. Its wait covers the dialog that the file brings up in
// the running copy, answered there by a key.
TEST_F(RunningProgram, SecondStartSaysWhatBecameOfItsFile) {
    const std::string folder = testing::freshFolder("hand_over");
    const std::string page = folder + "/page.tif", damaged = folder + "/damaged.tif";
    fs::copy_file(testing::sharedPage("phototest.tif"), page);
    std::ofstream(damaged) << "II*\0 no image follows";
    const std::string twoPages = folder + "/two.tif", twoMore = folder + "/two_more.tif";
    for (const std::string& file : {twoPages, twoMore})
        ASSERT_EQ(QProcess::execute("tiffcp", {QString::fromStdString(page), QString::fromStdString(page),
                                               QString::fromStdString(file)}),
                  0);
    struct Row {
        const char* name;
        std::string file;
        Qt::Key pageChoiceKey;  // the key that answers the page choice or the running copy's message, or none
        std::string said;
        size_t pagesAdded;
    };
    const Row rows[] = {
        {"a new page is added", page, Qt::Key_unknown, " に画像を追加しました。", 1},
        // The running copy says why in its message with help, answered there.
        {"the same page again is refused", page, Qt::Key_Return,
         " には同じ名前の画像がすでに登録されているため、追加しませんでした。", 0},
        {"a damaged file is refused", damaged, Qt::Key_unknown,
         " はこのファイルを読み込めなかったため、追加しませんでした。", 0},
        {"a file of two pages, both taken", twoPages, Qt::Key_Return, " に画像を追加しました。", 1},
        {"a file of two pages, the choice cancelled", twoMore, Qt::Key_Escape,
         " への画像の追加は取り消されました。", 0},
    };
    int row = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string boxLog = folder + "/boxes" + std::to_string(++row) + ".txt";
        const size_t pagesBefore = frame->GetPages().size();
        int dialogs = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++dialogs;
                QTest::keyClick(modal, r.pageChoiceKey);
            }
        });
        if (r.pageChoiceKey != Qt::Key_unknown) answer.start(50);
        EXPECT_EQ(secondStart({QString::fromStdString(r.file)}, boxLog), 0);
        answer.stop();
        EXPECT_EQ(dialogs, r.pageChoiceKey != Qt::Key_unknown ? 1 : 0);
        EXPECT_EQ(readFile(boxLog), "[Varnel] Varnel" + r.said + "\n" + r.file + "\n");
        EXPECT_EQ(frame->GetPages().size() - pagesBefore, r.pagesAdded);
    }
    EXPECT_TRUE(frame->widget()->isVisible());
}

// A file named like an open page but of another format (v2.png while
// v2.tif is open) is a page of its own, handed over by a second start as a
// user opens it from the file manager, and neither page's image replaces
// the other's; the same file again is refused.
TEST_F(RunningProgram, AFileOfTheSameNameInAnotherFormatIsAPageOfItsOwn) {
    const std::string folder = testing::freshFolder("same_name");
    const std::string tiff = folder + "/v2.tif", png = folder + "/v2.png";
    fs::copy_file(testing::sharedPage("phototest.tif"), tiff);
    const QImage picture(QString::fromStdString(testing::sharedPage("doclaynet_page_01.jpg")));
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    struct Row {
        const char* name;
        std::string file;
        std::string said;
        size_t pagesAdded;
    } const rows[] = {
        {"the TIFF is added", tiff, " に画像を追加しました。", 1},
        {"the PNG of the same name is added", png, " に画像を追加しました。", 1},
        {"the PNG again is refused", png, " には同じ名前の画像がすでに登録されているため、追加しませんでした。", 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string boxLog = folder + "/boxes" + std::to_string(++n) + ".txt";
        const size_t before = frame->GetPages().size();
        // The running copy's message about the page it has, answered there.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) QTest::keyClick(modal, Qt::Key_Return);
        });
        answer.start(50);
        EXPECT_EQ(secondStart({QString::fromStdString(row.file)}, boxLog), 0);
        EXPECT_EQ(readFile(boxLog), "[Varnel] Varnel" + row.said + "\n" + row.file + "\n");
        EXPECT_EQ(frame->GetPages().size() - before, row.pagesAdded);
    }
    // Each page keeps its own image: two work images, of the two pictures.
    document::CDrawListDlg& pages = frame->GetRecognition()->pages();
    ASSERT_EQ(pages.entryCount(), 2);
    document::PageEntry first{}, second{};
    ASSERT_TRUE(pages.CopyPageEntry(pages.GetPageIdByNumber(1, false), first));
    ASSERT_TRUE(pages.CopyPageEntry(pages.GetPageIdByNumber(2, false), second));
    EXPECT_STRNE(first.imagePath, second.imagePath);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(second.width, picture.width());
    EXPECT_FALSE(readFile(first.imagePath).empty());
    EXPECT_NE(readFile(first.imagePath), readFile(second.imagePath));
    // The page list tells the two apart by their extensions.
    const CWListCtrl& list = frame->GetRecognition()->pageList();
    ASSERT_EQ(list.itemCount(), 2);
    EXPECT_EQ(list.itemText(0, 0).toStdString(), "v2.tif");
    EXPECT_EQ(list.itemText(1, 0).toStdString(), "v2.png");
}

// Another local process of the user may connect to the running copy's
// socket and misbehave. With each such sender still connected (or just
// gone), a real second start hands its page over as usual, and nothing the
// sender wrote adds a page or shows a message.
TEST_F(RunningProgram, MisbehavingSendersLeaveSecondStartsServed) {
    const std::string folder = testing::freshFolder("misbehaving_senders");
    const std::string openElsewhere = "[open(\"" + folder + "/absent.tif\")]";
    const std::string socket = SingleInstance().socketPath();
    ASSERT_FALSE(socket.empty());
    int row = 0;
    for (const auto& r : testing::misbehavingSenders(openElsewhere)) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        QLocalSocket sender;
        sender.connectToServer(QString::fromStdString(socket));
        ASSERT_TRUE(sender.waitForConnected(kSenderWaitMs));
        if (!r.bytes.isEmpty()) {
            sender.write(r.bytes);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return sender.bytesToWrite() == 0 || sender.state() != QLocalSocket::ConnectedState; },
                kSenderWaitMs));
        }
        if (r.leaves) sender.disconnectFromServer();

        const std::string page = folder + "/page" + std::to_string(++row) + ".tif";
        fs::copy_file(testing::sharedPage("phototest.tif"), page);
        const std::string boxLog = folder + "/boxes" + std::to_string(row) + ".txt";
        const size_t pagesBefore = frame->GetPages().size();
        EXPECT_EQ(secondStart({QString::fromStdString(page)}, boxLog), 0);
        EXPECT_EQ(readFile(boxLog), "[Varnel] Varnel に画像を追加しました。\n" + page + "\n");
        ASSERT_EQ(frame->GetPages().size(), pagesBefore + 1);
        EXPECT_EQ(frame->GetPages().back().path, page);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        sender.abort();
    }
    EXPECT_TRUE(frame->widget()->isVisible());
}

// Camera requests reach the running copy from any local process of the
// user. One that is no usable path is not carried out, and shows nothing;
// a sound one while the program is busy is answered busy and waits for no
// one. Neither adds a page nor touches the window.
TEST_F(RunningProgram, CameraRequestsThatAreNoPathAreRefused) {
    const std::string folder = testing::freshFolder("camera_requests");
    struct Row {
        const char* name;
        std::string request;
        int busyMode;
        HandOverAnswer answer;
    };
    const Row rows[] = {
        {"longer than a path", "/D:/" + std::string(5000, 'a'), kBusyIdle, HandOverAnswer::NotDone},
        {"a relative root", "/D:CARD", kBusyIdle, HandOverAnswer::NotDone},
        {"not UTF-8", "/D:" + folder + "/\x83\x4a", kBusyIdle, HandOverAnswer::NotDone},
        {"a zero byte", "/D:" + folder + std::string(1, '\0') + "/CARD", kBusyIdle, HandOverAnswer::NotDone},
        {"no root", "/D:", kBusyIdle, HandOverAnswer::NotDone},
        {"a sound root while busy", "/D:" + folder, kBusyLongOperation, HandOverAnswer::Busy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        frame->SetBusyMode(row.busyMode);
        EXPECT_EQ(app.TakeHandOver(row.request), row.answer);
        frame->SetBusyMode(kBusyIdle);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_TRUE(frame->GetPages().empty());
        EXPECT_TRUE(frame->widget()->isVisible());
    }
}

TEST_F(RunningProgram, SecondStartWithoutFilesSaysTheProgramRuns) {
    const std::string boxLog = testing::scratchHome() + "/second_boxes.txt";
    EXPECT_EQ(secondStart({}, boxLog), 0);
    EXPECT_EQ(readFile(boxLog), "[Varnel] Varnel は既に起動しています。\n");
    EXPECT_TRUE(frame->widget()->isVisible());
    EXPECT_TRUE(frame->GetPages().empty());
}

TEST_F(RunningProgram, TraceLogHasOneStartLinePerRun) {
    const std::string folder = GetVersionAppDataFolder();
    ASSERT_FALSE(folder.empty());
    const std::string log = folder + "/TraceLog.txt";
    std::string text = readFile(log);
    EXPECT_EQ(countOf(text, "<<< Varnel Trace Log. >>>"), 1);
    EXPECT_EQ(countOf(text, " - Trace start.\n"), 1);
    EXPECT_EQ(countOf(text, " - Init Instance End.\n"), 1);
    // A second start ends before it touches the running copy's log.
    secondStart({}, testing::scratchHome() + "/boxes.txt");
    text = readFile(log);
    EXPECT_EQ(countOf(text, " - Trace start.\n"), 1);
}

TEST_F(RunningProgram, ShellRequests) {
    const std::string page = testing::sharedPage("phototest.tif");
    struct Row {
        const char* name;
        std::string command;
        int started;
        int busyMode;
        BOOL result;
        size_t pagesAdded;
        size_t boxesShown;
    };
    const Row rows[] = {
        {"open a TIFF adds a page", "[open(\"" + page + "\")]", 1, kBusyIdle, TRUE, 1, 0},
        {"a missing quote is refused", "[open(\"" + page, 1, kBusyIdle, FALSE, 0, 0},
        {"print is not carried out", "[print(\"" + page + "\")]", 1, kBusyIdle, FALSE, 0, 0},
        {"printto is not carried out", "[printto(\"" + page + "\")]", 1, kBusyIdle, FALSE, 0, 0},
        {"ignored while busy", "[open(\"" + page + "\")]", 1, kBusyLongOperation, TRUE, 0, 0},
        {"ignored before start-up is complete", "[open(\"" + page + "\")]", 0, kBusyIdle, TRUE, 0, 0},
        {"another command goes to the framework", "[close()]", 1, kBusyIdle, FALSE, 0, 0},
        {"an unreadable image is reported", "[open(\"/nowhere/page.tif\")]", 1, kBusyIdle, TRUE, 0, 1},
        {"an unknown kind is ignored", "[open(\"/nowhere/notes.txt\")]", 1, kBusyIdle, TRUE, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        app.m_bStarted = row.started;
        frame->SetBusyMode(row.busyMode);
        boxes.clear();
        const size_t before = frame->GetPages().size();
        std::string command = row.command;
        EXPECT_EQ(app.OnDDECommand(command.data()), row.result);
        EXPECT_EQ(frame->GetPages().size() - before, row.pagesAdded);
        EXPECT_EQ(boxes.size(), row.boxesShown);
    }
}

TEST_F(RunningProgram, DroppedFilesOpenUnlessBusy) {
    const std::string page = testing::sharedPage("phototest.tif"), other = testing::sharedPage("eurotext.tif");
    struct Row {
        const char* name;
        int busyMode;
        size_t pagesAdded;
    } const rows[] = {
        {"a page dropped while scanning is ignored", kBusyScanning, 0},
        {"two pages dropped while idle both open", kBusyIdle, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frame->SetBusyMode(row.busyMode);
        const size_t before = frame->GetPages().size();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(page)), QUrl::fromLocalFile(QString::fromStdString(other))});
        // As a drag ends over the window: it enters, then drops.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame->widget(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame->widget(), &drop);
        EXPECT_EQ(frame->GetPages().size() - before, row.pagesAdded);
        frame->SetBusyMode(kBusyIdle);
    }
}

TEST_F(RunningProgram, ShutdownRemovesTheRecoveryFileAndReleasesTheCopy) {
    const std::string recovery = frame->GetWorkFolder() + "/$backup$.tmp";
    std::ofstream(recovery) << "state";
    const std::string work = frame->GetWorkFolder();
    app.ExitInstance();
    EXPECT_FALSE(fs::exists(recovery));
    EXPECT_TRUE(fs::is_directory(work)) << "the work folder itself stays for the next run";
    SingleInstance next;
    EXPECT_EQ(next.claim(), SingleInstance::Role::First) << "the next start runs";
    EXPECT_FALSE(app.GetProfileString("Settings", "WindowPos").empty()) << "the window's place is kept";
}

TEST_F(RunningProgram, MissingManualIsReported) {
    EXPECT_EQ(app.OpenManualAtPage((testing::scratchHome() + "/Vnl15_Manual.pdf").c_str(), 3), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "[Varnel] PDFファイルがありません。");
}

// ヘルプ > バージョン情報 by keys: the box names the product with its version.
TEST_F(RunningProgram, AboutBoxNamesTheVersion) {
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QStringList texts;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible()) return;
        poll.stop();
        seen = true;
        for (const QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start(20);
    QTimer::singleShot(0, [&] {
        QWidget* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()) != nullptr; },
                                    kSenderWaitMs));
        QTest::keyClick(menu, Qt::Key_A);
    });
    QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && QApplication::activeModalWidget() == nullptr; }, kSenderWaitMs));
    EXPECT_TRUE(texts.contains(QStringLiteral("Varnel 15.0"))) << texts.join(" | ").toStdString();
    for (const QString& text : texts) EXPECT_FALSE(text.contains(QStringLiteral("()"))) << text.toStdString();
}

TEST(Settings, IniFileValues) {
    CVnlOcrApp app;
    const std::string ini = testing::freshFolder("ini") + "/settings.swr";
    EXPECT_EQ(app.GetSettingInt("Settings", "Missing", 7, ini.c_str()), 7);
    ASSERT_TRUE(app.WriteSettingString("Settings", "Text", "abc", ini.c_str()));
    EXPECT_EQ(app.GetSettingInt("Settings", "Text", 7, ini.c_str()), 0) << "a text that is no number gives 0";
    ASSERT_TRUE(app.WriteSettingInt("Settings", "Count", -12, ini.c_str()));
    EXPECT_EQ(app.GetSettingInt("Settings", "Count", 7, ini.c_str()), -12);
    EXPECT_EQ(app.GetSettingString("Settings", "Text", "", ini.c_str()), "abc");
    app.SetRegistryKey("Kestrow");
    ASSERT_TRUE(app.WriteSettingInt("Settings", "nMaxMRU", 20));
    EXPECT_EQ(app.GetSettingInt("Settings", "nMaxMRU", 5), 20);
    EXPECT_EQ(app.GetPictureZoomDivisor(), 1);
    app.m_nPictureZoomCmd = kCmdZoomLast;
    EXPECT_EQ(app.GetPictureZoomDivisor(), 16);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// The environment of a program run in a home of its own.
QProcessEnvironment programEnvironment(const std::string& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string folder = home + "/" + variable;
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        environment.insert(variable, QString::fromStdString(folder));
    }
    testing::markFirstUseDone(home + "/XDG_CONFIG_HOME");
    return environment;
}

// Starts the program, waits until it has started and asks it to close as
// the desktop does; its standard error.
std::string runUntilStartedThenClose(const std::string& home, const QProcessEnvironment& environment) {
    const std::string log = home + "/XDG_DATA_HOME/kestrow/Varnel User Data/_AppData_/15.0/TraceLog.txt";
    fs::remove(log);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", {});
    EXPECT_TRUE(program.waitForStarted(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(log).find("Init Instance End.") != std::string::npos; }, 60000));
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    return program.readAllStandardError().toStdString();
}

// The first run writes the whole profile; the next run puts the window and
// its bars back where the profile says and keeps them there.
TEST(WholeProgram, KeepsItsProfileAndPlaceBetweenRuns) {
    const std::string home = testing::freshFolder("profile_runs");
    QProcessEnvironment environment = programEnvironment(home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const std::string profile = home + "/XDG_CONFIG_HOME/varnel/Varnel.ini";
    EXPECT_EQ(runUntilStartedThenClose(home, environment).find("Sanitizer"), std::string::npos);
    const std::string written = readFile(profile);
    for (const char* line : {"[Settings]", "ﾃｷｽﾄ種別=0,1,1,0,0", "[認識条件]", "[AutoProc]", "[WatchFolder]",
                             "WindowPos=", "[MainBarPos]"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }

    const char* const placement = "0,1,-1,-1,-1,-1,120,90,920,690";
    WritePrivateProfileStringA("Settings", "WindowPos", placement, profile.c_str());
    WritePrivateProfileStringA("MainBarPos", "Locked", "1", profile.c_str());
    WritePrivateProfileStringA("AttrToolBar", "IconSize", "1", profile.c_str());
    runUntilStartedThenClose(home, environment);
    char value[128] = {};
    GetPrivateProfileStringA("Settings", "WindowPos", "", value, sizeof value, profile.c_str());
    EXPECT_STREQ(value, placement);
    EXPECT_EQ(GetPrivateProfileIntA("MainBarPos", "Locked", 0, profile.c_str()), 1U);
    EXPECT_EQ(GetPrivateProfileIntA("AttrToolBar", "IconSize", 0, profile.c_str()), 1U);
}

// The program alone, from start to a clean end when the desktop asks it to
// close: its trace log closes, and the sanitizers report nothing.
TEST(WholeProgram, EndsCleanlyWhenAskedToClose) {
    const std::string home = testing::freshFolder("whole_program");
    QProcessEnvironment environment = programEnvironment(home);
    environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(home + "/boxes.txt"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel",
                  {QString::fromStdString(testing::sharedPage("phototest.tif"))});
    ASSERT_TRUE(program.waitForStarted(10000));
    const std::string log = home + "/XDG_DATA_HOME/kestrow/Varnel User Data/_AppData_/15.0/TraceLog.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(log).find("Init Instance End.") != std::string::npos; }, 60000));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_NE(readFile(log).find(" - Trace stop.\n"), std::string::npos);
    // The page it opened would be lost: closing asks first (the logged box
    // answers with its default button, OK).
    EXPECT_EQ(readFile(home + "/boxes.txt"), "[Varnel] 画像が読み込まれています。終了してよろしいですか？\n");
}

// A user's run that ends in a crash: an unreadable file refused at the
// start, the page recognised with Shift+F6, then the program killed. The
// next start keeps that run's trace beside its own.
TEST(WholeProgram, TraceOfACrashedRunSurvivesTheNextStart) {
    const std::string home = testing::freshFolder("crashed_run");
    QProcessEnvironment environment = programEnvironment(home);
    environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(home + "/boxes.txt"));
    const std::string broken = home + "/broken.tif";
    std::ofstream(broken) << "not an image";
    const std::string folder = home + "/XDG_DATA_HOME/kestrow/Varnel User Data/_AppData_/15.0";
    const std::string log = folder + "/TraceLog.txt";
    const std::string program = std::string(std::getenv("VARNEL_BIN_DIR")) + "/varnel";

    QProcess first;
    first.setProcessEnvironment(environment);
    // No splash: xdotool would find it beside the main window by its name.
    first.start(QString::fromStdString(program), {QStringLiteral("/nologo"),
                                                  QString::fromStdString(testing::sharedPage("phototest.tif")),
                                                  QString::fromStdString(broken)});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(log).find("Init Instance End.") != std::string::npos; }, 60000));
    // The keys go to the program's window as a user types them.
    const std::string keys = "xdotool search --sync --onlyvisible --pid " + std::to_string(first.processId()) +
                             " --name Varnel windowfocus --sync key shift+F6";
    ASSERT_EQ(std::system(keys.c_str()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(log).find("Recognition end") != std::string::npos; }, 60000))
        << readFile(log);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(60000));
    const std::string crashed = readFile(log);
    EXPECT_EQ(crashed.find("Trace stop."), std::string::npos) << "a killed run writes no last line";
    // The recovery offer after a crash has tests of its own: here the next
    // start finds no checkpoint, so that no restored page waits for a save
    // question when it is ended.
    std::vector<fs::path> checkpoints;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home))
        if (entry.path().filename() == kRecoveryFileName) checkpoints.push_back(entry.path());
    for (const fs::path& checkpoint : checkpoints) fs::remove(checkpoint);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QString::fromStdString(program), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    const std::string previous = folder + "/TraceLog.prev.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return fs::exists(previous) && readFile(log).find("Init Instance End.") != std::string::npos;
    }, 60000));
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(60000));

    const std::string before = readFile(previous);
    EXPECT_EQ(before, crashed);
    for (const char* line : {" - Recognition start: all pages.\n", " - Recognition end: done (0), 1 text pages.\n",
                             " - Message box (error): 画像ファイルを読み込めません。 "}) {
        EXPECT_NE(before.find(line), std::string::npos) << line << "\n" << before;
    }
    EXPECT_NE(before.find(broken + " -> OK\n"), std::string::npos) << before;
    const std::string now = readFile(log);
    EXPECT_EQ(countOf(now, " - Trace start.\n"), 1);
    EXPECT_EQ(now.find("Recognition"), std::string::npos) << now;
}

// The help page ships beside the program. On a desktop with no web browser
// (the desktop's opener is there, no program takes HTML pages) F1 and
// ヘルプ > 初めにお読みください, typed into the program's window, show it in
// the program's own help window and never reach the opener, which would end
// without a word. With a browser registered for HTML pages the readme goes
// to it; F1 stays in the help window. No box says that anything is missing.
TEST(WholeProgram, HelpKeysShowTheShippedHelpPageWithOrWithoutABrowser) {
    const std::string page = std::string(std::getenv("VARNEL_BIN_DIR")) + "/readme.htm";
    ASSERT_TRUE(fs::exists(page)) << "the help page beside the program";
    const std::string title =
        testing::runCommand("xmllint --html --xpath 'string(//title)' " + page + " 2>/dev/null");
    EXPECT_EQ(title, "Varnel 操作説明\n");
    EXPECT_NE(readFile(page).find("F6"), std::string::npos);
    const std::string url = "file://" + page + "\n";

    for (const bool browser : {false, true}) {
        SCOPED_TRACE(browser ? "with a browser" : "without a browser");
        const std::string home = testing::freshFolder(browser ? "help_browser" : "help_no_browser");
        QProcessEnvironment environment = programEnvironment(home);
        environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(home + "/boxes.txt"));
        // Only the desktop entries of this home count, whatever the machine
        // has; the system's types of files stay.
        const std::string systemData = home + "/system_data";
        fs::create_directories(systemData);
        fs::create_directory_symlink("/usr/share/mime", systemData + "/mime");
        environment.insert("XDG_DATA_DIRS", QString::fromStdString(systemData));
        const std::string viewer = home + "/viewer";
        fs::create_directories(viewer);
        const std::string opened = home + "/opened.txt";
        for (const char* name : {"xdg-open", "page-browser"}) {
            std::ofstream(viewer + "/" + name) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
            fs::permissions(viewer + "/" + name, fs::perms::owner_all);
        }
        environment.insert("PATH", QString::fromStdString(viewer + ":") + environment.value("PATH"));
        if (browser) {
            const std::string applications = home + "/XDG_DATA_HOME/applications";
            fs::create_directories(applications);
            std::ofstream(applications + "/page-browser.desktop")
                << "[Desktop Entry]\nType=Application\nName=Page browser\nExec=page-browser %u\n"
                   "MimeType=text/html;\n";
        }

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", {QStringLiteral("/nologo")});
        ASSERT_TRUE(program.waitForStarted(10000));
        const std::string log = home + "/XDG_DATA_HOME/kestrow/Varnel User Data/_AppData_/15.0/TraceLog.txt";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return readFile(log).find("Init Instance End.") != std::string::npos; }, 60000));
        const std::string pid = std::to_string(program.processId());
        // The main window only: its title is the program's name, then the page's.
        const std::string keys =
            "xdotool search --sync --onlyvisible --pid " + pid + " --name '^Varnel($| - )' windowfocus --sync ";
        // The help window is one more shown window of the program (xdotool's
        // name patterns do not tell its Japanese title apart).
        const auto shownWindows = [&] {
            return countOf(testing::runCommand("xdotool search --onlyvisible --pid " + pid + " --name Varnel"), "\n");
        };
        const int before = shownWindows();
        ASSERT_GT(before, 0);
        ASSERT_EQ(std::system((keys + "key alt+h r").c_str()), 0);
        if (browser) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(opened) == url; }, 60000)) << readFile(opened);
            EXPECT_EQ(shownWindows(), before) << "the readme went to the browser only";
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return shownWindows() == before + 1; }, 60000));
        }
        ASSERT_EQ(std::system((keys + "key F1").c_str()), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownWindows() == before + 1; }, 60000));
        if (const char* shot = std::getenv("VARNEL_HELP_SCREENSHOT"))
            EXPECT_EQ(std::system(("import -window root '" + std::string(shot) + "'").c_str()), 0);
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(readFile(opened), browser ? url : "") << "F1 never goes to the opener";
        EXPECT_FALSE(fs::exists(home + "/boxes.txt")) << readFile(home + "/boxes.txt");
    }
}

// A local web server (python3 -m http.server) on 127.0.0.1 serving a version
// file that names 15.1 from folder; its port, empty when it did not start.
// Its standard error logs the requests.
QByteArray startVersionSite(QProcess& site, const std::string& folder) {
    std::ofstream(folder + "/version.txt") << "15.1\n";
    site.start("/usr/bin/python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                                    QString::fromStdString(folder)});
    QByteArray banner;
    if (!site.waitForStarted(kSenderWaitMs) ||
        !QTest::qWaitFor([&] { return (banner += site.readAllStandardOutput()).contains("port "); }, kSenderWaitMs))
        return {};
    return banner.mid(banner.indexOf("port ") + 5).split(' ').front();
}

// The request log of the site once it has served count requests (or the
// wait ended); the site is stopped.
QByteArray requestsServed(QProcess& site, int count) {
    QByteArray requests;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (requests += site.readAllStandardError()).count("GET") >= count; },
                                kSenderWaitMs));
    site.kill();
    site.waitForFinished();
    return requests;
}

// A server on 127.0.0.1 that takes connections and never answers; its port,
// empty when it did not start.
QByteArray startSilentServer(QProcess& silent) {
    silent.start("/usr/bin/python3", {"-u", "-c",
                                      "import socket,time\ns=socket.socket()\ns.bind(('127.0.0.1',0))\ns.listen(1)\n"
                                      "print(s.getsockname()[1],flush=True)\ntime.sleep(600)\n"});
    return silent.waitForReadyRead(kSenderWaitMs) ? silent.readLine().trimmed() : QByteArray();
}

// The start's update checks against a local web server: the first start asks
// its own question (answered OK, the boxes' default), reports the newer
// version and marks the question as asked; later starts check in the
// background, show no box and trace what they found, also for a server that
// never answers. Only the version file is asked for and nothing comes back.
TEST(WholeProgram, StartUpUpdateChecksOnlyReport) {
    const std::string home = testing::freshFolder("update_start");
    QProcessEnvironment environment = programEnvironment(home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const std::string boxLog = home + "/boxes.txt";
    environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(boxLog));
    const std::string folder = testing::freshFolder("update_start_site");
    QProcess site;
    const QByteArray port = startVersionSite(site, folder);
    ASSERT_FALSE(port.isEmpty());
    const std::string profile = home + "/XDG_CONFIG_HOME/varnel/Varnel.ini";
    const std::string url = "http://127.0.0.1:" + port.toStdString() + "/version.txt";
    WritePrivateProfileStringA("Settings", "UpdateInfoURL", url.c_str(), profile.c_str());
    WritePrivateProfileStringA("Settings", "FirstRunUpdateCheck", "0", profile.c_str());
    const std::string log = home + "/XDG_DATA_HOME/kestrow/Varnel User Data/_AppData_/15.0/TraceLog.txt";
    // Runs the program until done, then asks it to close.
    const auto runUntil = [&](const char* what, const std::function<bool()>& done) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", {});
        EXPECT_TRUE(program.waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor(done, 60000)) << what << "\n" << readFile(log);
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0) << what;
    };
    const std::string newer = "[Varnel] 新しいバージョン 15.1 が公開されています（お使いのバージョンは 15.0）。";
    runUntil("first start", [&] { return readFile(boxLog).find(newer) != std::string::npos; });
    const std::string boxes = readFile(boxLog);
    EXPECT_EQ(boxes.rfind("[Varnel] このたびはVarnel 15.0をお買い上げいただき", 0), 0u) << boxes;
    EXPECT_NE(boxes.find("「ヘルプ」メニューの「自動アップデート」"), std::string::npos) << boxes;
    EXPECT_NE(readFile(log).find("Update Check In Admin."), std::string::npos);
    EXPECT_EQ(runIniScript("print(read(sys.argv[1]).get('Settings','FirstRunUpdateCheck'),end='')",
                           {QString::fromStdString(profile)}),
              "1");

    WritePrivateProfileStringA("Settings", "AsyncUpdateCheck", "1", profile.c_str());
    fs::remove(boxLog);
    runUntil("background check",
             [&] { return readFile(log).find("Update Check: newer version 15.1.") != std::string::npos; });
    EXPECT_FALSE(fs::exists(boxLog)) << readFile(boxLog);
    const QByteArray requests = requestsServed(site, 2);
    EXPECT_EQ(requests.count("\"GET /version.txt HTTP/1.1\" 200"), 2) << requests.toStdString();
    EXPECT_EQ(requests.count("HTTP/1.1\" "), 2) << requests.toStdString();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A server that takes the connection and never answers: the check gives up quietly.
    QProcess silent;
    const QByteArray silentPort = startSilentServer(silent);
    ASSERT_FALSE(silentPort.isEmpty());
    const std::string silentUrl = "http://127.0.0.1:" + silentPort.toStdString() + "/version.txt";
    WritePrivateProfileStringA("Settings", "UpdateInfoURL", silentUrl.c_str(), profile.c_str());
    runUntil("silent server", [&] {
        return readFile(log).find("Update Check: failed: アップデート情報のサーバーが応答しません。.") != std::string::npos;
    });
    EXPECT_FALSE(fs::exists(boxLog)) << readFile(boxLog);
    silent.kill();
    silent.waitForFinished();
}

// The update check from the Help menu, chosen by keys: the question is
// answered OK (the boxes' default), the version file of a local web server
// names a newer version and the program says so, having asked the server for
// nothing else. An address that takes the connection and never answers is
// reported after the check's own time limit.
TEST_F(RunningProgram, UpdateCheckFromTheHelpMenuReportsANewerVersion) {
    const std::string folder = testing::freshFolder("update_site");
    QProcess site;
    const QByteArray port = startVersionSite(site, folder);
    ASSERT_FALSE(port.isEmpty());
    app.WriteProfileString("Settings", "UpdateInfoURL", ("http://127.0.0.1:" + port + "/version.txt").constData());

    const auto chooseUpdateCheck = [this] {
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
        QWidget* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()) != nullptr; },
                                    kSenderWaitMs));
        QTest::keyClick(menu, Qt::Key_U);
    };
    chooseUpdateCheck();
    const std::string newer = "[Varnel] 新しいバージョン 15.1 が公開されています（お使いのバージョンは 15.0）。\n"
                              "Kestrowのホームページから入手してください。";
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() >= 2; }, kSenderWaitMs));
    EXPECT_EQ(boxes[0].rfind("[Varnel] インターネットに接続し、アップデート情報を取得します。", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1], newer);
    EXPECT_EQ(app.GetProfileInt("Settings", "FirstRunUpdateCheck", 0), 1u);
    const QByteArray requests = requestsServed(site, 1);
    EXPECT_EQ(requests.count("\"GET /version.txt"), 1) << requests.toStdString();
    EXPECT_EQ(requests.count("HTTP/1.1\" "), 1) << requests.toStdString();
    // The served folder holds the version file alone: nothing came back.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    QProcess silent;
    const QByteArray silentPort = startSilentServer(silent);
    ASSERT_FALSE(silentPort.isEmpty());
    app.WriteProfileString("Settings", "UpdateInfoURL", ("http://127.0.0.1:" + silentPort + "/version.txt").constData());
    boxes.clear();
    chooseUpdateCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() >= 2; }, kSenderWaitMs));
    EXPECT_EQ(boxes[1], "[Varnel] アップデート情報を取得できませんでした。\nアップデート情報のサーバーが応答しません。");
    silent.kill();
    silent.waitForFinished();
}

// The environment sheet's "その他" page, reached by keys: the menu, then the
// page tree. It shows the user data folder and lets the start-up update
// check be switched, and Escape leaves everything as it was. VARNEL_SCREENSHOT names a file for a picture of it.
TEST_F(RunningProgram, EnvironmentSheetShowsTheUserDataFolderOnItsOtherPage) {
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    bool checked = false;
    // The sheet runs modally inside the key that opens it: a poll looks at it meanwhile.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        if (sheet == nullptr || !sheet->isVisible() || checked) return;
        poll.stop();
        checked = true;
        auto* tree = sheet->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Home);
        for (int step = 0; step < 40 && (tree->currentItem() == nullptr || tree->currentItem()->text(0) != "その他");
             ++step)
            QTest::keyClick(tree, tree->currentItem() != nullptr && tree->currentItem()->childCount() > 0 &&
                                          !tree->currentItem()->isExpanded()
                                      ? Qt::Key_Right
                                      : Qt::Key_Down);
        QLineEdit* folder = nullptr;
        for (QLineEdit* edit : sheet->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->isReadOnly()) folder = edit;
        EXPECT_TRUE(tree->currentItem() != nullptr && tree->currentItem()->text(0) == "その他");
        EXPECT_TRUE(folder != nullptr && folder->text().toStdString() == GetUserDataFolder());
        for (QAbstractButton* box : sheet->findChildren<QAbstractButton*>()) {
            if (box->text().startsWith("起動時にアップデータ")) EXPECT_TRUE(box->isEnabled());
            if (box->text() == "変更...(&F)") EXPECT_TRUE(box->isEnabled());
        }
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
            QTest::qWait(300);
            sheet->grab().save(QString::fromUtf8(shot));
        }
        QTest::keyClick(sheet, Qt::Key_Escape);
    });
    poll.start(20);
    QTimer::singleShot(0, [&] {
        QWidget* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()) != nullptr; },
                                    kSenderWaitMs));
        QTest::keyClick(menu, Qt::Key_E);
    });
    QTest::keyClick(window, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked && QApplication::activeModalWidget() == nullptr; },
                                kSenderWaitMs));
}

// Moving the user data folder: its dictionaries, HTML files, watch log and
// application-data files arrive in the new folder, which the next start
// takes; the old dictionaries and HTML files go to the trash. The questions
// are answered with their default buttons (OK).
TEST_F(RunningProgram, MovingTheUserDataFolderCopiesItsContentAndRecordsTheNewPlace) {
    const std::string old = GetUserDataFolder();
    fs::create_directories(old + "/Dic");
    fs::create_directories(old + "/HTML");
    std::ofstream(old + "/Dic/pdic") << "dictionary";
    std::ofstream(old + "/HTML/page.htm") << "<p>page</p>";
    std::ofstream(old + "/WFRCGLOG.TXT") << "log";
    std::ofstream(old + "/_AppData_/settings.ini") << "[a]";
    std::ofstream(old + "/Dic/DefCharSpec.csp") << "index";
    frame->settings().charspecFile = old + "/Dic/DefCharSpec.csp";
    frame->settings().charspecItem = "かな";
    const std::string target = testing::freshFolder("moved_user_data");
    boxes.clear();
    // The dictionaries are the user data folder's, beside the program's own.
    EXPECT_EQ(frame->dictionaryPaths().userWords, old + "/Dic/Udic");
    EXPECT_EQ(frame->dictionaryPaths().system, PrependProgramFolder("bdic"));
    ASSERT_EQ(frame->ChangeUserDataFolder(target), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("[Varnel] 作業フォルダを" + old + "から" + target + "に変更します。", 0), 0u) << boxes[0];
    EXPECT_EQ(readFile(target + "/Dic/pdic"), "dictionary");
    EXPECT_EQ(readFile(target + "/HTML/page.htm"), "<p>page</p>");
    EXPECT_EQ(readFile(target + "/WFRCGLOG.TXT"), "log");
    EXPECT_EQ(readFile(target + "/_AppData_/settings.ini"), "[a]");
    EXPECT_TRUE(fs::is_directory(target + "/_AppData_/15.0"));
    EXPECT_EQ(GetUserDataFolder(), target);
    EXPECT_FALSE(fs::exists(old + "/Dic"));
    const CMainFrame::DictionaryPaths& dictionaries = frame->dictionaryPaths();
    for (const std::string& path : {dictionaries.userMain, dictionaries.userWords, dictionaries.english,
                                    dictionaries.userEnglish, dictionaries.fileWords})
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(target + "/Dic")) << path;
    EXPECT_EQ(dictionaries.charTable, PrependProgramFolder("c_tbl.bin"));
    // The character-kind file in use moved with the dictionaries.
    EXPECT_EQ(frame->settings().charspecFile, target + "/Dic/DefCharSpec.csp");
    EXPECT_EQ(readFile(frame->settings().charspecFile), "index");
    EXPECT_EQ(frame->settings().charspecItem, "かな");
    EXPECT_FALSE(fs::exists(old + "/HTML"));
    // This run's work folder stays where it is until the next start.
    EXPECT_TRUE(fs::is_directory(frame->GetWorkFolder()));
}

}  // namespace
}  // namespace varnel
