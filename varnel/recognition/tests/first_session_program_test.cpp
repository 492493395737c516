// A first session with the program as a user meets it, on a real display,
// driven by keys and menus only: several pages loaded, recognised one by one
// with F6, stepped through with PageUp and PageDown, areas switched between
// Japanese and English and recognised again over their earlier results.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/page_store.h"
#include "document/text_page_store.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_view.h"
#include "ui/text/text_frame.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// One page recognised by the sanitised build on a machine busy with other tests.
constexpr int kPageWaitMs = 120000;
// How often (milliseconds) the question before replacing a result is looked for.
constexpr int kAnswerEveryMs = 20;

// The multiple-document area's window around a child frame; null when the
// frame is missing or hidden.
QWidget* placedWindow(CMDIChildWnd* child) {
    if (child == nullptr || !child->IsWindowVisible()) return nullptr;
    QWidget* window = child->widget();
    while (window != nullptr && qobject_cast<QMdiSubWindow*>(window) == nullptr) window = window->parentWidget();
    return window;
}

// Answers the question before a result is replaced with Enter (its default
// button, "上書き(&O)"); other dialogs are left alone. True when it answered.
bool answerOverwriteQuestion() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || buttonNamed(*dialog, "上書き(&O)") == nullptr) return false;
    QTest::keyClick(dialog, Qt::Key_Return);
    return true;
}

class FirstSession : public StartedProgram {
protected:
    // The program started with n pages (copies of two shared pages, each
    // its own file), Japanese chosen, its window active.
    void startWithPages(int n) {
        const std::string folder = testing::freshFolder("pages");
        std::vector<std::string> files;
        for (int i = 0; i < n; ++i) {
            const char* source = i % 2 == 0 ? "phototest.tif" : "eurotext.tif";
            files.push_back(folder + "/page" + std::to_string(i + 1) + ".tif");
            fs::copy_file(testing::sharedPage(source), files.back());
        }
        start(files, false);
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget(), kWindowWaitMs));
    }
    picture::COcrDwView* picture() { return pictureView(*frame); }
    // F6 on the main window, the question before replacing a result answered
    // with Enter; waits until the current page has its text and the program
    // is idle again.
    bool recogniseCurrentPage() {
        const int id = workspace->pages().GetCurrentPageId();
        const bool hadResult = workspace->pages().GetPageTextId(id) > 0;
        // The question is modal: the key's own event handling runs it, so
        // it is answered from a timer set before the key.
        bool asked = false;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] { asked = answerOverwriteQuestion() || asked; });
        answering.start(kAnswerEveryMs);
        QTest::keyClick(frame->widget(), Qt::Key_F6);
        return QTest::qWaitFor(
            [&] {
                return workspace->pages().GetPageTextId(id) > 0 && asked == hadResult &&
                       frame->GetBusyMode() == kBusyIdle && QApplication::activeModalWidget() == nullptr;
            },
            kPageWaitMs);
    }
    // PageUp or PageDown in the picture window; waits for the page.
    bool stepTo(Qt::Key key, int number) {
        QTest::keyClick(picture()->viewport(), key);
        return QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(number); },
                               kWindowWaitMs);
    }
    // Both windows shown, placed side by side without covering each other.
    bool windowsSideBySide() {
        QWidget* pictureWindow = placedWindow(frame->GetChildFrame(ChildKind::Picture));
        QWidget* textWindow = placedWindow(frame->GetChildFrame(ChildKind::Text));
        return pictureWindow != nullptr && textWindow != nullptr && pictureWindow->width() > 100 &&
               textWindow->width() > 100 && !pictureWindow->geometry().intersects(textWindow->geometry());
    }
    std::string geometries() {
        std::string text;
        for (ChildKind kind : {ChildKind::Picture, ChildKind::Text}) {
            const QWidget* window = placedWindow(frame->GetChildFrame(kind));
            if (window == nullptr) {
                text += "(hidden) ";
                continue;
            }
            const QRect r = window->geometry();
            text += std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                    std::to_string(r.height()) + " ";
        }
        return text;
    }
};

// The text window never covers the picture: after F6 on the page shown, and
// again after a page without text hid the text window and F6 brought it back.
TEST_F(FirstSession, TextWindowTakesItsPlaceBesideThePicture) {
    startWithPages(2);
    ASSERT_EQ(workspace->pages().GetCurrentPageId(), pageId(2));
    ASSERT_TRUE(recogniseCurrentPage());
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowsSideBySide(); }, kWindowWaitMs)) << geometries();

    // The first page has no text: the picture alone takes the whole area.
    ASSERT_TRUE(stepTo(Qt::Key_PageUp, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetVisibleChildFrame(ChildKind::Text) == nullptr; },
                                kWindowWaitMs));
    ASSERT_TRUE(recogniseCurrentPage());
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowsSideBySide(); }, kWindowWaitMs)) << geometries();
    // The main window as it is drawn now (the screen itself is redrawn only
    // when the event loop runs).
    if (const char* shot = std::getenv("VARNEL_SESSION_SCREENSHOT"))
        EXPECT_TRUE(frame->widget()->grab().save(QString::fromUtf8(shot)));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A page of indented Japanese paragraphs, rendered with its text beside it
// (one paragraph a line); empty when it cannot be made.
std::string indentedParagraphsPage() {
    const std::string folder = testing::freshFolder("indented");
    const std::string command = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind horizontal --out " + folder +
                                " --name paragraphs >/dev/null";
    return std::system(command.c_str()) == 0 ? folder + "/paragraphs.tif" : std::string();
}

// The lines of text that begin with a fullwidth space.
int indentedLines(const std::string& text) {
    const std::string indent = "\u3000";
    int count = text.compare(0, indent.size(), indent) == 0 ? 1 : 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (text.compare(at + 1, indent.size(), indent) == 0) ++count;
    return count;
}

