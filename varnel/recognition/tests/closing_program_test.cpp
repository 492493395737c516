// The program's questions before work is lost, on a real display and driven
// by keys, menus and its boxes: closing the program and the text window with
// unsaved recognised text, deleting pages and results, the hand-back's
// cancel, and the offer to restore the work of a run that was killed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListView>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/work_state.h"             // for kRecoveryFileName
#include "base/folders.h"               // for the work folder of a start to come
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "fld.h"
#include "recognition/tests/saving_program.h"
#include "recognition/tests/sheet_controls.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"
#include "ui/picture/picture_frame.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// Answers the next message boxes that show (count of them) with the button,
// and keeps their texts.
class BoxAnswer {
public:
    explicit BoxAnswer(QMessageBox::StandardButton button, std::size_t count = 1) {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this, button, count] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            QAbstractButton* chosen = box->button(button);
            if (chosen == nullptr) return;
            texts.push_back(box->text().toStdString());
            if (texts.size() == count) poll_.stop();
            // The button by its key: focused, then Space.
            chosen->setFocus();
            QTest::keyClick(chosen, Qt::Key_Space);
        });
        poll_.start();
    }
    bool answered() const { return !poll_.isActive(); }
    // The first box's text, empty when none came.
    std::string text() const { return texts.empty() ? std::string() : texts.front(); }
    std::vector<std::string> texts;

private:
    QTimer poll_;
};

class ClosingProgram : public SavingProgram {
protected:
    void startShowingBoxes(std::vector<std::string> files) {
        start(std::move(files));
        showBoxes = true;
        win::setMessageBoxesEnabled(true);
    }
    // Shift+F6 on the main window, as the recognise menu says; waits for the
    // last page to be done.
    void recogniseAllByKey(int pages) {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
        const int id = pageId(pages);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return workspace->pages().GetPageStatus(id) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; },
            kRecognitionWaitMs));
    }
    text::CChildFrameText* textWindow() const {
        return static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    }
    // Starts the program with no files, the first count boxes it shows
    // answered by button; their texts. English is chosen after the start
    // unless asked not to.
    std::vector<std::string> startAnswering(QMessageBox::StandardButton button, std::size_t count = 1,
                                            bool english = true) {
        showBoxes = true;
        win::setMessageBoxesEnabled(true);
        BoxAnswer answer(button, count);
        start({}, english);
        return answer.texts;
    }
    bool programOpen() const { return frame->GetSafeHwnd() != nullptr; }
    // The file menu's exit with the question that comes answered by button;
    // the question, empty when none came.
    std::string closeProgramAnswering(QMessageBox::StandardButton button) {
        BoxAnswer answer(button);
        triggerMenu(kCmdAppExit);
        return answer.text();
    }
};

constexpr char kProgramCloseQuestion[] = "認識結果を保存しますか？";
// Window activation and command updates on a busy machine.
constexpr int kWindowWaitMs = 10000;

// A fresh result counts as unsaved, as does an edited one: closing asks, and
// Cancel keeps the program with its text; No ends it.
TEST_F(ClosingProgram, UnsavedTextIsAskedAboutAndCancelKeepsTheProgram) {
    startShowingBoxes({testing::sharedPage("phototest.tif")});
    recogniseAllByKey(1);
    ASSERT_EQ(app.GetTextDoc(), &workspace->textDocument());
    EXPECT_TRUE(workspace->textDocument().IsModified());

    EXPECT_EQ(closeProgramAnswering(QMessageBox::Cancel), kProgramCloseQuestion);
    ASSERT_TRUE(programOpen());
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 1);

    // One word changed in the text window.
    text::COcrTxView* view = textWindow()->view();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClicks(view, "z");
    EXPECT_NE(workspace->PageTextUtf8(pageId(1)).find('z'), std::string::npos);
    EXPECT_TRUE(workspace->textDocument().IsModified());
    EXPECT_EQ(closeProgramAnswering(QMessageBox::Cancel), kProgramCloseQuestion);
    ASSERT_TRUE(programOpen());
    EXPECT_EQ(closeProgramAnswering(QMessageBox::No), kProgramCloseQuestion);
    EXPECT_FALSE(programOpen());
}

