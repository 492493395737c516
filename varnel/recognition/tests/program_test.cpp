// The program as a new user meets it, on a real display: started with a
// page, the page recognised from the menu, its text in the text document and
// the page list marking it done.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QToolBar>
#include <filesystem>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/picture_window.h"
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"                   // for SwitchTextOnPicture
#include "app/unbuilt_commands.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/save_formats.h"
#include "codepage.h"                           // for sjisToUtf8
#include "commandactions.h"                     // for commandIdOf
#include "document/page_store.h"
#include "document/text_document.h"
#include "document/text_records.h"
#include "fld.h"
#include "msgbox.h"
#include "output/save_commands.h"               // for SaveCommands::SavePagesByFormat
#include "recognition/attribute_commands.h"
#include "recognition/tests/started_program.h"
#include "recognition/txb_api.h"                // for CTxbAPI::setLibraryFolder
#include "tests/test_environment.h"
#include "textchar.h"
#include "ui/page_list.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_toolbars.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/popup_page_list.h"
#include "ui/picture/prop_bar.h"
#include "ui/picture/text_on_draw.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// The stop box of a running recognition, when one is shown.
QAbstractButton* stopButton() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        if (auto* button = dialog->findChild<QAbstractButton*>()) return button;
    }
    return nullptr;
}

TEST_F(StartedProgram, RecognisesThePageItWasStartedWith) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_EQ(workspace->pageList().itemCount(), 1);
    EXPECT_EQ(workspace->pageList().itemText(0, kColumnStatus).toStdString(), "未");

    QAction* recogniseAll = menuAction(frame->mainWindow(), kCmdRecognizeAll);
    ASSERT_NE(recogniseAll, nullptr);
    EXPECT_EQ(recogniseAll->text().toStdString(), "全画像の認識(&A)\tShift+F6");
    // Shift+F6, as the menu says.
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);

    const int id = workspace->pages().GetPageIdByNumber(1, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetPageStatus(id) == document::kPageDone; }, 30000));
    const std::string text = workspace->PageTextUtf8(id);
    EXPECT_NE(text.find("The quick brown dog jumped over the"), std::string::npos) << text;
    EXPECT_EQ(workspace->pages().GetPageStatus(id), document::kPageDone);
    EXPECT_EQ(workspace->pageList().itemText(0, kColumnStatus).toStdString(), "済");
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // A screenshot to look at, when asked for.
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// Read as Japanese with the settings as they come, the page's digits and
// letters come out as single bytes ("半角字種" is on by default).
TEST_F(StartedProgram, JapaneseReadingGivesSingleByteDigitsAndLetters) {
    start({testing::sharedPage("phototest.tif")});
    frame->SendMessage(WM_COMMAND, kCmdLangJapanese, 0);
    ASSERT_TRUE(recogniseAllUntilDone(1));
    const QString text = QString::fromStdString(workspace->PageTextUtf8(pageId(1)));
    EXPECT_TRUE(text.contains(QStringLiteral("12"))) << text.toStdString();
    for (const QChar c : text)
        EXPECT_FALSE(c >= QChar(0xFF10) && c <= QChar(0xFF5A)) << "full-width " << QString(c).toStdString();
}

// A German page read in the European mode: the mode switched on, German
// chosen, the page recognised with its accents, and the mode ended again.
TEST_F(StartedProgram, ReadsAGermanPageInTheEuropeanMode) {
    start({testing::sharedPage("eurotext.tif")});
    frame->SendMessage(WM_COMMAND, kCmdMultilingualToggle, 0);
    ASSERT_EQ(app.m_nRecgEngineMode, kMultilingualEngineMode);
    frame->SendMessage(WM_COMMAND, kCmdLangEuropeanFirst, 0);  // German
    frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    const int id = pageId(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetPageStatus(id) == document::kPageDone; }, 30000));
    std::vector<TextChar> records;
    ASSERT_GT(workspace->textDocument().LoadTextPageRecords(records, workspace->pages().GetResultPageNumber(id)), 0);
    // The single bytes of a European page are Windows-1252: \xfc is ü.
    std::string bytes;
    for (const TextChar& c : records)
        if (c.leadByte == 0 && c.codeByte >= kTextSpace) bytes += static_cast<char>(c.codeByte);
    EXPECT_NE(bytes.find("\xfc" "ber den faulen Hund"), std::string::npos) << bytes;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    frame->SendMessage(WM_COMMAND, kCmdAsianEnd, 0);
    EXPECT_EQ(app.m_nRecgEngineMode, kJapaneseEngineMode);
}

// "Other language": the dialog opens on the previous choice and the chosen
// language becomes the areas' language; Cancel keeps the language there was.
TEST_F(StartedProgram, OtherLanguageCommandAsksForTheLanguage) {
    start({});
    const auto choose = [&](int entry, int button) {
        // The dialog is answered once it shows.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&poll, entry, button] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                auto* list = dialog != nullptr && dialog->isVisible() ? dialog->findChild<QComboBox*>() : nullptr;
                if (list == nullptr) continue;
                poll.stop();
                list->setCurrentIndex(entry);
                for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                    if (b->text() == (button == IDOK ? QString("OK") : QString::fromUtf8("キャンセル"))) b->click();
                return;
            }
        });
        poll.start();
        frame->SendMessage(WM_COMMAND, kCmdLangOther, 0);
        EXPECT_FALSE(poll.isActive()) << "the dialog showed";
    };
    recognition::RecgAttributeCommands& attributes = workspace->attributes();
    choose(5, IDOK);  // ギリシア語, code 1017
    EXPECT_EQ(attributes.defaults().language, 1017);
    choose(44, IDCANCEL);
    EXPECT_EQ(attributes.defaults().language, 1017);
    choose(0, IDOK);  // no language: the previous one stays
    EXPECT_EQ(attributes.defaults().language, 1017);
}