// With blanks output chosen (空白: 出力する) and the paragraphs not split
// into blocks at their indents (the setting's default), each paragraph
// still starts with its indent.
TEST_F(FirstSession, IndentedParagraphsKeepTheirIndent) {
    const std::string page = indentedParagraphsPage();
    ASSERT_FALSE(page.empty());
    std::ifstream truthFile(page.substr(0, page.size() - 4) + ".txt");
    const std::string truth((std::istreambuf_iterator<char>(truthFile)), {});
    const int paragraphs = indentedLines(truth);
    ASSERT_GE(paragraphs, 3) << truth;
    start({page}, false);
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget(), kWindowWaitMs));
    ASSERT_EQ(frame->settings().intValue("認識条件", "ｲﾝﾃﾞﾝﾄ分割"), 0);
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_S, Qt::Key_O});
    ASSERT_TRUE(recogniseCurrentPage());
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    const std::string text = pageText(*window->view());
    EXPECT_EQ(indentedLines(text), paragraphs) << text;
}

// The page pane of the status bar counts pages, read or not: the third of
// three pages, read alone by F6, is page 3 of 3 (not the first of one text).
TEST_F(FirstSession, PagePaneCountsPagesNotTexts) {
    startWithPages(3);
    // End in the page list shows the last page.
    QAbstractItemView* pageList = focusPageList(*workspace, kWindowWaitMs);
    ASSERT_NE(pageList, nullptr);
    QTest::keyClick(pageList, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(3); }, kWindowWaitMs));
    ASSERT_TRUE(recogniseCurrentPage());
    ASSERT_EQ(workspace->textPages().GetTextPageCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetStatusText(1).find("    3/    3 ページ") == 0; }, kWindowWaitMs))
        << frame->GetStatusText(1);
}

// The page pane of the status bar follows the deletion of results: with no
// result left it shows no page read, of the pages there are.
TEST_F(FirstSession, PagePaneCountsTheResultsLeft) {
    startWithPages(2);
    QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return workspace->pages().GetPageTextId(pageId(1)) > 0 && workspace->pages().GetPageTextId(pageId(2)) > 0 &&
                   frame->GetBusyMode() == kBusyIdle;
        },
        2 * kPageWaitMs));
    std::fprintf(stderr, "page pane after the run: [%s]\n", frame->GetStatusText(1).c_str());
    // 画像リスト: すべて選択, then 認識結果を削除 (its question answered OK).
    chooseByKeys(frame->widget(), {Qt::Key_L, Qt::Key_A});
    chooseByKeys(frame->widget(), {Qt::Key_L, Qt::Key_E});
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->textPages().GetTextPageCount() == 0; }, kWindowWaitMs));
    EXPECT_EQ(frame->GetStatusText(1).find("    0/    2 ページ"), 0u) << frame->GetStatusText(1);
    EXPECT_EQ(frame->GetVisibleChildFrame(ChildKind::Text), nullptr);
}

// The entries of a folder of /proc/self: open file descriptors ("fd") or
// threads ("task") of this process.
int entriesOf(const char* folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(std::string("/proc/self/") + folder)) ++count;
    return count;
}

// Files and threads that may come and go between rounds on their own (the
// display connection's and the engines' helpers started on first use).
constexpr int kResourceSlack = 4;

// Five pages; on each in turn an area is selected, switched between 日本語
// and 英語 from the 認識 menu and recognised with F6 over its earlier result,
// round after round. The program stays up, every page keeps a result, and
// the rounds leave no files open behind them.
TEST_F(FirstSession, LanguageSwitchesAndOverwritingRunsOverFivePages) {
    constexpr int kPages = 5;
    constexpr int kRounds = 3;
    startWithPages(kPages);
    std::vector<int> filesAfterRound, threadsAfterRound;
    bool english = false;
    for (int round = 0; round < kRounds; ++round) {
        for (int n = kPages; n >= 1; --n) {
            SCOPED_TRACE("round " + std::to_string(round) + ", page " + std::to_string(n));
            if (workspace->pages().GetCurrentPageId() != pageId(n)) ASSERT_TRUE(stepTo(Qt::Key_PageUp, n));
            picture::COcrDwView* view = picture();
            ASSERT_NE(view, nullptr);
            // A click in the middle of the text selects the area there (the
            // page's first run has none yet: then the choice goes to new areas).
            const QPoint middle(view->imageWidth() / 2, view->imageHeight() / 3);
            drawArea(*view, middle, middle);
            english = !english;
            chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, english ? Qt::Key_E : Qt::Key_J});
            ASSERT_TRUE(recogniseCurrentPage());
        }
        filesAfterRound.push_back(entriesOf("fd"));
        threadsAfterRound.push_back(entriesOf("task"));
        // Back to the last page for the next round.
        for (int n = 2; n <= kPages; ++n) ASSERT_TRUE(stepTo(Qt::Key_PageDown, n));
    }
    for (int n = 1; n <= kPages; ++n) EXPECT_GT(workspace->pages().GetPageTextId(pageId(n)), 0) << n;
    // Left open per round, a thousand files or a few thousand threads end
    // the program from inside its libraries after enough rounds.
    EXPECT_LE(filesAfterRound.back(), filesAfterRound.front() + kResourceSlack) << "files left open";
    EXPECT_LE(threadsAfterRound.back(), threadsAfterRound.front() + kResourceSlack) << "threads left running";
    for (int round = 0; round < kRounds; ++round)
        std::fprintf(stderr, "round %d: %d files, %d threads\n", round, filesAfterRound[round], threadsAfterRound[round]);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