// The user edit mode's cancel item: with a result shown it asks first, and
// Cancel keeps the pages, their results and the status; OK discards them
// and tells the driving program -1. Taken out again, the items are gone.
TEST_F(ClosingProgram, HandBackCancelAsksBeforeItDiscardsThePages) {
    constexpr char kDiscardQuestion[] = "読み込んだ画像、認識結果は破棄されます。戻りますか？";
    startShowingBoxes({testing::sharedPage("phototest.tif")});
    recogniseAllByKey(1);
    ASSERT_NE(textWindow(), nullptr);
    frame->SetOperationStatus(0);
    frame->AppendHandBackItems();
    {
        BoxAnswer answer(QMessageBox::Cancel);
        triggerMenu(kCmdCancelInput);
        EXPECT_EQ(answer.text(), kDiscardQuestion);
    }
    EXPECT_EQ(frame->GetOperationStatus(), 0);
    EXPECT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 1);
    {
        BoxAnswer answer(QMessageBox::Ok);
        triggerMenu(kCmdCancelInput);
        EXPECT_EQ(answer.text(), kDiscardQuestion);
    }
    EXPECT_EQ(frame->GetOperationStatus(), CMainFrame::kStatusCancelled);
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 0);
    frame->RemoveHandBackItems(true);
    EXPECT_EQ(menuAction(frame->mainWindow(), kCmdCancelInput), nullptr);
    EXPECT_EQ(menuAction(frame->mainWindow(), kCmdPasteResult), nullptr);
}

// Closing the text window asks about the page by its image's name; No
// discards the page's result, after which nothing unsaved is left and the
// program ends without a question.
TEST_F(ClosingProgram, TextWindowCloseNamesThePageAndLeavesNothingUnsaved) {
    startShowingBoxes({testing::sharedPage("phototest.tif")});
    recogniseAllByKey(1);
    ASSERT_NE(textWindow(), nullptr);
    // The text window active (its text focused), its menu command closes it.
    textWindow()->view()->setFocus();
    QAction* closeText = menuAction(frame->mainWindow(), kCmdCloseAllWindows);
    ASSERT_NE(closeText, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closeText->isEnabled(); }, kWindowWaitMs));
    {
        BoxAnswer no(QMessageBox::No);
        closeText->trigger();
        ASSERT_TRUE(no.answered());
        ASSERT_TRUE(no.answered());
        EXPECT_EQ(no.text(), "phototest の認識結果を保存しますか？");
    }
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 0);
    EXPECT_FALSE(workspace->textDocument().IsModified());
    EXPECT_FALSE(textWindow()->IsWindowVisible());
    // The checkpoint follows: no text page is left in it.
    const std::string checkpoint = frame->GetWorkFolder() + "/" + kRecoveryFileName;
    std::ifstream in(checkpoint, std::ios::binary);
    ASSERT_TRUE(in.good());
    char head[2] = {1, 1};
    in.read(head, 2);
    EXPECT_EQ(head[0] | head[1], 0);

    const std::size_t before = boxes.size();
    triggerMenu(kCmdAppExit);
    EXPECT_FALSE(programOpen());
    EXPECT_EQ(boxes.size(), before);
}