// The data-delimiting command: the dialog's choice becomes the setting of new
// areas and stays through the next attribute command.
TEST_F(StartedProgram, DataDelimitingCommandKeepsTheChoice) {
    start({});
    frame->SendMessage(WM_COMMAND, kCmdAreaTable, 0);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(top);
            if (dialog == nullptr || !dialog->isVisible() || dialog->windowTitle() != QString::fromUtf8("データ区切り設定"))
                continue;
            poll.stop();
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                if (b->text() == QString::fromUtf8("セル結合(&S)")) b->click();
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                if (b->text() == QString::fromUtf8("設定")) b->click();
            return;
        }
    });
    poll.start();
    const int before = workspace->attributes().state().delimiting[recognition::kMergeCells];
    frame->SendMessage(WM_COMMAND, kCmdDataDelimiting, 0);
    EXPECT_FALSE(poll.isActive()) << "the dialog showed";
    EXPECT_EQ(workspace->attributes().state().delimiting[recognition::kMergeCells], 1 - before);
    frame->SendMessage(WM_COMMAND, kCmdAreaAuto, 0);
    EXPECT_EQ(workspace->attributes().state().delimiting[recognition::kMergeCells], 1 - before);
}

// While the pages are read the window keeps answering, every command is off
// and a second recognise command does not start another run.
TEST_F(StartedProgram, TheWindowAnswersAndLocksItsCommandsDuringARun) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    QAction* recogniseAll = menuAction(frame->mainWindow(), kCmdRecognizeAll);
    ASSERT_NE(recogniseAll, nullptr);
    int ticks = 0;
    bool lockedEveryTick = true;
    QStringList progress;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        lockedEveryTick = lockedEveryTick && frame->GetBusyMode() == kBusyLongOperation && !recogniseAll->isEnabled();
        const QString shown = frame->GetBars()->paneText(0);
        if (!shown.isEmpty() && !progress.contains(shown)) progress << shown;
        frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    });
    timer.start();
    frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    timer.stop();
    EXPECT_GT(ticks, 0) << "the window did not answer during the run";
    EXPECT_TRUE(lockedEveryTick);
    // The status bar told which page was being read.
    EXPECT_TRUE(progress.contains(QString::fromUtf8("認識中 2 / 2 ページ"))) << progress.join("|").toStdString();
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    EXPECT_EQ(workspace->pages().GetPageStatus(pageId(1)), document::kPageDone);
    EXPECT_EQ(workspace->pages().GetPageStatus(pageId(2)), document::kPageDone);
    // One run only: no question about pages recognised already.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Stop in the stop box while the second page is read: the first keeps its
// text, the second stays as it was.
TEST_F(StartedProgram, StopKeepsTheFinishedPage) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    QTimer timer;
    timer.setInterval(10);
    bool pressed = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (pressed || workspace->pages().GetPageStatus(pageId(1)) != document::kPageDone) return;
        if (QAbstractButton* stop = stopButton()) {
            stop->click();
            pressed = true;
        }
    });
    timer.start();
    frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    timer.stop();
    ASSERT_TRUE(pressed) << "no stop box while the second page was read";
    EXPECT_EQ(workspace->pages().GetPageStatus(pageId(1)), document::kPageDone);
    EXPECT_NE(workspace->PageTextUtf8(pageId(1)).find("quick brown"), std::string::npos);
    EXPECT_EQ(workspace->pages().GetPageStatus(pageId(2)), document::kPageNotProcessed);
    EXPECT_EQ(workspace->PageTextUtf8(pageId(2)), "");
    EXPECT_EQ(workspace->pageList().itemText(1, kColumnStatus).toStdString(), "未");
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// An attribute command of the menu changes the other groups as the language
// asks: English takes vertical columns, blanks and natural line breaks back.
TEST_F(StartedProgram, LanguageCommandChangesTheGroupsItAffects) {
    start({});
    frame->SendMessage(WM_COMMAND, kCmdLangJapanese, 0);
    frame->SendMessage(WM_COMMAND, kCmdColumnsVerticalSingle, 0);
    frame->SendMessage(WM_COMMAND, kCmdLineFeedNatural, 0);
    frame->SendMessage(WM_COMMAND, kCmdBlankOutput, 0);
    frame->SendMessage(WM_COMMAND, kCmdLangEnglish, 0);
    EXPECT_EQ(frame->settings().languageCommand, kCmdLangEnglish);
    EXPECT_EQ(frame->settings().columnsCommand, kCmdColumnsAuto);
    EXPECT_EQ(frame->settings().lineFeedCommand, kCmdLineFeedEveryLine);
    EXPECT_EQ(frame->settings().blankCommand, kCmdBlankNone);
}

// The page list's tab is kept in the settings for the next run.
TEST_F(StartedProgram, PageListTabIsKept) {
    start({});
    EXPECT_EQ(workspace->pageList().viewMode(), kViewThumbnails);
    workspace->pageList().SelectTab(1);
    EXPECT_EQ(frame->settings().imageListTabIndex, 1);
}

