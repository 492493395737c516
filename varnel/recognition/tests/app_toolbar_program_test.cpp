// The main toolbar's input button, the text zoom kept in the settings (and
// the picture's zoom following it), and
// the cloud transfer, each driven in the started program as a user does:
// the input chosen from the button's drop-down by a click and a key, then
// the button clicked (pages come in from the file dialog and from SANE's
// test scanner); the input button during the training; a zoom of 1/4 chosen
// in the View menu and shown again by the next start; the recognised page
// (or the page images alone) sent by the transfer menu's keys to the Dropbox
// folder of the home, under its own or an asked name, read back by pdftotext
// and pdfimages; the layout and recognition buttons' images following the
// processing choice of the profile and of the operation settings; the
// three buttons of the window an automation client shows, clicked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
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
#include "recognition/tests/layout_page_checks.h"  // for epubcheckReport, epubTitleAndAuthor
#include "base/frame_services.h"  // for TextZoomDivisorToCommandId
#include "commandactions.h"  // for updateMenuCommands
#include "document/page_entry.h"
#include "recognition/tests/automation_client.h"
#include "recognition/tests/started_program.h"
#include "recognition/tests/ini_reader.h"
#include "recognition/tests/sheet_controls.h"
#include "msgbox.h"    // for win::setMessageBoxesEnabled
#include "registry.h"  // for userConfigFolder
#include "res/program_resources.h"
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// The feeder of SANE's test scanner.
constexpr int kSheetsInFeeder = 10;
// A scan of the feeder, sanitised build, busy machine.
constexpr int kScanWaitMs = 120000;

// The text zoom command of 1/4.
constexpr UINT kQuarterZoom = kCmdTextScaleFirst + 3;
// The output type of the page images alone as PDF.
constexpr int kImagesOnlyPdf = 105;
constexpr int kEpubBook = 106;

// The profile (an INI file) given a value before the program starts, as
// another program writes it: Python's configparser.
void setStoredValue(const char* section, const char* name, const QString& value) {
    const QString profile = QString::fromStdString(win::userConfigFolder() + "/Varnel.ini");
    QDir().mkpath(QFileInfo(profile).absolutePath());
    runIniScript("c=read(sys.argv[1])\n"
                 "c.has_section(sys.argv[2]) or c.add_section(sys.argv[2])\n"
                 "c[sys.argv[2]][sys.argv[3]]=sys.argv[4]\n"
                 "c.write(open(sys.argv[1],'w',encoding='utf-8'),space_around_delimiters=False)\n",
                 {profile, QString::fromUtf8(section), QString::fromUtf8(name), value});
}

void setStoredNumber(const char* name, int value) { setStoredValue("Settings", name, QString::number(value)); }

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
    // The text window's view once the window shows.
    text::COcrTxView* shownTextView() {
        text::COcrTxView* view = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto* window = dynamic_cast<text::CChildFrameText*>(frame->GetVisibleChildFrame(ChildKind::Text));
                view = window != nullptr ? window->view() : nullptr;
                return view != nullptr;
            },
            kWindowWaitMs));
        return view;
    }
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

// The training reads image files: it puts the file input on the button
// while it runs, and its end brings back the user's scanner.
TEST_F(AppToolbar, TheTrainingShowsTheFileInputAndItsEndTheUsersInput) {
    start({});
    chooseInput(Qt::Key_S);
    ASSERT_EQ(inputCommand(), kCmdScanButton);
    const auto clickTrainingButton = [&] {
        activate();
        QToolBar* help = frame->GetBars()->toolBar(kIdFaqToolBar);
        for (QAction* action : help->actions())
            if (commandIdOf(action) == kCmdTrainingStart) QTest::mouseClick(help->widgetForAction(action), Qt::LeftButton);
    };
    clickTrainingButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsTraining(); }, kWindowWaitMs));
    EXPECT_EQ(inputCommand(), kCmdOpenImageButton);
    EXPECT_EQ(frame->inputKind(), kInputFile);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputButton() != nullptr && inputButton()->isVisible(); }, kWindowWaitMs))
        << "the refilled button is shown";
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT"))
        frame->mainWindow()->grab().save(QString::fromUtf8(shot) + ".training.png");
    clickTrainingButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsTraining(); }, kWindowWaitMs));
    EXPECT_EQ(inputCommand(), kCmdScanButton);
    EXPECT_EQ(frame->inputKind(), kInputScanner);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputButton() != nullptr && inputButton()->isVisible(); }, kWindowWaitMs));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// 1/4 chosen by keys in the View menu's text zoom is kept when the program