// The page and result commands: which ask first, and what their answer does.
TEST_F(ClosingProgram, PageAndResultCommandsAskWhereTheyDelete) {
    startShowingBoxes({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    recogniseAllByKey(2);
    const int first = pageId(1), second = pageId(2);
    CWListCtrl& list = workspace->pageList();
    struct Row {
        const char* name;
        unsigned command;                   // a menu command, or 0 for PageDown
        int selected;                       // page selected in the list first (0: none)
        QMessageBox::StandardButton answer; // NoButton: no question expected
        const char* question;
        int pagesAfter;
        bool firstResultAfter;
    };
    constexpr char kResults[] = "選択されている画像の認識結果を削除します。\nよろしいですか？";
    constexpr char kPages[] =
        "選択されている画像を削除します。\n※認識済み画像の場合は認識結果も削除されます。\n\nよろしいですか？";
    const Row rows[] = {
        {"results of no page: nothing asked", kCmdDeleteResults, 0, QMessageBox::NoButton, "", 2, true},
        {"results, cancelled: kept", kCmdDeleteResults, first, QMessageBox::Cancel, kResults, 2, true},
        {"results, OK: gone", kCmdDeleteResults, first, QMessageBox::Ok, kResults, 2, false},
        {"page, cancelled: kept", kCmdDeletePage, second, QMessageBox::Cancel, kPages, 2, false},
        {"next page: nothing asked", 0, first, QMessageBox::NoButton, "", 2, false},
        {"page, OK: gone", kCmdDeletePage, second, QMessageBox::Ok, kPages, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.ClearSelection();
        if (row.selected > 0) list.SelectPage(row.selected);
        const std::size_t before = boxes.size();
        BoxAnswer answer(row.answer == QMessageBox::NoButton ? QMessageBox::Cancel : row.answer);
        if (row.command == 0) {
            QTest::keyClick(frame->widget(), Qt::Key_PageDown);
        } else {
            triggerMenu(row.command);
        }
        if (row.answer == QMessageBox::NoButton) {
            EXPECT_EQ(boxes.size(), before);
        } else {
            EXPECT_TRUE(answer.answered());
            EXPECT_EQ(answer.text(), row.question);
        }
        EXPECT_EQ(workspace->pages().entryCount(), row.pagesAfter);
        EXPECT_EQ(workspace->pages().GetPageTextId(first) > 0, row.firstResultAfter);
    }
}

// More than a few lines of text, in bytes.
constexpr std::size_t kSomeLines = 100;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Deleting pages and results by keys and menus, as a user meets it: a page
// deleted alone leaves the recognised page listed done with its text, which
// still saves; deleting the result of a page keeps the page, not done; the
// page shown goes with its text (the question says so), the picture window
// hides and comes back with the next page shown.
TEST_F(ClosingProgram, DeletedPagesLeaveTheOtherPagesAndTheirTextWhole) {
    startShowingBoxes({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    recogniseAllByKey(2);
    const int first = pageId(1), second = pageId(2);
    CWListCtrl& list = workspace->pageList();
    auto* view = list.findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    const auto status = [&](int item) { return list.itemText(item, kColumnStatus).toStdString(); };
    const auto deleteSelectedByKey = [&] {
        BoxAnswer ok(QMessageBox::Ok);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ok.answered(); }, kSaveWaitMs)) << modalDescription();
    };

    // The second page's result goes by the menu: its page stays, not done.
    list.ClearSelection();
    list.SelectPage(second);
    {
        BoxAnswer ok(QMessageBox::Ok);
        triggerMenu(kCmdDeleteResults);
        EXPECT_TRUE(ok.answered());
    }
    ASSERT_EQ(list.itemCount(), 2);
    EXPECT_EQ(status(1), "未");
    EXPECT_EQ(workspace->pages().PageHasImage(second), 1);

    // The second page, shown by Return in the list, is deleted by Delete:
    // the first stays done with its text; the picture window lets the page go.
    list.ClearSelection();
    list.SelectPage(second);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == second; }, kSaveWaitMs));
    // The page is in image correction, chosen by Down in the picture
    // window's mode box; the deletion ends it.
    auto* pictureWindow = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_TRUE(pictureWindow != nullptr && pictureWindow->panel() != nullptr);
    picture::PictureFramePanel& panel = *pictureWindow->panel();
    QComboBox* modeBox = nullptr;
    for (QComboBox* box : panel.findChildren<QComboBox*>())
        if (box->count() > 0 && box->itemText(0) == QString::fromUtf8("範囲設定")) modeBox = box;
    ASSERT_NE(modeBox, nullptr);
    modeBox->setFocus();
    QTest::keyClick(modeBox, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.mode() == picture::kCmdImageEditMode; }, kSaveWaitMs));
    deleteSelectedByKey();
    EXPECT_EQ(panel.mode(), picture::kCmdAreaMode);
    EXPECT_EQ(modeBox->currentIndex(), 0);
    EXPECT_EQ(workspace->pages().FindPageIndex(second), -1);
    ASSERT_EQ(list.itemCount(), 1);
    EXPECT_EQ(status(0), "済");
    EXPECT_GT(workspace->pages().GetPageTextId(first), 0);
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 1);
    EXPECT_EQ(frame->GetVisibleChildFrame(ChildKind::Picture), nullptr);

    // Return on the first page shows it again, picture and text.
    list.ClearSelection();
    list.SelectPage(first);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetVisibleChildFrame(ChildKind::Picture) != nullptr; },
                                kSaveWaitMs));
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), first);
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
    const std::string saved = readBytes(saveAsUnicodeText("kept"));
    EXPECT_NE(saved.find("quick brown"), std::string::npos) << saved;

    // The page shown, recognised, goes with its text.
    list.ClearSelection();
    list.SelectPage(first);
    deleteSelectedByKey();
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_EQ(list.itemCount(), 0);
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 0);
    EXPECT_EQ(frame->GetVisibleChildFrame(ChildKind::Picture), nullptr);
    EXPECT_EQ(frame->GetVisibleChildFrame(ChildKind::Text), nullptr);
}

