// Unattended work in the started program, driven by its menus, keys and
// dialogs on a real X display: a watched folder that receives many rendered
// pages at once (and one written slowly) gives one result per page, named
// after its image, with its text; continuous automatic processing stopped by
// F4 after four of ten pages leaves four results; the continuous-processing
// tab chosen by clicks makes F4 take files and stop after reading them; the
// recognition wizard run
// by keys ends in a saved result; a settings file written by the program is
// read back by Python's configparser. Results are read by iconv and scored
// by the shared scorer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWizard>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/auto_process.h"
#include "base/folders.h"  // for GetUserDataFolder
#include "recognition/tests/ini_reader.h"
#include "recognition/tests/sheet_controls.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/dialogs/basic_navigation_dialog.h"
#include "ui/navi_radio.h"
#include "ui/dialogs/operation_pages.h"  // for the pictures of the continuous tab

namespace varnel {
namespace {

// Rendering the small test pages.
constexpr int kRenderWaitMs = 120000;
// Every result of a folder of pages: within a minute alone, but the sanitised
// build on a machine busy with other tests may take many times that.
constexpr int kAllResultsWaitMs = 900000;
// The scorer's limit for a rendered page.
constexpr double kMaxCer = 0.01;

// Distinct sentences, so that one page's text can never pass for another's.
const char* const kSentences[] = {
    "The harbour lights came on one by one as the ferry left the quay.",
    "A quiet reader keeps a pencil behind one ear and a list of words.",
    "Seven merchants met at noon to weigh the grain and settle accounts.",
    "The old map showed a river where the valley now holds a railway.",
    "Every winter the village school gathered wood for the long evenings.",
    "She copied the letters slowly, checking each line against the first.",
    "Beyond the orchard stood a mill whose wheel had not turned in years.",
    "The printer set the title in large type and the notes in small type.",
    "Rain delayed the market, but the bakers opened their doors at dawn.",
    "Two clerks counted the parcels twice before signing the ledger.",
    "A narrow bridge joined the island to the mainland at low tide.",
    "The museum keeps a clock that has struck the hour since its founding.",
};

// Small English pages rendered with their text beside them: name NN.png and
// NN.txt for each page, in folder; false when the renderer fails.
bool renderPages(const std::string& folder, int count) {
    const std::string source = std::getenv("VARNEL_SOURCE_DIR");
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "page%02d", i + 1);
        const std::string text = folder + "/" + name + ".src";
        {
            std::ofstream out(text);
            for (int s = 0; s < 3; ++s) out << kSentences[(i + s * 5) % std::size(kSentences)] << "\n";
        }
        const std::string command = "/usr/bin/python3 " + source +
                                    "/tools/render_pages/render_pages.py --kind english --page 1600x700 --margin 15mm "
                                    "--size 12 --text " + text + " --out " + folder + " --name " + name + " >/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        QFile::remove(QString::fromStdString(folder + "/" + name + ".tif"));
    }
    return true;
}

// A result file's text as iconv reads it (the Unicode text has its mark).
std::string resultText(const std::string& path) {
    QProcess iconv;
    iconv.start("iconv", {"-f", "UTF-16", "-t", "UTF-8", QString::fromStdString(path)});
    if (!iconv.waitForFinished(60000) || iconv.exitCode() != 0) return {};
    return iconv.readAllStandardOutput().toStdString();
}

// The shared scorer's character error rate of text against a truth file; -1
// when it cannot run.
double cer(const std::string& text, const std::string& truth, const std::string& folder) {
    const std::string hypothesis = folder + "/hypothesis.txt";
    std::ofstream(hypothesis, std::ios::binary) << text;
    QProcess scorer;
    scorer.start("/usr/bin/python3", {QString::fromStdString(std::getenv("VARNEL_SHARED_DIR") +
                                                             std::string("/tools/cer.py")),
                                      "latin", QString::fromStdString(truth), QString::fromStdString(hypothesis)});
    if (!scorer.waitForFinished(60000) || scorer.exitCode() != 0) return -1;
    std::istringstream fields(scorer.readAllStandardOutput().toStdString());
    int truthLength = 0, textLength = 0, edits = 0;
    double rate = -1;
    fields >> truthLength >> textLength >> edits >> rate;
    return rate;
}