// ends (read by configparser); the next start opens the layout display at
// 1/4, and the menu checks it.
TEST_F(AppToolbar, TheTextZoomChosenIsKeptForTheNextStart) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    text::COcrTxView* view = shownTextView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
    EXPECT_EQ(view->zoomDivisor(), 1) << "the stored zoom of a new profile";
    chooseByKeys(frame->mainWindow(), {Qt::Key_V, Qt::Key_T, Qt::Key_Q});
    EXPECT_EQ(view->zoomDivisor(), 4);
    // The file menu's exit, the unsaved result not kept.
    showBoxes = true;
    win::setMessageBoxesEnabled(true);
    bool answered = false;
    whenModalUp([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr) << modalDescription();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        answered = true;
    });
    triggerMenu(kCmdAppExit);
    ASSERT_TRUE(answered);
    ASSERT_EQ(frame->GetSafeHwnd(), nullptr) << "the program ended";
    showBoxes = false;
    win::setMessageBoxesEnabled(false);
    app.ExitInstance();
    EXPECT_EQ(storedNumber("TextDispScale"), std::to_string(kQuarterZoom));

    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    view = shownTextView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
    EXPECT_EQ(view->zoomDivisor(), 4);
    EXPECT_DOUBLE_EQ(view->layoutZoom(), 0.25);
    // The View menu's text zoom checks 1/4, and only it.
    QAction* quarter = menuAction(frame->mainWindow(), kQuarterZoom);
    ASSERT_NE(quarter, nullptr);
    auto* zoomMenu = qobject_cast<QMenu*>(quarter->parent());
    ASSERT_NE(zoomMenu, nullptr);
    updateMenuCommands(zoomMenu, frame->GetSafeHwnd());
    for (QAction* item : zoomMenu->actions())
        EXPECT_EQ(item->isChecked(), item == quarter) << item->text().toStdString();
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        // The windows side by side (Shift+F2), the text at 1/4 beside the page.
        activate();
        QTest::keyClick(frame->widget(), Qt::Key_F2, Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->viewport()->width() > frame->widget()->width() / 4; }, kWindowWaitMs));
        EXPECT_EQ(view->zoomDivisor(), 4);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot) + ".zoom.png");
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A text zoom written into the profile before the start (by configparser)
// is the layout display's zoom when the text window opens; with the zooms
// coupled ("SyncScale", on by default) the picture window takes it too,
// uncoupled it keeps its own.
TEST_F(AppToolbar, TheStoredTextZoomIsShownWhenTheTextWindowOpens) {
    const struct {
        int divisor;
        int syncScale;
    } rows[] = {{5, 1}, {12, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.divisor);
        setStoredNumber("TextDispScale", static_cast<int>(TextZoomDivisorToCommandId(row.divisor)));
        setStoredNumber("SyncScale", row.syncScale);
        start({testing::sharedPage("phototest.tif")});
        picture::COcrDwView* picture = pictureView(*frame);
        ASSERT_NE(picture, nullptr);
        // The opened file's own zoom reaches the picture from the event loop.
        QCoreApplication::sendPostedEvents();
        const int pictureBefore = picture->reduction();
        ASSERT_NE(pictureBefore, row.divisor) << "the picture's own zoom differs from the text's";
        ASSERT_TRUE(recogniseSelectedByKey());
        text::COcrTxView* view = shownTextView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
        EXPECT_EQ(view->zoomDivisor(), row.divisor);
        EXPECT_DOUBLE_EQ(view->layoutZoom(), 1.0 / row.divisor);
        EXPECT_EQ(pictureView(*frame)->reduction(), row.syncScale != 0 ? row.divisor : pictureBefore);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        app.ExitInstance();
    }
}