// The checkpoint of this test program's runs: the work folder lies below
// its private home. Empty when there is none.
// A running program may remove folders meanwhile: the walk then ends
// without an answer, and a caller that polls asks again.
std::string findCheckpoint() {
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(testing::scratchHome(), error);
    for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->path().filename() == kRecoveryFileName) return entry->path().string();
    return {};
}

// The engine mode of the Asian languages.
constexpr int kAsianMode = 2;
// Where the checkpoint of one page keeps the text-over-picture flag: after
// the 12-byte head, the store's count and current page, its one 580-byte
// entry and the synchronised-display value.
constexpr std::size_t kOverlayFlagAt = 12 + 4 + 580 + 2;
// Longest a killed run waits when no test kills it.
constexpr int kLeftAloneMs = 10 * 60 * 1000;

constexpr char kRecoveryQuestion[] =
    "プログラムの異常終了などが原因で、前回作業時のデータが残されています。\n可能な限り復元を試みますか？";

// The real program reads two pages, driven by Shift+F6, and is killed once
// the checkpoint at the end of its run holds both text pages.
void killARunOfTwoPages(int waitMs) {
    QProcess killed;
    killed.setProcessChannelMode(QProcess::ForwardedChannels);
    // No splash: xdotool would find it beside the main window by its name
    // and could send the keys to it.
    killed.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel",
                 {QStringLiteral("/nologo"), QString::fromStdString(testing::sharedPage("phototest.tif")),
                  QString::fromStdString(testing::sharedPage("eurotext.tif"))});
    ASSERT_TRUE(killed.waitForStarted(10000));
    QProcess keys;
    keys.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(killed.processId()), "--name",
                           "Varnel", "windowfocus", "key", "shift+F6"});
    ASSERT_TRUE(keys.waitForFinished(60000));
    ASSERT_EQ(keys.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string bytes = readBytes(findCheckpoint());
            return bytes.size() > 2 && bytes[0] == 2 && bytes[1] == 0;
        },
        waitMs));
    killed.kill();  // SIGKILL: no clean-up runs
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
}

// The files of a work folder, below it; none for a folder that is gone.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->is_regular_file(error)) files.push_back(entry->path().string());
    return files;
}

// "起動時に前回の作業状態を復元する" on the environment sheet: two pages
// read and a word corrected, the program ended normally by its menu; the
// kept work is written at the exit and read back at the next start. Returns
// the work folder.
class KeptWorkProgram : public ClosingProgram {
protected:
    std::string runAndExit(bool kept) {
        startShowingBoxes({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
        onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) {
            choosePage(sheet, "全般", "その他");
            QAbstractButton* keep = visibleButton(sheet, "起動時に前回の作業状態を復元する(&R)");
            EXPECT_NE(keep, nullptr);
            if (keep != nullptr && keep->isChecked() != kept)
                QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(4, keep->height() / 2));
            QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
        });
        recogniseAllByKey(2);
        // One word changed in the text window.
        text::COcrTxView* view = textWindow()->view();
        EXPECT_NE(view, nullptr);
        if (view == nullptr) return {};
        view->setFocus();
        QTest::keyClicks(view, "zq");
        EXPECT_NE(workspace->PageTextUtf8(workspace->pages().GetCurrentPageId()).find("zq"), std::string::npos);
        const std::string work = frame->GetWorkFolder();
        EXPECT_FALSE(filesBelow(work).empty());
        // Kept work asks nothing; otherwise the unsaved text is let go.
        BoxAnswer no(QMessageBox::No);
        triggerMenu(kCmdAppExit);
        EXPECT_FALSE(programOpen());
        EXPECT_EQ(no.texts.empty(), kept);
        app.ExitInstance();
        return work;
    }
};