QStringList filesIn(const std::string& folder) {
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
}

// A document's text as LibreOffice reads it (UTF-8); empty when it cannot.
std::string officeText(const std::string& path, const std::string& folder) {
    QProcess office;
    office.start("soffice", {QString::fromStdString("-env:UserInstallation=file://" + folder + "/profile"), "--headless",
                             "--convert-to", "txt:Text (encoded):UTF8", "--outdir", QString::fromStdString(folder),
                             QString::fromStdString(path)});
    if (!office.waitForFinished(300000) || office.exitCode() != 0) return {};
    QFile text(QString::fromStdString(folder) + "/" + QFileInfo(QString::fromStdString(path)).completeBaseName() + ".txt");
    return text.open(QIODevice::ReadOnly) ? text.readAll().toStdString() : std::string();
}

// A picture of the main window kept in the scratch home for a look.
void keepScreenshot(CMainFrame& frame, const char* name) {
    const std::string path = testing::scratchHome() + "/" + name + ".png";
    EXPECT_TRUE(frame.mainWindow()->grab().save(QString::fromStdString(path)));
    std::printf("screenshot: %s\n", path.c_str());
}

class UnattendedProgram : public StartedProgram {
protected:
    void activate() {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget(), kWindowWaitMs));
    }
    // The open dialog answered with the files' full paths typed in quotes.
    void openFilesWhenAsked(const std::vector<std::string>& paths, QWidget* skip = nullptr) {
        whenModalUp([paths](QWidget& modal) {
            QString typed;
            for (const std::string& path : paths) typed += "\"" + QString::fromStdString(path) + "\" ";
            typeIntoFileDialog(modal, typed.trimmed());
        }, skip);
    }
    // The settings of automatic processing: files in, saved automatically,
    // one Unicode text file per page named after its image, in folder.
    void saveEachPageInto(const std::string& folder) {
        SettingsProfile& s = frame->settings();
        s.processOptions[autoprocess::kFromFile] = 1;
        s.processOptions[autoprocess::kStopAfterInput] = 0;
        s.processOptions[autoprocess::kStopAfterLayout] = 0;
        s.processOptions[autoprocess::kStopAfterRecognition] = 0;
        s.processOptions[autoprocess::kAutoSave] = 1;
        s.processOptions[autoprocess::kSaveNaming] = autoprocess::kNamePerImage;
        s.autoSaveFolder = folder;
        s.setIntValue("AutoProc", "SaveFileType", 14);
        s.setIntValue("AutoProc", "ｵｰﾄ実行時のﾊﾟﾈﾙ表示", 0);
    }
    // Acts on the next basic navigation window not answered yet, once it is
    // the active window.
    void whenNavigationUp(std::function<void(CYNavi2Dlg&)> act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            auto* window = dynamic_cast<CYNavi2Dlg*>(QApplication::activeModalWidget());
            if (window == nullptr || !window->isVisible() || window->property("answered").toBool()) return;
            window->setProperty("answered", true);
            poll->stop();
            poll->deleteLater();
            window->activateWindow();
            if (QTest::qWaitForWindowActive(window, kMenuKeyWaitMs)) return act(*window);
            ADD_FAILURE() << "the navigation window did not become active";
            window->reject();
        });
        poll->start(kModalPollMs);
    }
    static CNaviRadio* findOption(CYNavi2Dlg& window, const char* text) {
        for (CNaviRadio* option : window.findChildren<CNaviRadio*>())
            if (option->text() == QString::fromUtf8(text)) return option;
        ADD_FAILURE() << "no option " << text;
        return nullptr;
    }
    // An option of the navigation window chosen by the space bar on it.
    static void chooseOption(CYNavi2Dlg& window, const char* text) {
        if (CNaviRadio* option = findOption(window, text)) {
            option->setFocus();
            QTest::keyClick(option, Qt::Key_Space);
            EXPECT_TRUE(option->isChecked()) << text;
            const CNaviRadio::Face face = option->face();  // the mouse may rest on it
            EXPECT_TRUE(face == CNaviRadio::Face::Checked || face == CNaviRadio::Face::CheckedHover) << text;
        }
    }
    void expectResultsRead(const std::string& results, const std::string& pages, const QStringList& names) {
        const std::string scratch = testing::freshFolder("scores");
        for (const QString& name : names) {
            const std::string stem = QFileInfo(name).completeBaseName().toStdString();
            const std::string text = resultText(results + "/" + name.toStdString());
            const double rate = cer(text, pages + "/" + stem + ".txt", scratch);
            EXPECT_GE(rate, 0.0) << name.toStdString() << ": the scorer did not run";
            EXPECT_LE(rate, kMaxCer) << name.toStdString() << ":\n" << text;
        }
    }
};