// The layout and recognition buttons show whether continuous processing
// goes on past their step: as "処理選択" stands in the profile at the start
// (stop after the layout, go on after recognition), then as the step chosen
// in the operation settings' continuous tab makes it, once "保存まで" (both
// go on) and once "認識まで" (the run stops after recognition).
TEST_F(AppToolbar, TheLayoutAndRecognitionButtonsShowWhetherTheRunGoesOn) {
    // The default list with 0 at the layout's place and 1 at recognition's.
    setStoredValue("AutoProc", "処理選択",
                   QStringLiteral("0,0,0,1,0,1,1,0,1,1,0,0,1,1,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,1,1,"));
    start({});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
    QToolBar* bar = frame->GetBars()->toolBar(kIdMainToolBar);
    const auto image = [bar](unsigned command) {
        for (QAction* action : bar->actions())
            if (commandIdOf(action) == command) return action->icon().pixmap(QSize(kLargeIcons, kLargeIcons)).toImage();
        ADD_FAILURE() << "no button " << command;
        return QImage();
    };
    const QImage layoutStops = image(kCmdAnalyzeButton);
    const QImage recognitionGoesOn = image(kCmdRecognizeButton);
    ASSERT_FALSE(layoutStops.isNull());
    ASSERT_FALSE(recognitionGoesOn.isNull());

    // The step chosen on the continuous tab, confirmed with OK.
    const auto chooseLastStep = [&](const char* step) {
        bool answered = false;
        whenModalUp([&](QWidget& modal) {
            auto* sheet = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(sheet, nullptr) << modalDescription();
            auto* tabs = sheet->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("連続自動処理"));
            QAbstractButton* button = visibleButton(*sheet, step);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
            EXPECT_TRUE(button->isChecked());
            answered = true;
            QTest::mouseClick(visibleButton(*sheet, "OK"), Qt::LeftButton);
        });
        frame->widget()->activateWindow();
        chooseByKeys(frame->mainWindow(), {Qt::Key_O, Qt::Key_O});
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs))
            << modalDescription();
    };
    const auto stored = [] {
        return runIniScript("e=read(sys.argv[1])['AutoProc']['処理選択'].split(',')\nprint(e[11],e[17])\n",
                            {QString::fromStdString(AfxGetApp()->GetProfileFile())});
    };

    chooseLastStep("保存まで");
    ASSERT_EQ(stored(), "1 1\n");
    const QImage layoutGoesOn = image(kCmdAnalyzeButton);
    EXPECT_NE(layoutGoesOn, layoutStops);
    EXPECT_EQ(image(kCmdRecognizeButton), recognitionGoesOn);
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        // The bar's rebuilt buttons are laid out once the events run.
        QCoreApplication::processEvents();
        frame->widget()->grab().save(QString(dir) + "/process_buttons.png");
    }

    chooseLastStep("認識まで");
    ASSERT_EQ(stored(), "1 0\n");
    EXPECT_EQ(image(kCmdAnalyzeButton), layoutGoesOn);
    const QImage recognitionStops = image(kCmdRecognizeButton);
    EXPECT_NE(recognitionStops, recognitionGoesOn);
    // Each continue image is its plain image with the mark over a corner:
    // the image's upper left quarter is the same.
    const QRect untouched(0, 0, kLargeIcons / 2, kLargeIcons / 2);
    EXPECT_EQ(layoutGoesOn.copy(untouched), layoutStops.copy(untouched));
    EXPECT_EQ(recognitionGoesOn.copy(untouched), recognitionStops.copy(untouched));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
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