// How many times word stands in text.
int occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (auto p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

// A new user's road: the page recognised, one word corrected in the text
// window, the result saved as text.
TEST_F(StartedProgram, ACorrectedWordIsSavedAsText) {
    start({testing::sharedPage("phototest.tif")});
    frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    text::COcrTxView* view = window->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());

    // "dog" selected and typed over.
    std::string sjis;
    const auto& records = view->engine().records();
    document::CopyTextRecordsAsBytes(records, sjis);
    const auto at = sjis.find("brown dog");
    ASSERT_NE(at, std::string::npos) << sjis;
    const int first = document::TextByteOffsetToRecordIndex(records, static_cast<int>(at + 6));
    view->engine().select(first, first + 3, first);
    view->setFocus();
    QTest::keyClicks(view, "cat");

    const std::string path = testing::freshFolder("corrected_word") + "/page.txt";
    ASSERT_EQ(workspace->saveCommands().SavePagesByFormat(document::kKindText, path, true, false), 1);
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("brown cat jumped"), std::string::npos) << saved;
    // The page holds the sentence several times; only the first was corrected.
    EXPECT_EQ(occurrences(saved, "brown dog"), occurrences(sjis, "brown dog") - 1) << saved;
    EXPECT_LT(saved.find("brown cat"), saved.find("brown dog")) << saved;
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// A ruled table rendered on an A5 page, as a user scans one: goods, counts and prices.
std::string renderRuledTable(const std::string& folder) {
    const std::string source = folder + "/table.source.txt";
    std::ofstream(source) << "品名\t数量\t単価\t金額\nりんご\t12\t150\t1,800\nみかん\t30\t40\t1,200\n"
                             "ぶどう\t5\t480\t2,400\n合計\t\t\t5,400\n";
    const char* sourceDir = std::getenv("VARNEL_SOURCE_DIR");
    if (sourceDir == nullptr) return {};
    const std::string command = std::string("/usr/bin/python3 ") + sourceDir +
                                "/tools/render_pages/render_pages.py --kind ruled-table --page a5 --text " + source +
                                " --out " + folder + " --name table >/dev/null";
    return std::system(command.c_str()) == 0 ? folder + "/table.tif" : std::string();
}

// The table page recognised in Japanese and saved as text: one line per row,
// every cell's text in order with a tab between cells (an empty cell too).
TEST_F(StartedProgram, ReadsARuledTableRowByRowWithTabsBetweenCells) {
    const std::string folder = testing::freshFolder("ruled_table");
    const std::string page = renderRuledTable(folder);
    ASSERT_FALSE(page.empty()) << "the renderer did not run";
    start({page});
    frame->SendMessage(WM_COMMAND, kCmdLangJapanese, 0);
    frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    ASSERT_EQ(workspace->pages().GetPageStatus(pageId(1)), document::kPageDone);

    const std::string path = folder + "/table.txt";
    ASSERT_EQ(workspace->saveCommands().SavePagesByFormat(document::kKindText, path, true, false), 1);
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Full-width figures and commas read as their plain forms.
    const QString text = QString::fromStdString(win::sjisToUtf8(saved)).normalized(QString::NormalizationForm_KC);
    QStringList rows;
    for (const QString& row : text.split(QLatin1Char('\n')))
        if (!row.trimmed().isEmpty()) rows << QString(row).remove(QLatin1Char('\r'));
    // The page ends with the default page terminator.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.back().contains(QStringLiteral("[End of Page 1]"))) << rows.back().toStdString();
    rows.removeLast();
    const std::vector<QStringList> expected = {
        {"品名", "数量", "単価", "金額"}, {"りんご", "12", "150", "1,800"}, {"みかん", "30", "40", "1,200"},
        {"ぶどう", "5", "480", "2,400"}, {"合計", "", "", "5,400"}};
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size())) << text.toStdString();
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const QStringList cells = rows[static_cast<qsizetype>(r)].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), expected[r].size()) << rows[static_cast<qsizetype>(r)].toStdString();
        for (qsizetype c = 0; c < cells.size(); ++c)
            EXPECT_EQ(cells[c].trimmed().toStdString(), expected[r][c].toStdString()) << "column " << c + 1;
    }
}

TEST_F(StartedProgram, PictureWindowShowsThePageItWasStartedWith) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->hasImage());
    EXPECT_EQ(view->imageWidth(), 640);
    EXPECT_EQ(view->imageHeight(), 480);
    EXPECT_FALSE(view->areas().HasFields());
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), pageId(1));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Choosing another page in the page list shows it; the areas drawn on the
// first stay with the first.
TEST_F(StartedProgram, PictureWindowFollowsThePageList) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    // The last page added is the one shown.
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), pageId(2));
    ASSERT_TRUE(workspace->ShowPage(pageId(1)));
    EXPECT_EQ(view->imageWidth(), 640);
    // The frame starts in layout mode: the rectangle is laid out into areas.
    ASSERT_GE(view->AddAreaRect({20, 80, 630, 190}), 0);
    const int drawn = view->areas().GetFieldCount();
    ASSERT_GT(drawn, 0);
    ASSERT_TRUE(workspace->ShowPage(pageId(2)));
    EXPECT_NE(view->imageWidth(), 640);
    EXPECT_FALSE(view->areas().HasFields());
    ASSERT_TRUE(workspace->ShowPage(pageId(1)));
    EXPECT_EQ(view->imageWidth(), 640);
    EXPECT_EQ(view->areas().GetFieldCount(), drawn);
}