TEST_F(KeptWorkProgram, KeptWorkComesBackWithPagesAreasAndTheCorrectedText) {
    runAndExit(true);
    if (HasFailure()) return;
    start({});
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 2);
    for (int number : {1, 2}) {
        SCOPED_TRACE(number);
        Fld* fields = nullptr;
        EXPECT_GT(workspace->pages().LoadPageFields(pageId(number), &fields), 0) << "the page's areas";
    }
    std::string texts;
    for (int number : {1, 2}) texts += workspace->PageTextUtf8(pageId(number));
    EXPECT_NE(texts.find("zq"), std::string::npos) << texts;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(KeptWorkProgram, WorkNotKeptLeavesAnEmptyWorkFolder) {
    const std::string work = runAndExit(false);
    EXPECT_EQ(filesBelow(work), std::vector<std::string>{}) << "the session's files went at the exit";
}

// A killed run's work is offered back at the next start; after OK the pages,
// their areas and their texts are there again.
TEST_F(ClosingProgram, KilledRunIsOfferedBackWithPagesAreasAndTexts) {
    killARunOfTwoPages(8 * kRecognitionWaitMs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(startAnswering(QMessageBox::Ok), std::vector<std::string>{kRecoveryQuestion});
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    EXPECT_EQ(workspace->pageList().itemCount(), 2);
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 2);
    EXPECT_EQ(app.GetTextDoc(), &workspace->textDocument());
    for (int number : {1, 2}) {
        const int id = pageId(number);
        SCOPED_TRACE(number);
        EXPECT_EQ(workspace->pages().GetPageStatus(id), document::kPageDone);
        Fld* fields = nullptr;
        EXPECT_GT(workspace->pages().LoadPageFields(id, &fields), 0) << "the page's areas";
    }
    // Each page's own text: the two pages read differently.
    const std::string first = workspace->PageTextUtf8(pageId(1)), second = workspace->PageTextUtf8(pageId(2));
    EXPECT_GT(first.size(), kSomeLines);
    EXPECT_GT(second.size(), kSomeLines);
    EXPECT_NE(first, second);
    EXPECT_NE(frame->GetChildFrame(ChildKind::Picture), nullptr);

    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// Declining the offer removes the killed run's pages, fields and texts and
// the checkpoint, and starts with no pages.
TEST_F(ClosingProgram, DecliningTheOfferCleansTheWorkFolder) {
    killARunOfTwoPages(8 * kRecognitionWaitMs);
    if (HasFatalFailure()) return;
    const std::filesystem::path work = std::filesystem::path(findCheckpoint()).parent_path();
    const auto countFiles = [](const std::filesystem::path& folder, const std::string& ending) {
        int count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                ++count;
        }
        return count;
    };
    ASSERT_EQ(countFiles(work, ".tif"), 2);
    ASSERT_EQ(countFiles(work / "FLD", ".fld"), 2);
    ASSERT_GT(countFiles(work / "TEXT", ""), 0);

    ASSERT_EQ(startAnswering(QMessageBox::Cancel), std::vector<std::string>{kRecoveryQuestion});
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_EQ(app.GetTextDoc(), nullptr);
    EXPECT_EQ(countFiles(work, ".tif"), 0);
    EXPECT_EQ(countFiles(work / "FLD", ".fld"), 0);
    EXPECT_EQ(countFiles(work / "TEXT", ""), 0);
    EXPECT_EQ(findCheckpoint(), "");
}