// Twenty pages copied into the watched folder at once and one written slowly
// over two seconds: one result each, named after the image, with its text;
// nothing is processed twice. Removing the folder then ends watching with a
// message.
TEST_F(UnattendedProgram, WatchedFolderGivesOneResultPerPage) {
    const std::string pages = testing::freshFolder("watch_pages");
    constexpr int kPages = 21;
    ASSERT_TRUE(renderPages(pages, kPages)) << "the renderer did not run";
    start({});
    const std::string cloud = testing::freshFolder("cloud");
    const std::string in = cloud + "/VarnelInImage";
    const std::string out = cloud + "/VarnelResult";
    // The watch settings as the user keeps them in the profile.
    SettingsProfile& s = frame->settings();
    s.setTextValue("WatchFolder", "FolderPath", in);
    s.setTextValue("WatchFolder", "AutoSavePath", out);
    s.setIntValue("WatchFolder", "ShowPanelAtStart", 0);
    s.setIntValue("WatchFolder", "MinimizeStart", 0);
    s.setIntValue("WatchFolder", "WriteLogFile", 1);
    // ツール, クラウド監視開始: the folders are made.
    chooseByKeys(frame->widget(), {Qt::Key_O, Qt::Key_C});
    ASSERT_TRUE(frame->IsWatching()) << (boxes.empty() ? "" : boxes.back());
    ASSERT_TRUE(QFileInfo(QString::fromStdString(in)).isDir());

    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i < kPages; ++i) {
        const QString name = QStringLiteral("page%1.png").arg(i, 2, 10, QChar('0'));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(pages) + "/" + name, QString::fromStdString(in) + "/" + name));
    }
    // The last page written in twenty pieces over two seconds (the input of
    // the test, not a wait).
    QFile source(QString::fromStdString(pages + "/page21.png"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile slow(QString::fromStdString(in + "/page21.png"));
    ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
    constexpr int kPieces = 20;
    int written = 0;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        if (written == kPieces) return;
        const qsizetype size = (bytes.size() + kPieces - 1) / kPieces;
        slow.write(bytes.mid(written * size, size));
        slow.flush();
        if (++written == kPieces) slow.close();
    });
    writer.start(100);

    EXPECT_TRUE(QTest::qWaitFor([&] { return filesIn(out).size() == kPages; }, kAllResultsWaitMs)) << filesIn(out).size();
    std::printf("%d pages watched, recognised and saved in %.1f s\n", kPages, clock.elapsed() / 1000.0);
    keepScreenshot(*frame, "watching");
    QStringList expected;
    for (int i = 1; i <= kPages; ++i) expected << QStringLiteral("page%1.txt").arg(i, 2, 10, QChar('0'));
    EXPECT_EQ(filesIn(out), expected);
    expectResultsRead(out, pages, expected);
    // Each file was loaded once: as many pages, and one start line each in the log.
    EXPECT_EQ(workspace->pages().entryCount(), kPages);
    QFile log(QString::fromStdString(frame->settings().watchLogPath));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_EQ(lines.count(QStringLiteral("処理開始 [")), kPages) << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("テキストファイルとして保存しました。")), kPages);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The watched folder taken away: a message, and watching ends.
    ASSERT_TRUE(QDir(QString::fromStdString(in)).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsWatching(); }, kWindowWaitMs));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "クラウド監視エラーです。設定を確認してください。");
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
}