// An area drawn with the mouse over the first paragraph, set to English by
// the language command while it is selected, then "recognise selected
// area": only that paragraph's text comes out, read as English.
TEST_F(StartedProgram, RecognisesOnlyTheAreaDrawnOnThePicture) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    // The picture window is placed beside the others once the main window is laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->width() >= 640 / 2; }, kWindowWaitMs));
    view->SetZoomAndScroll(2, 0, 0);
    ASSERT_GE(view->viewport()->height(), 480 / 2);
    drawArea(*view, {22, 80}, {632, 188});
    ASSERT_TRUE(view->areas().HasFields());
    // Laid out, the drawn rectangle's areas are no longer selected: a click
    // on the paragraph selects it.
    drawArea(*view, {300, 130}, {300, 130});
    ASSERT_TRUE(view->areas().HasSelection());
    frame->SendMessage(WM_COMMAND, kCmdLangEnglish, 0);
    frame->SendMessage(WM_COMMAND, kCmdRecognizeArea, 0);
    const int id = pageId(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, 30000));
    const std::string text = workspace->PageTextUtf8(id);
    EXPECT_NE(text.find("12 point text"), std::string::npos) << text;
    EXPECT_NE(text.find("file format"), std::string::npos) << text;
    EXPECT_EQ(text.find("quick brown"), std::string::npos) << text;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (const char* shot = std::getenv("VARNEL_PICTURE_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// The attribute commands follow the area selected in the picture: its
// attributes are the checked commands while it is selected, a command
// changes that area alone, and new areas on the page keep the attributes of
// the commands chosen with nothing selected.
TEST_F(StartedProgram, AttributeCommandsFollowTheAreaSelectedInThePicture) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    frame->SendMessage(WM_COMMAND, kCmdLangJapanese, 0);
    ASSERT_GE(view->AddAreaRect({20, 80, 630, 190}), 0);
    ASSERT_GE(view->AddAreaRect({20, 300, 630, 400}), 0);
    const int count = view->areas().GetFieldCount();
    ASSERT_GE(count, 2);
    view->SelectAreaByNumber(1);
    frame->SendMessage(WM_COMMAND, kCmdLangEnglish, 0);
    frame->SendMessage(WM_COMMAND, kCmdAreaText, 0);
    FldAttr first{}, last{};
    ASSERT_EQ(view->areas().GetFieldAttributes(1, first), 1);
    EXPECT_EQ(first.language, kLanguageEnglish);
    EXPECT_EQ(first.areaType, kAreaText);

    // Another area: the commands show its own attributes.
    view->SelectAreaByNumber(count);
    ASSERT_EQ(view->areas().GetFieldAttributes(count, last), 1);
    EXPECT_EQ(last.language, kLanguageJapanese);
    EXPECT_EQ(frame->settings().languageCommand, kCmdLangJapanese);
    EXPECT_EQ(frame->settings().areaTypeCommand, recognition::AreaTypeCommandOf(last.areaType));
    // Back to the first: English and text area are checked again.
    view->SelectAreaByNumber(1);
    EXPECT_EQ(frame->settings().languageCommand, kCmdLangEnglish);
    EXPECT_EQ(frame->settings().areaTypeCommand, kCmdAreaText);

    // Nothing selected: the commands show what new areas on the page get,
    // which the selected area's attributes did not change. Japanese was
    // chosen with nothing selected, so it is this page's alone: pages shown
    // later keep the English of the settings.
    view->ClearAreaSelection();
    EXPECT_EQ(frame->settings().languageCommand, kCmdLangJapanese);
    FldAttr onThePage{};
    view->areas().GetDefaultAttributes(onThePage);
    EXPECT_EQ(onThePage.language, kLanguageJapanese);
    EXPECT_EQ(workspace->attributes().defaults().language, kLanguageEnglish);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The property bar over an area, as the user meets it: the pointer rests on
// the area, the bar opens over it with the area selected, and English chosen
// in its language menu changes that area and shows in the bar and in the
// main window's commands.
TEST_F(StartedProgram, PropertyBarOverAnAreaChangesThatArea) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->width() >= 640 / 2; }, kWindowWaitMs));
    view->SetZoomAndScroll(2, 0, 0);
    frame->SendMessage(WM_COMMAND, kCmdLangJapanese, 0);
    ASSERT_GE(view->AddAreaRect({20, 80, 630, 190}), 0);
    view->ClearAreaSelection();
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    const QPoint over(300 / 2, 130 / 2);
    QCursor::setPos(view->viewport()->mapToGlobal(over));
    sendMouse(view->viewport(), QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->propBar() != nullptr; }, kWindowWaitMs));
    const int n = view->propBarArea();
    ASSERT_GT(n, 0);
    EXPECT_EQ(view->areas().GetCurrentFieldNumber(), n);
    EXPECT_EQ(view->propBar()->values().language, kCmdLangJapanese);

    // The menu opens under the button; English is chosen in it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        poll.stop();
        for (QAction* action : menu->actions())
            if (action->data().toInt() == static_cast<int>(kCmdLangEnglish)) menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    view->propBar()->button(picture::kPropLanguage)->click();
    EXPECT_FALSE(poll.isActive()) << "the language menu opened";
    // The choice goes to the main window as its command.
    FldAttr area{};
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->areas().GetFieldAttributes(view->areas().GetCurrentFieldNumber(), area) == 1 &&
               area.language == kLanguageEnglish;
    }, 3000));
    EXPECT_EQ(frame->settings().languageCommand, kCmdLangEnglish);
    ASSERT_NE(view->propBar(), nullptr);
    EXPECT_EQ(view->propBar()->values().language, kCmdLangEnglish);
    EXPECT_FALSE(view->propBar()->button(picture::kPropRuby)->isEnabled());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // A picture of the whole screen to look at, when asked for.
    if (const char* shot = std::getenv("VARNEL_PROPBAR_SCREENSHOT")) {
        QTest::qWait(300);
        EXPECT_EQ(std::system(("import -window root " + std::string(shot)).c_str()), 0);
    }
}