// A damaged checkpoint: the restore says that it failed, restores no page
// and keeps the checkpoint for another try.
TEST_F(ClosingProgram, DamagedCheckpointIsReportedAndKept) {
    const std::string checkpoint = CreateWorkFolders(false).path + "/" + kRecoveryFileName;
    // A head that promises text pages, and a page store cut short.
    const char damaged[] = {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 'x'};
    std::ofstream(checkpoint, std::ios::binary).write(damaged, sizeof damaged);

    EXPECT_EQ(startAnswering(QMessageBox::Ok, 2),
              (std::vector<std::string>{kRecoveryQuestion, "前回の作業状態の一部を復元できませんでした。"}));
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_EQ(readBytes(checkpoint), std::string(damaged, sizeof damaged));
}

// The killed runs of the cases below, each in a test program of its own
// that the case starts and kills: a page read in the Japanese mode with its
// text put over the picture by the view menu's item, or read in the
// Asian mode; then they wait to be killed.
TEST_F(ClosingProgram, DISABLED_RunWithTextOnPicture) {
    start({testing::sharedPage("phototest.tif")});
    recogniseAllByKey(1);
    ASSERT_NE(textWindow(), nullptr);
    // The menu item follows the text window's panel, which is shown once
    // the window system has shown its window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow()->panel()->isVisible(); }, kWindowWaitMs));
    triggerMenu(kCmdTextOnPicture);
    ASSERT_EQ(app.m_bTextOverlay, 1);
    // The killing case ends this one; the wait only bounds a run left alone.
    QTest::qWaitFor([] { return false; }, kLeftAloneMs);
}

// Marks in the shared home that the run below has switched its display.
constexpr char kDisplaySwitchedMark[] = "plain-display-chosen";

TEST_F(ClosingProgram, DISABLED_RunInThePlainDisplay) {
    start({testing::sharedPage("phototest.tif")});
    recogniseAllByKey(1);
    ASSERT_NE(textWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow()->panel()->isVisible(); }, kWindowWaitMs));
    ASSERT_EQ(textWindow()->view()->displayMode(), text::kLayoutDisplay);
    // The menu's layout-display item toggles the display off.
    triggerMenu(kCmdTextLayoutDisplay);
    ASSERT_EQ(textWindow()->view()->displayMode(), text::kPlainDisplay);
    std::ofstream(std::filesystem::path(testing::scratchHome()) / kDisplaySwitchedMark).put('1');
    QTest::qWaitFor([] { return false; }, kLeftAloneMs);
}

TEST_F(ClosingProgram, DISABLED_AsianRun) {
    start({testing::sharedPage("phototest.tif")}, false);
    triggerMenu(kCmdAsianStart);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == kAsianMode; }, kWindowWaitMs));
    recogniseAllByKey(1);
    QTest::qWaitFor([] { return false; }, kLeftAloneMs);
}

// Marks in the shared home that the run below has its typed word on disk.
constexpr char kTypedWordKeptMark[] = "typed-word-kept";
// The word typed at the start of the page in the run below.
constexpr char kTypedWord[] = "Zebra";

// The text of the current text page as its file holds it (UTF-8).
std::string currentTextPageOnDisk(recognition::RecognitionWorkspace& workspace) {
    std::string path;
    document::Bytes bytes;
    document::TextPageContent page;
    if (!workspace.textPages().GetTextFilePath(path, workspace.textPages().GetCurrentTextPage()) ||
        document::readWholeFile(path, bytes) != document::FileResult::kOk ||
        document::decodeTextPage(bytes, page) != document::TextPageError::kNone)
        return {};
    std::string sjis;
    document::CopyTextRecordsAsBytes(page.records, sjis);
    return win::sjisToUtf8(sjis);
}

// A word typed into the page's text and then a pause, as a user stops to
// read; no page change follows. Marks once the pause wrote the edit.
TEST_F(ClosingProgram, DISABLED_RunWithATypedWord) {
    start({testing::sharedPage("phototest.tif")});
    recogniseAllByKey(1);
    ASSERT_NE(textWindow(), nullptr);
    text::COcrTxView* view = textWindow()->view();
    view->activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(view, kTypedWord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentTextPageOnDisk(*workspace).rfind(kTypedWord, 0) == 0; },
                                kRecognitionWaitMs));
    std::ofstream(std::filesystem::path(testing::scratchHome()) / kTypedWordKeptMark).put('1');
    QTest::qWaitFor([] { return false; }, kLeftAloneMs);
}