// F4 starts continuous processing of ten pages; F4 once four results are
// saved stops it: four results, the other pages without one. The window
// answers events all the while.
TEST_F(UnattendedProgram, ContinuousProcessingStopsAfterFourPages) {
    const std::string pages = testing::freshFolder("auto_pages");
    constexpr int kPages = 10;
    constexpr int kStopAfter = 4;
    ASSERT_TRUE(renderPages(pages, kPages)) << "the renderer did not run";
    start({});
    const std::string out = testing::freshFolder("auto_results");
    saveEachPageInto(out);
    std::vector<std::string> paths;
    for (int i = 1; i <= kPages; ++i) paths.push_back(pages + QStringLiteral("/page%1.png").arg(i, 2, 10, QChar('0')).toStdString());
    openFilesWhenAsked(paths);
    // The user's second F4, once the fourth result is there.
    QFileSystemWatcher results({QString::fromStdString(out)});
    bool stopPressed = false;
    QObject::connect(&results, &QFileSystemWatcher::directoryChanged, [&] {
        if (stopPressed || filesIn(out).size() < kStopAfter) return;
        stopPressed = true;
        QTest::keyClick(frame->widget(), Qt::Key_F4);
    });
    // Events keep being handled while the run works.
    int ticksWhileRunning = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (frame->GetAutoState() == CMainFrame::kAutoRunning) ++ticksWhileRunning;
    });
    ticker.start(50);
    activate();
    QTest::keyClick(frame->widget(), Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetAutoState() == CMainFrame::kAutoFinished; }, kAllResultsWaitMs));
    EXPECT_TRUE(stopPressed);
    EXPECT_GT(ticksWhileRunning, 0);
    QStringList expected;
    for (int i = 1; i <= kStopAfter; ++i) expected << QStringLiteral("page%1.txt").arg(i, 2, 10, QChar('0'));
    EXPECT_EQ(filesIn(out), expected);
    expectResultsRead(out, pages, expected);
    // The pages after the stop were brought in and left as they were.
    ASSERT_EQ(workspace->pages().entryCount(), kPages);
    for (int n = kStopAfter + 2; n <= kPages; ++n)
        EXPECT_NE(workspace->pages().GetPageStatus(pageId(n)), document::kPageDone) << n;
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The operation sheet opens on its continuous-processing tab, where a user
// picks files and "画像とりこみまで" and asks for the tab at every run. F4
// then shows the tab again, asks for the files and stops once they are in,
// with nothing laid out or recognised.
TEST_F(UnattendedProgram, TheContinuousTabChoosesTheSourceAndTheLastStepOfF4) {
    const std::string pages = testing::freshFolder("tab_pages");
    ASSERT_TRUE(renderPages(pages, 1)) << "the renderer did not run";
    start({}, false);
    bool answered = false;
    whenModalUp([&](QWidget& modal) {
        auto* sheet = qobject_cast<QDialog*>(&modal);
        ASSERT_NE(sheet, nullptr) << modalDescription();
        answered = true;
        auto* tabs = sheet->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("連続自動処理"));
        QAbstractButton* recognition = visibleButton(*sheet, "認識まで");
        ASSERT_NE(recognition, nullptr);
        EXPECT_TRUE(recognition->isChecked());
        EXPECT_EQ(recognition->property("pictureId").toInt(), CAutoSetDlg::kIconStepChosen);
        for (const char* text : {"ファイルから", "画像とりこみまで", "連続自動処理開始時に、この操作パネルを表示する(&H)"})
            QTest::mouseClick(visibleButton(*sheet, text), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(visibleButton(*sheet, "画像とりこみまで")->property("pictureId").toInt(), CAutoSetDlg::kIconStepChosen);
        EXPECT_EQ(recognition->property("pictureId").toInt(), CAutoSetDlg::kIconStepAfter);
        sheet->grab().save(QString::fromStdString(testing::scratchHome() + "/continuous_tab.png"));
        QTest::mouseClick(visibleButton(*sheet, "OK"), Qt::LeftButton);
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_O, Qt::Key_O});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs))
        << modalDescription();
    // The stored list keeps a 0 at the last step's place (elements 10, 12
    // and 18 for the image, layout and recognition).
    const std::string stored = runIniScript("c=read(sys.argv[1])\n"
                                            "e=c['AutoProc']['処理選択'].split(',')\n"
                                            "print(e[0],e[9],e[11],e[17],c['AutoProc']['ｵｰﾄ実行時のﾊﾟﾈﾙ表示'])\n",
                                            {QString::fromStdString(AfxGetApp()->GetProfileFile())});
    EXPECT_EQ(stored, "1 0 1 1 1\n");

    bool shownAgain = false;
    whenModalUp([&](QWidget& modal) {
        auto* sheet = qobject_cast<QDialog*>(&modal);
        ASSERT_NE(sheet, nullptr) << modalDescription();
        auto* tabs = sheet->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("連続自動処理"));
        EXPECT_TRUE(visibleButton(*sheet, "画像とりこみまで")->isChecked());
        shownAgain = true;
        openFilesWhenAsked({pages + "/page01.png"}, sheet);
        QTest::mouseClick(visibleButton(*sheet, "OK"), Qt::LeftButton);
    });
    activate();
    QTest::keyClick(frame->widget(), Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetAutoState() == CMainFrame::kAutoFinished; }, kAllResultsWaitMs))
        << modalDescription();
    EXPECT_TRUE(shownAgain);
    ASSERT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_NE(workspace->pages().GetPageStatus(pageId(1)), document::kPageDone);
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The wizard's toolbar button, then keys only: files, English, saved without
// correcting, Finish; the open dialog answered; the page's result is saved.
TEST_F(UnattendedProgram, WizardByKeysReachesASavedResult) {
    const std::string pages = testing::freshFolder("wizard_pages");
    ASSERT_TRUE(renderPages(pages, 1)) << "the renderer did not run";
    start({}, false);
    const std::string out = testing::freshFolder("wizard_results");
    saveEachPageInto(out);
    // The choices the wizard must change; the misreading analysis on and
    // the replace list off, as the operation sheet keeps them.
    auto& options = frame->settings().processOptions;
    options[autoprocess::kFromFile] = 0;
    options[autoprocess::kStopAfterRecognition] = 1;
    options[autoprocess::kMisrecognitionCheck] = 1;
    options[autoprocess::kReplaceList] = 0;
    options[autoprocess::kTextOnPicture] = 0;
    QWizard* shown = nullptr;
    whenModalUp([&](QWidget& modal) {
        auto* wizard = qobject_cast<QWizard*>(&modal);
        ASSERT_NE(wizard, nullptr) << modalDescription();
        shown = wizard;
        // Each choice: the focus on its option button and the space bar, then Return for Next.
        const auto choose = [wizard](const char* text) {
            for (QRadioButton* option : wizard->currentPage()->findChildren<QRadioButton*>())
                if (option->text() == QString::fromUtf8(text)) {
                    option->setFocus();
                    QTest::keyClick(option, Qt::Key_Space);
                    return;
                }
            ADD_FAILURE() << "no option " << text;
        };
        // A page not reached closes the wizard, so that the run is not left waiting.
        const auto onPage = [wizard](int id) {
            if (QTest::qWaitFor([&] { return wizard->currentId() == id; }, kWindowWaitMs)) return true;
            ADD_FAILURE() << "the wizard stays on page " << wizard->currentId() << ", not " << id;
            QTest::keyClick(wizard, Qt::Key_Escape);
            return false;
        };
        choose("ファイルから画像を読み取る(&F)");
        QTest::keyClick(wizard, Qt::Key_Return);
        if (!onPage(1)) return;
        choose("英語(&E)");
        // The two boxes show the sheet's choices; the analysis is turned
        // off by the space bar.
        QCheckBox* analysis = nullptr;
        QCheckBox* replaceList = nullptr;
        for (QCheckBox* box : wizard->currentPage()->findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("誤認識解析を行う(&A)")) analysis = box;
            if (box->text() == QStringLiteral("置換リストで一括置換を行う(&R)")) replaceList = box;
        }
        EXPECT_TRUE(analysis != nullptr && analysis->isChecked());
        EXPECT_TRUE(replaceList != nullptr && !replaceList->isChecked());
        if (analysis != nullptr) {
            analysis->setFocus();
            QTest::keyClick(analysis, Qt::Key_Space);
        }
        QTest::keyClick(wizard, Qt::Key_Return);
        if (!onPage(2)) return;
        choose("修正せずに保存する(&S)");
        QTest::keyClick(wizard, Qt::Key_Return);
        if (!onPage(3)) return;
        std::string summary;
        for (QLabel* label : wizard->currentPage()->findChildren<QLabel*>()) summary += label->text().toStdString() + "|";
        EXPECT_NE(summary.find("ファイルから|英語|"), std::string::npos) << summary;
        EXPECT_NE(summary.find("修正せずに保存する"), std::string::npos) << summary;
        wizard->grab().save(QString::fromStdString(testing::scratchHome() + "/wizard.png"));
        openFilesWhenAsked({pages + "/page01.png"}, wizard);
        QTest::keyClick(wizard, Qt::Key_Return);  // Finish
    });
    QAbstractButton* button = nullptr;
    for (QToolBar* bar : frame->mainWindow()->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (commandIdOf(action) == kCmdRecognitionWizard && bar->isVisible())
                button = qobject_cast<QAbstractButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr) << "the wizard's toolbar button";
    activate();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return filesIn(out) == QStringList{"page01.txt"}; }, kAllResultsWaitMs))
        << filesIn(out).join(' ').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetAutoState() == CMainFrame::kAutoFinished; }, kWindowWaitMs));
    EXPECT_NE(shown, nullptr);
    expectResultsRead(out, pages, {"page01.txt"});
    EXPECT_EQ(frame->settings().languageCommand, static_cast<UINT>(kCmdLangEnglish));
    EXPECT_EQ(frame->settings().processOptions[autoprocess::kFromFile], 1);
    EXPECT_EQ(frame->settings().processOptions[autoprocess::kStopAfterRecognition], 0);
    EXPECT_EQ(frame->settings().processOptions[autoprocess::kMisrecognitionCheck], 0);
    EXPECT_EQ(frame->settings().processOptions[autoprocess::kReplaceList], 0);
    EXPECT_EQ(frame->settings().processOptions[autoprocess::kTextOnPicture], 0);
    keepScreenshot(*frame, "wizard_result");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// 認識, 文字認識, 基本ナビ, Word文書 twice: files in, English, the layout