// The close box of the picture window keeps the window: idle, it deletes the
// current image after asking; while the program is busy it does nothing.
TEST_F(StartedProgram, PictureCloseBoxDeletesTheCurrentImage) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    CMDIChildWnd* window = frame->GetChildFrame(ChildKind::Picture);
    ASSERT_NE(window, nullptr);
    const int shown = workspace->pages().GetCurrentPageId();
    frame->SetBusyMode(kBusyLongOperation);
    window->SendMessage(WM_CLOSE);
    frame->SetBusyMode(kBusyIdle);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(workspace->pages().entryCount(), 2);

    window->SendMessage(WM_CLOSE);  // the question is answered OK
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().find("画像を削除します。"), std::string::npos) << boxes.front();
    EXPECT_EQ(frame->GetChildFrame(ChildKind::Picture), window);
    EXPECT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_LT(workspace->pages().FindPageIndex(shown), 0);
    EXPECT_EQ(workspace->pageList().itemCount(), 1);
    // The page left is shown in its place.
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), workspace->pages().entryAt(0).pageId);
    EXPECT_TRUE(view->hasImage());

    window->SendMessage(WM_CLOSE);
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_FALSE(view->hasImage());
    // Without a page there is nothing to ask about.
    boxes.clear();
    window->SendMessage(WM_CLOSE);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The next message box is shown and answered OK as the user would; its
// text goes to boxes.
class AnswerOk {
public:
    AnswerOk() {
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            boxes.push_back(text);
            return false;
        });
        win::setMessageBoxesEnabled(true);
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (box == nullptr || !box->isVisible()) continue;
                poll_.stop();
                box->button(QMessageBox::Ok)->click();
                return;
            }
        });
        poll_.start();
    }
    ~AnswerOk() { win::setMessageBoxesEnabled(false); }
    bool answered() const { return !poll_.isActive(); }

private:
    QTimer poll_;
};

// "Delete the areas" with two pages selected in the page list: the user is
// asked once, both pages lose their areas, and the last one stays shown.
TEST_F(StartedProgram, DeletingAreasWorksOnEveryPageSelectedInTheList) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    const std::int16_t ids[] = {static_cast<std::int16_t>(pageId(1)), static_cast<std::int16_t>(pageId(2))};
    for (const std::int16_t id : ids) {
        ASSERT_TRUE(workspace->ShowPage(id));
        ASSERT_GE(view->AddAreaRect({20, 80, 600, 190}), 0);
    }
    ASSERT_TRUE(workspace->ShowPage(ids[0]));
    ASSERT_TRUE(view->areas().HasFields());
    workspace->pageList().SelectPages(ids);

    AnswerOk answer;
    frame->SendMessage(WM_COMMAND, kCmdClearAreas, 0);
    EXPECT_TRUE(answer.answered()) << "the question was asked";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front(), "複数の画像が選択されています。すべての画像の認識範囲が削除されますが、よろしいですか。");
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), ids[1]);
    EXPECT_FALSE(view->areas().HasFields());
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    ASSERT_TRUE(workspace->ShowPage(ids[0]));
    EXPECT_FALSE(view->areas().HasFields());
    EXPECT_EQ(workspace->pageList().GetSelectedPages(true).size(), 2u);
}

// Noise removal with two pages selected in the page list: the user is
// asked once, the page store keeps both cleaned images, and the page shown
// before comes back.
TEST_F(StartedProgram, NoiseRemovalCleansEveryPageSelectedInTheListAndStoresIt) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    const std::int16_t ids[] = {static_cast<std::int16_t>(pageId(1)), static_cast<std::int16_t>(pageId(2))};
    const auto storedImage = [&](int id) {
        document::PageRecord record;
        EXPECT_NE(workspace->pages().GetPageImageInfo(id, record, true), 0);
        return record.dib;
    };
    const document::PackedDib before[] = {storedImage(ids[0]), storedImage(ids[1])};
    ASSERT_TRUE(workspace->ShowPage(ids[0]));
    workspace->pageList().SelectPages(ids);

    constexpr int kStrongNoiseRemoval = picture::kCmdNoiseFirst + 1;
    auto* pictureWindow = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_NE(pictureWindow, nullptr);
    EXPECT_TRUE(pictureWindow->panel()->commandState(kStrongNoiseRemoval).enabled)
        << "several pages are cleaned even with the picture window hidden";
    AnswerOk answer;
    frame->SendMessage(WM_COMMAND, kStrongNoiseRemoval, 0);
    EXPECT_TRUE(answer.answered()) << "the question was asked";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front(), "複数の画像が選択されています。この処理を実行するとやり直しはできませんが、よろしいですか。");
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), ids[0]) << "the page shown before comes back";
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    EXPECT_EQ(workspace->pageList().GetSelectedPages(true).size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const document::PackedDib after = storedImage(ids[i]);
        EXPECT_EQ(after.byteSize(), before[i].byteSize()) << "same size and depth";
        EXPECT_NE(after, before[i]) << "the store holds the cleaned image";
    }
}

// Recognises every page from the menu and waits until the page is done
// and the program idle again.
bool recogniseEveryPage(CMainFrame& frame, recognition::RecognitionWorkspace& workspace, int pageId) {
    frame.SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    return QTest::qWaitFor(
        [&] { return workspace.pages().GetPageStatus(pageId) == document::kPageDone && frame.GetBusyMode() == kBusyIdle; },
        30000);
}