// The page images alone ("Dropbox" given output type 105 by another
// program): no recognition, an image PDF with one picture and no text, and
// the images' own message.
TEST_F(CloudTransfer, ThePageImagesAloneGoToTheDropboxFolder) {
    setStoredNumber("Dropbox", kImagesOnlyPdf);
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);  // the transfer-mode question is asked elsewhere
    chooseByKeys(frame->mainWindow(), {Qt::Key_T, Qt::Key_U, Qt::Key_D});
    const fs::path sent = fs::path(home) / "Dropbox" / "phototest.pdf";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(sent) && frame->GetBusyMode() == kBusyIdle; }, kWindowWaitMs))
        << modalDescription() << "; " << (boxes.empty() ? std::string() : boxes.front());
    EXPECT_EQ(boxes, std::vector<std::string>{"画像をDropboxに転送しました"});
    EXPECT_NE(workspace->pages().GetPageStatus(pageId(1)), document::kPageDone) << "nothing was recognised";
    // Other readers: qpdf finds the file sound, pdfimages one picture as
    // wide as the page (in inches, at the image PDF's resolution),
    // pdftotext no text.
    const auto run = [](const char* program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(kWindowWaitMs)) << program;
        EXPECT_EQ(process.exitCode(), 0) << program << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString file = QString::fromStdString(sent.string());
    run("qpdf", {"--check", file});
    const QStringList images = run("pdfimages", {"-list", file}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(images.size(), 3) << images.join('\n').toStdString();  // two heading lines and one picture
    // page num type width height color comp bpc enc interp object ID x-ppi ...
    const QStringList picture = images[2].simplified().split(' ');
    ASSERT_GE(picture.size(), 13) << images[2].toStdString();
    EXPECT_EQ(picture[2], "image");
    document::PageEntry page{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(1), page));
    ASSERT_GT(page.resolution, 0);
    EXPECT_NEAR(picture[3].toDouble() / picture[12].toDouble(), static_cast<double>(page.width) / page.resolution, 0.05)
        << images[2].toStdString();
    EXPECT_TRUE(run("pdftotext", {file, "-"}).trimmed().isEmpty());
    for (const auto& entry : fs::directory_iterator(fs::path(MakeWorkFilePath(""))))
        EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
}

// "転送時に入力" chosen on the environment sheet: the transfer asks the
// name in "転送ファイル名設定" with the image's name proposed; a name
// holding a folder is refused and stays to be mended, the mended name is
// sent; Cancel sends nothing.
TEST_F(CloudTransfer, TheNameAskedForIsTheSentFilesName) {
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);  // the transfer-mode question is asked elsewhere
    bool set = false;
    whenModalUp([&](QWidget& modal) {
        auto& sheet = static_cast<QDialog&>(modal);
        choosePage(sheet, "保存･転送", "クラウド・タブレット");
        chooseByArrows(listAfter(sheet, "設定方法(&M)"), 1);
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
        set = true;
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_O, Qt::Key_E});
    ASSERT_TRUE(QTest::qWaitFor([&] { return set && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));
    ASSERT_EQ(frame->settings().intValue("Settings", "TransFileName"), 1);

    QString proposed, extension, title;
    bool named = false;
    std::vector<std::string> refused;
    whenModalUp([&](QWidget& modal) {
        title = modal.windowTitle();
        QLineEdit* name = modal.findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        EXPECT_EQ(name->selectedText(), proposed) << "the proposed name is selected";
        for (QLabel* label : modal.findChildren<QLabel*>())
            if (label->text().startsWith('.')) extension = label->text();
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) modal.grab().save(QString::fromUtf8(shot) + ".name.png");
        auto& dialog = static_cast<QDialog&>(modal);
        focusAndType(dialog, *name, QStringLiteral("../minutes"));
        boxes.clear();
        QTest::mouseClick(buttonNamed(dialog, "OK"), Qt::LeftButton);
        refused = boxes;
        boxes.clear();
        ASSERT_TRUE(dialog.isVisible()) << "a refused name stays to be mended";
        EXPECT_EQ(name->text(), QStringLiteral("../minutes"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("minutes"));
        QTest::mouseClick(buttonNamed(dialog, "OK"), Qt::LeftButton);
        named = true;
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_T, Qt::Key_U, Qt::Key_D});
    const fs::path sent = fs::path(home) / "Dropbox" / "minutes.pdf";
    ASSERT_TRUE(QTest::qWaitFor([&] { return named && fs::exists(sent) && frame->GetBusyMode() == kBusyIdle; },
                                kRecognitionWaitMs))
        << modalDescription();
    EXPECT_EQ(title, QStringLiteral("転送ファイル名設定"));
    EXPECT_EQ(proposed, QStringLiteral("phototest"));
    EXPECT_EQ(extension, QStringLiteral(".pdf"));
    EXPECT_EQ(refused, std::vector<std::string>{"ファイル名には次の文字は使えません。\n\\/:*?\"<>|"});
    EXPECT_FALSE(fs::exists(fs::path(home) / "minutes.pdf")) << "nothing went beside the folder";
    EXPECT_EQ(boxes, std::vector<std::string>{"Dropboxに転送しました"});

    // Cancel: nothing is sent and nothing said.
    boxes.clear();
    bool cancelled = false;
    whenModalUp([&](QWidget& modal) {
        QTest::mouseClick(buttonNamed(static_cast<QDialog&>(modal), "キャンセル"), Qt::LeftButton);
        cancelled = true;
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_T, Qt::Key_U, Qt::Key_D});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(home) / "Dropbox"), fs::directory_iterator()), 1);
}