// not kept, saved on the desktop: "Varnel.rtf" and then "Varnel(2).rtf",
// each with its page's text as LibreOffice reads it; "終了" closes the
// window, and the language of new areas is the one before.
TEST_F(UnattendedProgram, BasicNavigationSavesOnTheDesktopTwice) {
    const std::string pages = testing::freshFolder("navi_pages");
    ASSERT_TRUE(renderPages(pages, 2)) << "the renderer did not run";
    const std::string desktop = testing::freshFolder("navi_desktop");
    {
        std::ofstream dirs(testing::scratchHome() + "/config/user-dirs.dirs");
        dirs << "XDG_DESKTOP_DIR=\"" << desktop << "\"\n";
    }
    start({}, false);
    const UINT language = frame->settings().languageCommand;
    int runs = 0;
    std::function<void()> answer = [&] {
        whenNavigationUp([&](CYNavi2Dlg& window) {
            if (runs == 2) {
                QTest::keyClick(&window, Qt::Key_Escape);  // 終了
                return;
            }
            ++runs;
            EXPECT_EQ(window.windowTitle(), QStringLiteral("基本ナビ"));
            EXPECT_EQ(window.GetOutputTarget(), CYNavi2Dlg::kWord);
            chooseOption(window, "画像ファイルを開く(&F)");
            chooseOption(window, "英語(&E)");
            chooseOption(window, "レイアウトを保持しない(&N)");
            chooseOption(window, "デスクトップに保存する(&D)");
            if (runs == 1) window.grab().save(QString::fromStdString(testing::scratchHome() + "/navigation.png"));
            openFilesWhenAsked({pages + (runs == 1 ? "/page01.png" : "/page02.png")}, &window);
            answer();
            QTest::keyClick(&window, Qt::Key_Return);  // 実行
        });
    };
    answer();
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_M, Qt::Key_B, Qt::Key_W});
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 2 && QApplication::activeModalWidget() == nullptr; },
                                kAllResultsWaitMs));
    EXPECT_EQ(filesIn(desktop), (QStringList{"Varnel(2).rtf", "Varnel.rtf"}));
    const std::string scratch = testing::freshFolder("navi_read");
    const char* const files[] = {"/Varnel.rtf", "/Varnel(2).rtf"};
    for (int n = 0; n < 2; ++n) {
        const std::string text = officeText(desktop + files[n], scratch);
        char truth[32];
        std::snprintf(truth, sizeof truth, "/page%02d.txt", n + 1);
        const double rate = cer(text, pages + truth, scratch);
        EXPECT_GE(rate, 0.0) << files[n] << ": the scorer did not run";
        EXPECT_LE(rate, kMaxCer) << files[n] << ":\n" << text;
    }
    EXPECT_EQ(frame->settings().intValue("YNaviSettings", "WordLanguage"), CYNavi2Dlg::kEnglish);
    EXPECT_EQ(frame->settings().intValue("YNaviSettings", "WordTransferMode"), CYNavi2Dlg::kSaveOnDesktop);
    EXPECT_EQ(frame->settings().languageCommand, language);
    EXPECT_EQ(workspace->pages().entryCount(), 2);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// 認識設定ファイル, 保存 from the file menu: Python's configparser reads the