// The full-screen display: the picture window fills the screen with its
// short bar, menu and tool bars go, and leaving brings back the window as
// it was, maximised or not.
TEST_F(StartedProgram, FullScreenShowsThePictureAloneAndLeavesTheWindowAsItWas) {
    start({testing::sharedPage("phototest.tif")});
    // The display is for the recognised text: the page is read first.
    ASSERT_TRUE(recogniseEveryPage(*frame, *workspace, pageId(1)));
    auto* pictureWindow = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_NE(pictureWindow, nullptr);
    QMainWindow* window = frame->mainWindow();
    QWidget* pictureBars = pictureWindow->panel()->toolBars();
    QToolBar* fullScreenBar = pictureWindow->panel()->fullScreenBar();
    for (const bool maximisedBefore : {false, true}) {
        SCOPED_TRACE(maximisedBefore ? "maximised before" : "normal before");
        if (maximisedBefore) {
            window->showMaximized();
        } else {
            window->showNormal();
        }
        QApplication::processEvents();
        const QList<QToolBar*> mainBars = window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
        const auto shownBars = [&] {
            return std::count_if(mainBars.begin(), mainBars.end(), [](QToolBar* bar) { return !bar->isHidden(); });
        };
        const auto barsBefore = shownBars();
        ASSERT_GT(barsBefore, 0);
        ASSERT_FALSE(frame->IsFullScreen());
        ASSERT_NE(frame->GetVisibleChildFrame(ChildKind::Text), nullptr) << "the text window beside the picture";
        ASSERT_EQ(pictureWindow->panel()->mode(), picture::kCmdAreaMode);
        const QRect geometryBefore = window->geometry();

        frame->SendMessage(WM_COMMAND, kCmdFullScreenText, 0);
        ASSERT_TRUE(frame->IsFullScreen());
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_EQ(window->geometry(), window->screen()->geometry()) << "the whole screen";
        EXPECT_TRUE(window->menuBar()->isHidden());
        EXPECT_EQ(shownBars(), 0);
        EXPECT_TRUE(pictureWindow->IsZoomed());
        EXPECT_TRUE(pictureBars->isHidden());
        EXPECT_FALSE(fullScreenBar->isHidden());
        EXPECT_EQ(app.m_bTextOverlay, 1) << "the recognised text goes over the picture";
        EXPECT_NE(pictureWindow->panel()->popupPageList(), nullptr) << "the page list waits beside the picture";
        if (const char* shot = std::getenv("VARNEL_FULLSCREEN_SCREENSHOT"); shot != nullptr && maximisedBefore) {
            QTest::qWait(500);
            std::system((std::string("import -window root ") + shot).c_str());
        }

        frame->SendMessage(WM_COMMAND, kCmdExitFullScreen, 0);
        EXPECT_FALSE(frame->IsFullScreen());
        EXPECT_FALSE(window->isFullScreen());
        EXPECT_EQ(window->isMaximized(), maximisedBefore);
        if (!maximisedBefore) {
            EXPECT_EQ(window->geometry(), geometryBefore);
        }
        EXPECT_FALSE(window->menuBar()->isHidden());
        EXPECT_EQ(shownBars(), barsBefore);
        EXPECT_FALSE(pictureWindow->IsZoomed());
        EXPECT_FALSE(pictureBars->isHidden());
        EXPECT_TRUE(fullScreenBar->isHidden());
        EXPECT_EQ(app.m_bTextOverlay, 0) << "the text leaves with the display that put it there";
    }
    // Ctrl+M goes in, and with the display's own keys out again; text that
    // was over the picture before stays.
    ASSERT_TRUE(SwitchTextOnPicture(*frame, true));
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(frame->IsFullScreen());
    frame->SendMessage(WM_COMMAND, kCmdFullScreenText, 0);
    EXPECT_TRUE(frame->IsFullScreen()) << "entering again is not leaving";
    QTest::keyClick(frame->widget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(app.m_bTextOverlay, 1);
    // The text window's button asks the main window.
    auto* textWindow = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(textWindow, nullptr);
    textWindow->SendMessage(WM_COMMAND, kCmdFullScreenText, 0);
    EXPECT_TRUE(frame->IsFullScreen());
    frame->SendMessage(WM_COMMAND, kCmdExitFullScreen, 0);
    EXPECT_FALSE(frame->IsFullScreen());
}

// Three pages, the first and the last recognised: the full-screen display
// steps over the page without text, its page list offers the recognised
// pages, and a click there shows one. The status bar counts text pages.
TEST_F(StartedProgram, FullScreenPageListAndStepsOfferOnlyRecognisedPages) {
    const std::string third = testing::freshFolder("third") + "/third.tif";
    std::filesystem::copy_file(testing::sharedPage("phototest.tif"), third);
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif"), third});
    const int first = pageId(1);
    const int second = pageId(2);
    const int last = pageId(3);
    workspace->pageList().SelectPages(std::vector<std::int16_t>{static_cast<std::int16_t>(first),
                                                                static_cast<std::int16_t>(last)});
    frame->SendMessage(WM_COMMAND, kCmdRecognizeSelected, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace->pages().GetPageStatus(last) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; },
        2 * kRecognitionWaitMs));
    ASSERT_EQ(workspace->pages().GetPageStatus(second), document::kPageNotProcessed);
    frame->SelectPage(first);
    ASSERT_EQ(workspace->pages().GetCurrentPageId(), first);
    // Outside the display the next page is the one without text.
    frame->SendMessage(WM_COMMAND, kCmdNextImage, 0);
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), second);
    frame->SelectPage(first);

    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_EQ(frame->GetBars()->paneText(1).simplified().toStdString(), "1/ 3 ページ") << "page 1 of 3";
    // The short bar's page buttons follow the pages there are to step to.
    auto* pictureWindow = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_NE(pictureWindow, nullptr);
    QAction* previousButton = nullptr;
    QAction* nextButton = nullptr;
    for (QAction* action : pictureWindow->panel()->fullScreenBar()->actions()) {
        if (action->text() == QString::fromUtf8("前画像へ (PageUp)")) previousButton = action;
        if (action->text() == QString::fromUtf8("次画像へ (PageDown)")) nextButton = action;
    }
    ASSERT_NE(previousButton, nullptr);
    ASSERT_NE(nextButton, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !previousButton->isEnabled() && nextButton->isEnabled(); }));
    nextButton->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == last; }))
        << "the page without text is stepped over";
    EXPECT_TRUE(QTest::qWaitFor([&] { return previousButton->isEnabled() && !nextButton->isEnabled(); }));
    frame->SendMessage(WM_COMMAND, kCmdPreviousImage, 0);
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), first);

    // Ctrl+L: the page list opens beside the picture with the two pages.
    // The popup unfolds from its left edge, the list sliding in with it.
    QTest::keyClick(frame->widget(), Qt::Key_L, Qt::ControlModifier);
    picture::CPopupDrawListCtrl* list = pictureWindow->panel()->popupPageList();
    ASSERT_NE(list, nullptr);
    QWidget* popup = pictureWindow->panel()->pageListPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_LT(popup->width(), list->width()) << "the popup starts folded";
    EXPECT_LT(list->x(), 0) << "the list starts beyond the popup's left edge";
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible() && !pictureWindow->panel()->pageListPopup()->isOpening(); }));
    EXPECT_EQ(popup->width(), list->width());
    EXPECT_EQ(list->pos(), QPoint(0, 0));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "phototest");
    EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "third");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0)) << "the page shown is marked";
    if (const char* shot = std::getenv("VARNEL_FULLSCREEN_LIST_SCREENSHOT")) {
        QTest::qWait(500);
        std::system((std::string("import -window root ") + shot).c_str());
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == last; }));
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(frame->IsFullScreen());

    // Ctrl+K without the text over the picture opens no candidate menu
    // and no message.
    QTest::keyClick(frame->widget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // Ctrl+M leaves; Ctrl+L is no key of the window then.
    QTest::keyClick(frame->widget(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(pictureWindow->panel()->popupPageList(), nullptr);
    QTest::keyClick(frame->widget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(pictureWindow->panel()->pageListPopup(), nullptr);
    EXPECT_EQ(app.GetProfileInt("PictBarPos", "ToolBarVisible", -1), 1) << "the tool bar's state was kept";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The recognised text shown over the picture by the view menu's item,
// where each line was found, and taken away when the picture is edited.
TEST_F(StartedProgram, RecognisedTextIsShownOverThePictureUntilThePictureIsEdited) {
    start({testing::sharedPage("phototest.tif")});
    const int id = pageId(1);
    ASSERT_TRUE(recogniseEveryPage(*frame, *workspace, id));
    auto* textWindow = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(textWindow, nullptr);
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->isVisible(); }, kWindowWaitMs));
    triggerMenu(kCmdTextOnPicture);
    EXPECT_TRUE(view->isOverlayOn());
    EXPECT_EQ(app.m_bTextOverlay, 1);
    EXPECT_TRUE(textWindow->view()->IsTextOnPicture());
    const auto& lines = view->overlay().lines();
    ASSERT_GE(lines.size(), 2u);
    // The first line of the page lies in its upper part, left of the middle.
    EXPECT_LT(lines.front().box.top, 480 / 2);
    EXPECT_LT(lines.front().box.left, 640 / 2);
    EXPECT_GT(lines.front().charCount, 10);
    if (const char* shot = std::getenv("VARNEL_OVERLAY_SCREENSHOT")) {
        frame->mainWindow()->showMaximized();
        view->ChangeZoom(1);
        QTest::qWait(500);
        std::system((std::string("import -window root ") + shot).c_str());
    }
    // The picture window's image-correction mode takes the text away.
    auto* pictureWindow = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_NE(pictureWindow, nullptr);
    pictureWindow->panel()->OnCommand(picture::kCmdImageEditMode);
    EXPECT_EQ(view->editMode(), picture::kModeImageEdit);
    EXPECT_FALSE(view->isOverlayOn());
    EXPECT_EQ(app.m_bTextOverlay, 0);
    EXPECT_FALSE(textWindow->view()->IsTextOnPicture());
    EXPECT_FALSE(textWindow->panel()->OnCommand(kCmdTextOnPicture) && view->isOverlayOn())
        << "not while the picture is being edited";
    if (const char* shot = std::getenv("VARNEL_EDIT_SCREENSHOT")) {
        drawArea(*view, {60, 60}, {300, 120});
        QTest::qWait(500);
        std::system((std::string("import -window root ") + shot).c_str());
    }
    pictureWindow->panel()->OnCommand(picture::kCmdAreaMode);
    EXPECT_EQ(view->editMode(), picture::kModeAreas);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Areas drawn while the frame creates templates wait for layout; choosing
// "レイアウト処理(&L)" from the menu asks first, then lays them out, and the
// work state is kept as a recovery checkpoint on the way.
TEST_F(StartedProgram, LayoutProcessingLaysOutTheAreasDrawnMeanwhile) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    QAction* templates = menuAction(frame->mainWindow(), kCmdTemplateCreation);
    QAction* layout = menuAction(frame->mainWindow(), kCmdLayoutProcessing);
    ASSERT_NE(templates, nullptr);
    ASSERT_NE(layout, nullptr);
    templates->trigger();
    ASSERT_EQ(frame->IsLayoutMode(), 0);
    ASSERT_GE(view->AddAreaRect({20, 80, 630, 190}), 0);
    const Fld* drawn = view->areas().GetFieldList();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->next->laidOut, 0);

    const std::string checkpoint = frame->GetWorkFolder() + "/$backup$.tmp";
    std::filesystem::remove(checkpoint);
    boxes.clear();
    layout->trigger();
    EXPECT_EQ(frame->IsLayoutMode(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("レイアウト処理に変更すると", 0), 0u) << boxes[0];
    const Fld* laidOut = view->areas().GetFieldList();
    ASSERT_NE(laidOut, nullptr);
    int areas = 0;
    for (const Fld* f = laidOut->next; f != laidOut; f = f->next, ++areas) EXPECT_EQ(f->laidOut, 1);
    EXPECT_GT(areas, 0);
    EXPECT_FALSE(view->areas().HasSelection());
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);

    // The checkpoint: no text window yet (a zero head), one page, the
    // current one.
    std::ifstream in(checkpoint, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12), std::vector<unsigned char>(12, 0));
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 1);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, pageId(1));

    // Already in layout processing, the command asks nothing.
    boxes.clear();
    layout->trigger();
    EXPECT_TRUE(boxes.empty());
}