// The window an automation client shows: its main toolbar holds layout,
// recognition and 貼付け only, and no transfer bar is shown. The user lays
// out and recognises the client's page with the buttons and hands the
// result back with 貼付け, which the client reads as the user state 1.
class AutomationToolbar : public StartedProgram {
protected:
    QToolBar* mainBar() const { return frame->GetBars()->toolBar(kIdMainToolBar); }
    QAction* button(unsigned id) const {
        for (QAction* action : mainBar()->actions())
            if (commandIdOf(action) == id) return action;
        return nullptr;
    }
    // Whether the button shows itself enabled once the program's idle pass
    // (made by the program's own event loop, which the test's loop stands
    // in for) has brought it up to date.
    bool enabledAfterIdle(unsigned id) {
        app.OnIdle(0);
        QAction* action = button(id);
        return action != nullptr && action->isEnabled();
    }
    // A click on the button once it is enabled, as a user does.
    void click(unsigned id) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return enabledAfterIdle(id); }, kWindowWaitMs)) << id;
        QTest::mouseClick(mainBar()->widgetForAction(button(id)), Qt::LeftButton);
    }
    AutomationClient client;
};

TEST_F(AutomationToolbar, ItsThreeButtonsLayOutRecogniseAndHandTheResultBack) {
    ASSERT_TRUE(client.connected()) << "the test's session bus";
    // Button texts on, so that the screenshot shows the labels.
    setStoredNumber("MainBarText", 1);
    // A user's run left the transfer bar shown in the bar layout.
    setStoredValue("MainToolBar", "Version", QStringLiteral("1"));
    setStoredValue("MainToolBar", "ReBarLayout0", QStringLiteral("E800,300,00000281"));
    setStoredValue("MainToolBar", "ReBarLayout1", QStringLiteral("E809,300,00000280"));
    start({"-Automation"});
    ASSERT_EQ(client.call("OcrInit", {QString()}).toInt(), 0) << client.lastError().toStdString();
    ASSERT_TRUE(client.setProperty("Language", 1)) << "English, as the page is: " << client.lastError().toStdString();
    const QString page = QString::fromStdString(testing::sharedPage("phototest.tif"));
    const QVariant none = QVariant::fromValue(qint16{0});
    ASSERT_EQ(client.call("OcrFileReadEx", {page, none, none, none}).toInt(), 0) << client.lastError().toStdString();
    ASSERT_TRUE(client.setProperty("WindowVisible", 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureView(*frame) != nullptr && frame->GetBusyMode() == kBusyIdle; },
                                kWindowWaitMs));

    std::vector<unsigned> shown;
    for (QAction* action : mainBar()->actions())
        if (!action->isSeparator() && action->isVisible()) shown.push_back(commandIdOf(action));
    EXPECT_EQ(shown, (std::vector<unsigned>{kCmdAnalyzeButton, kCmdRecognizeButton, kCmdPasteResult}));
    EXPECT_EQ(frame->GetBars()->inputButton(), nullptr);
    EXPECT_TRUE(frame->GetBars()->toolBar(kIdAppToolBar)->isHidden()) << "no transfer bar for a client";
    // Nothing to hand back before the page is recognised.
    QAction* paste = button(kCmdPasteResult);
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->iconText(), QStringLiteral("貼付け"));
    EXPECT_FALSE(enabledAfterIdle(kCmdPasteResult));

    ASSERT_EQ(client.property("RcgNum").toInt(), 0);
    click(kCmdAnalyzeButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle && client.property("RcgNum").toInt() > 0; },
                                kRecognitionWaitMs))
        << "the layout gave the page its areas";
    EXPECT_NE(workspace->pages().GetPageStatus(pageId(1)), document::kPageDone);

    click(kCmdRecognizeButton);
    ASSERT_TRUE(waitUntilDone(pageId(1)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.property("TWndNum").toInt() == 1; }, kWindowWaitMs));
    const std::string text = client.call("OcrGetResult").toString().toStdString();
    const double cer = testing::characterErrorRate(
        "latin", testing::sharedPage("phototest.gold.txt"), text);
    EXPECT_GE(cer, 0.0);
    EXPECT_LE(cer, 0.01) << text;
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        QCoreApplication::processEvents();
        frame->widget()->grab().save(QString(dir) + "/automation_toolbar.png");
    }

    // The result handed back is the one in sight: 貼付け waits while the
    // picture window is the active one (as after the user's click on it).
    frame->MDIActivate(frame->GetChildFrame(ChildKind::Picture));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !enabledAfterIdle(kCmdPasteResult); }, kWindowWaitMs));
    frame->MDIActivate(frame->GetChildFrame(ChildKind::Text));
    ASSERT_TRUE(client.setProperty("UserState", 0));
    click(kCmdPasteResult);
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.property("UserState").toInt() == 1; }, kWindowWaitMs))
        << "the client learns that the result was handed back";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