// Starts the killed run (a test above) in a program of its own, waits up to
// waitMs for its checkpoint to hold what done says, and kills it.
void killRun(const char* test, const std::function<bool(const std::string&)>& done, int waitMs) {
    QProcess killed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(testing::kSharedHomeVariable, QString::fromStdString(testing::scratchHome()));
    killed.setProcessEnvironment(environment);
    killed.setProcessChannelMode(QProcess::ForwardedChannels);
    killed.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=ClosingProgram.") + test});
    ASSERT_TRUE(killed.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done(readBytes(findCheckpoint())); }, waitMs));
    killed.kill();  // SIGKILL: no clean-up runs
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
}

// A run killed with its text over the picture shows it there again after
// OK to the offer, the text window marking it.
TEST_F(ClosingProgram, KilledRunComesBackWithTextOnPicture) {
    killRun("DISABLED_RunWithTextOnPicture",
            [](const std::string& bytes) { return bytes.size() > kOverlayFlagAt && bytes[0] == 1 && bytes[kOverlayFlagAt] == 1; },
            8 * kRecognitionWaitMs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(startAnswering(QMessageBox::Ok), std::vector<std::string>{kRecoveryQuestion});
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 1);
    EXPECT_EQ(app.m_bTextOverlay, 1);
    ASSERT_NE(textWindow(), nullptr);
    EXPECT_TRUE(textWindow()->view()->IsTextOnPicture());
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isOverlayOn());

    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// A run killed after the user switched the text window to the plain display
// comes back in that display.
TEST_F(ClosingProgram, KilledRunComesBackInTheDisplayChosen) {
    const std::filesystem::path mark = std::filesystem::path(testing::scratchHome()) / kDisplaySwitchedMark;
    killRun("DISABLED_RunInThePlainDisplay", [&](const std::string&) { return std::filesystem::exists(mark); },
            8 * kRecognitionWaitMs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(startAnswering(QMessageBox::Ok), std::vector<std::string>{kRecoveryQuestion});
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 1);
    ASSERT_NE(textWindow(), nullptr);
    EXPECT_EQ(textWindow()->view()->displayMode(), text::kPlainDisplay);
}

// A run killed in the Asian mode is back in that mode after OK to the offer,
// with its page and text.
TEST_F(ClosingProgram, KilledAsianRunComesBackInTheAsianMode) {
    killRun("DISABLED_AsianRun", [](const std::string& bytes) { return bytes.size() > 2 && bytes[0] == 1; },
            8 * kRecognitionWaitMs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(startAnswering(QMessageBox::Ok, 1, false), std::vector<std::string>{kRecoveryQuestion});
    EXPECT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_EQ(workspace->textPages().GetTextPageCount(), 1);
    EXPECT_EQ(app.m_nRecgEngineMode, kAsianMode);
    EXPECT_EQ(workspace->pages().GetPageStatus(pageId(1)), document::kPageDone);
}

// Words typed on the current page, with no page change after them, are
// back after the run is killed and its work restored: a pause in typing
// keeps them.
TEST_F(ClosingProgram, KilledRunKeepsTheWordsTypedOnTheCurrentPage) {
    const std::filesystem::path mark = std::filesystem::path(testing::scratchHome()) / kTypedWordKeptMark;
    killRun("DISABLED_RunWithATypedWord", [&](const std::string&) { return std::filesystem::exists(mark); },
            8 * kRecognitionWaitMs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(startAnswering(QMessageBox::Ok), std::vector<std::string>{kRecoveryQuestion});
    ASSERT_EQ(workspace->textPages().GetTextPageCount(), 1);
    const std::string text = workspace->PageTextUtf8(pageId(1));
    EXPECT_EQ(text.rfind(kTypedWord, 0), 0u) << text;
    EXPECT_GT(text.size(), kSomeLines);
}
}  // namespace
}  // namespace varnel