// In the European mode the text window's keyboard button opens the
// multilingual library's virtual keyboard; its keys type into the text and
// closing it is noticed.
TEST_F(StartedProgram, VirtualKeyboardTypesIntoTheRecognisedText) {
    start({testing::sharedPage("eurotext.tif")});
    // The library sits beside the program, not beside this test.
    workspace->bridge().setLibraryFolder(std::getenv("VARNEL_BIN_DIR"));
    frame->SendMessage(WM_COMMAND, kCmdMultilingualToggle, 0);
    ASSERT_EQ(app.m_nRecgEngineMode, kMultilingualEngineMode);
    ASSERT_EQ(workspace->multilingualLoaded(), 1);
    frame->SendMessage(WM_COMMAND, kCmdLangEuropeanFirst, 0);  // German
    frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, 30000));
    auto* text = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->view(), nullptr);
    // The keyboard button and the result font button replace the display font button.
    QAction* keyboardButton = nullptr;
    for (QAction* action : text->panel()->textBar()->actions())
        if (commandIdOf(action) == text::kCmdVirtualKeyboard) keyboardButton = action;
    ASSERT_NE(keyboardButton, nullptr);
    EXPECT_TRUE(keyboardButton->isVisible());

    text->SendMessage(WM_COMMAND, text::kCmdVirtualKeyboard, 0);
    ASSERT_TRUE(workspace->virtualKeyboardOpen());
    QDialog* keyboard = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) keyboard = dialog;
    ASSERT_NE(keyboard, nullptr);

    // The key "é" (0xE9 of the European code page) at the caret.
    text->view()->engine().setCaret(0);
    frame->SendMessage(recognition::kMsgVirtualKeyChar, 0xE9, 0);
    std::vector<TextChar> records = text->view()->engine().records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].leadByte, 0);
    EXPECT_EQ(records[0].codeByte, 0xE9);

    if (const char* shot = std::getenv("VARNEL_KEYBOARD_SCREENSHOT")) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
    }
    // Closing the keyboard tells the program, and the button opens it again.
    if (auto* close = keyboard->findChild<QAbstractButton*>()) close->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace->virtualKeyboardOpen(); }, kWindowWaitMs));
    text->SendMessage(WM_COMMAND, text::kCmdVirtualKeyboard, 0);
    EXPECT_TRUE(workspace->virtualKeyboardOpen());
    frame->SendMessage(WM_COMMAND, kCmdAsianEnd, 0);
    EXPECT_FALSE(workspace->virtualKeyboardOpen());
}