// "Dropbox" given output type 106: the book's information is asked in
// "文書情報の入力" before anything is written, goes into the sent book and
// is kept for the next transfer; Cancel there sends nothing.
TEST_F(CloudTransfer, AnEpubBookIsSentWithTheTitleAndAuthorAskedFirst) {
    setStoredNumber("Dropbox", kEpubBook);
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);  // the transfer-mode question is asked elsewhere
    QString title;
    bool coverShown = false, asked = false;
    whenModalUp([&](QWidget& modal) {
        title = modal.windowTitle();
        auto& dialog = static_cast<QDialog&>(modal);
        QWidget* cover = modal.findChild<QWidget*>(QStringLiteral("1959"));
        coverShown = cover != nullptr && cover->isVisible();
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) modal.grab().save(QString::fromUtf8(shot) + ".book.png");
        focusAndType(dialog, *modal.findChild<QWidget*>(QStringLiteral("1503")), QStringLiteral("Cloud Book"));
        focusAndType(dialog, *modal.findChild<QWidget*>(QStringLiteral("1505")), QStringLiteral("Jiro Suzuki"));
        QTest::mouseClick(buttonNamed(dialog, "OK"), Qt::LeftButton);
        asked = true;
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_T, Qt::Key_U, Qt::Key_D});
    const fs::path sent = fs::path(home) / "Dropbox" / "phototest.epub";
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked && fs::exists(sent) && frame->GetBusyMode() == kBusyIdle; },
                                kRecognitionWaitMs))
        << modalDescription();
    EXPECT_EQ(title, QStringLiteral("文書情報の入力"));
    EXPECT_TRUE(coverShown) << "the cover choice is offered for a book";
    EXPECT_EQ(boxes, std::vector<std::string>{"Dropboxに転送しました"});
    const std::string check = epubcheckReport(sent.string());
    EXPECT_NE(check.find("status=0"), std::string::npos) << check;
    EXPECT_EQ(epubTitleAndAuthor(sent.string()), "Cloud Book\nJiro Suzuki\n");
    EXPECT_EQ(frame->settings().textValue("Settings", "EPUBTitle"), "Cloud Book");
    EXPECT_EQ(frame->settings().textValue("Settings", "EPUBAuthor"), "Jiro Suzuki");

    // The kept values come back; Cancel sends nothing and says nothing.
    boxes.clear();
    QString offered;
    bool cancelled = false;
    whenModalUp([&](QWidget& modal) {
        if (auto* edit = modal.findChild<QLineEdit*>(QStringLiteral("1503"))) offered = edit->text();
        QTest::mouseClick(buttonNamed(static_cast<QDialog&>(modal), "キャンセル"), Qt::LeftButton);
        cancelled = true;
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_T, Qt::Key_U, Qt::Key_D});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));
    EXPECT_EQ(offered, QStringLiteral("Cloud Book"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(home) / "Dropbox"), fs::directory_iterator()), 1);
    for (const auto& entry : fs::directory_iterator(fs::path(MakeWorkFilePath(""))))
        EXPECT_NE(entry.path().extension(), ".epub") << entry.path();
}

}  // namespace varnel