// file, with the version mark alone in its first section and the keys of
// automatic processing, folder watching and basic navigation.
TEST_F(UnattendedProgram, SettingsFileReadsBackWithItsKeys) {
    start({}, false);
    // The dialog opens in the user data folder: the name is typed there.
    const std::string file = GetUserDataFolder() + "/watch.swr";
    whenModalUp([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << modalDescription();
        typeNameAndReturn(*dialog, file);
    });
    activate();
    QTest::keyClick(frame->widget(), Qt::Key_F, Qt::AltModifier);
    QMenu* fileMenu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (fileMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
                                kMenuKeyWaitMs));
    const QString settingsFiles = QStringLiteral("認識設定ファイル(&G)");
    for (qsizetype i = 0; i < fileMenu->actions().size() &&
                          !(fileMenu->activeAction() && fileMenu->activeAction()->text() == settingsFiles);
         ++i)
        QTest::keyClick(fileMenu, Qt::Key_Down);
    ASSERT_NE(fileMenu->activeAction(), nullptr);
    QTest::keyClick(fileMenu, Qt::Key_Right);
    QWidget* submenu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        submenu = QApplication::activePopupWidget();
        return submenu != nullptr && submenu != fileMenu && submenu->isVisible();
    }, kMenuKeyWaitMs));
    QTest::keyClick(submenu, Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString::fromStdString(file)); }, kWindowWaitMs));

    const std::string output =
        runIniScript("c=read(sys.argv[1])\n"
                     "for s in ('@','AutoProc','WatchFolder','YNaviSettings'):\n"
                     "  print(s+':'+','.join(sorted(c[s].keys())))\n"
                     "print('version:'+c['@']['SettingListVer'])\n"
                     "print('options:'+str(len([v for v in c['AutoProc']['処理選択'].split(',') if v])))\n",
                     {QString::fromStdString(file)});
    const QStringList lines = QString::fromStdString(output).split('\n', Qt::SkipEmptyParts);
    std::map<std::string, std::string> read;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(':');
        read[line.left(colon).toStdString()] = line.mid(colon + 1).toStdString();
    }
    const auto sorted = [](QStringList keys) {
        keys.sort();
        return keys.join(',').toStdString();
    };
    EXPECT_EQ(read["@"], "SettingListVer");
    EXPECT_EQ(read["version"], "1");
    EXPECT_EQ(read["WatchFolder"],
              sorted({"MinimizeStart", "MinimizeToSystemTray", "FolderPath", "ShowPanelAtStart", "WatchFolderProcess",
                      "WriteLogFile", "SaveType", "UseUserFileName", "UserFileName", "AutoSavePath", "DelAfterSave",
                      "EnablePdfInput", "WatchCloudID", "WatchCameraImage"}));
    EXPECT_EQ(read["YNaviSettings"],
              sorted({"WordInput", "WordLanguage", "WordLayoutMode", "WordTransferMode", "ExcelInput", "ExcelLanguage",
                      "ExcelLayoutMode", "ExcelTransferMode", "TaroInput", "TaroLanguage", "TaroLayoutMode",
                      "TaroTransferMode", "PDFInput", "PDFLanguage", "PDFLayoutMode", "PDFTransferMode"}));
    for (const char* key : {"処理選択", "自動ﾌｧｲﾙ名", "SaveFilenameRcgNo", "SaveFileType", "ｵｰﾄ実行時のﾊﾟﾈﾙ表示"})
        EXPECT_NE(("," + read["AutoProc"] + ",").find(std::string(",") + key + ","), std::string::npos) << key;
    EXPECT_EQ(read["options"], "31");
}

}  // namespace
}  // namespace varnel