// The picture window's commands are built, and reach it from the menus.
TEST(PictureWindowCommands, AreNoLongerMarkedNotBuilt) {
    for (const int id : picture::PictureFramePanel::commands()) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(IsCommandNotBuilt(static_cast<unsigned>(id)));
        EXPECT_TRUE(IsPictureWindowCommand(static_cast<unsigned>(id)));
    }
    EXPECT_FALSE(IsPictureWindowCommand(kCmdRecognizeAll));
}


// A page cropped in the image-correction mode: its new image comes back
// top-down from the image library, and the page store keeps the cropped
// size, not a negative height.
TEST_F(StartedProgram, CroppedPageKeepsItsSizeInThePageStore) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    auto* pictureWindow = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_NE(pictureWindow, nullptr);
    pictureWindow->panel()->OnCommand(picture::kCmdImageEditMode);
    ASSERT_EQ(view->editMode(), picture::kModeImageEdit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->width() >= 320; }, kWindowWaitMs));
    view->SetZoomAndScroll(1, 0, 0);
    drawArea(*view, {100, 100}, {300, 200});
    ASSERT_TRUE(pictureWindow->panel()->commandState(picture::kCmdTrimToSelection).enabled);
    pictureWindow->panel()->OnCommand(picture::kCmdTrimToSelection);
    pictureWindow->panel()->OnCommand(picture::kCmdAreaMode);

    document::PageEntry entry;
    ASSERT_NE(workspace->pages().CopyPageEntry(pageId(1), entry), 0);
    EXPECT_EQ(entry.width, view->imageWidth());
    EXPECT_EQ(entry.height, view->imageHeight());
    EXPECT_GT(entry.height, 0);
    EXPECT_LT(entry.height, 480);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
