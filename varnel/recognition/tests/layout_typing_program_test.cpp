// The text window's layout display of the started program: text typed at a
// spot of the page where no area lies keeps the page's text in the saves
// (read back by iconv and pdftotext), and the first view of a result shows
// the starts of the page's lines.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "recognition/tests/layout_page_checks.h"
#include "recognition/tests/started_program.h"
#include "base/command_ids.h"
#include "ui/text/layout_display.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

using testing::runCommand;

// A save written by the sanitised build on a busy machine.
constexpr int kSaveWaitMs = 60000;
// Letters of the page a save may lack: the PDF's text layer and the text
// file space and break lines in their own ways, never whole areas.
constexpr int kLettersAllowedMissing = 10;
// The blank spot: this many screen pixels from the page's top left corner,
// above and left of the vertical page's areas.
constexpr int kBlankSpotPixels = 3;

class LayoutTyping : public LayoutPageProgram {
protected:
    text::COcrTxView* textView() {
        auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        return window != nullptr && window->IsWindowVisible() ? window->view() : nullptr;
    }
    // The page saved by F8 as the type of row into name; the file's path.
    std::string saved(const char* row, const char* name) {
        const std::string path = file(name);
        EXPECT_TRUE(saveResultsByF8(*frame->widget(), path, row)) << row;
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kSaveWaitMs)) << path;
        return path;
    }
};

TEST_F(LayoutTyping, TextTypedOutsideEveryAreaKeepsThePageInTheSaves) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    // Ctrl+H: the text window's layout display.
    pressShortcut(frame->widget(), Qt::Key_H, Qt::ControlModifier);
    text::COcrTxView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view = textView();
        return view != nullptr && view->displayMode() == text::kLayoutDisplay;
    }, kWindowWaitMs));
    // The page's top left corner in sight, as the scroll bars dragged to
    // their starts show it, and a click there.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(), kWindowWaitMs));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(kBlankSpotPixels, kBlankSpotPixels));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, kWindowWaitMs));
    QTest::keyClicks(view, "xyz");
    // What was typed went into the page's text.
    EXPECT_NE(pageText(*view).find("xyz"), std::string::npos) << pageText(*view);

    const std::string text = runCommand("iconv -f CP932 -t UTF-8 '" + saved("テキスト (", "typed.txt") + "'");
    EXPECT_LE(missing(letters(text), recognised), kLettersAllowedMissing) << text;
    const std::string pdf = runCommand("pdftotext -enc UTF-8 '" + saved("PDF (", "typed.pdf") + "' -");
    EXPECT_LE(missing(letters(pdf), recognised), kLettersAllowedMissing) << pdf;
}

// The vertical page read with the layout display left on by an earlier
// session (its settings): the window opens small and grows, and the view
// still shows every line of the first area from its start (an indented
// first line starts lower than the lines after it) and the first column at
// its right.
TEST_F(LayoutTyping, TheFirstViewShowsTheStartsOfTheLines) {
    const std::string page = layoutPage();
    ASSERT_FALSE(page.empty());
    start({page}, false);
    frame->settings().textDisplayMode = kCmdTextLayoutDisplay;
    recogniseAllByKey();
    text::COcrTxView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view = textView();
        return view != nullptr && view->displayMode() == text::kLayoutDisplay && view->isVisible();
    }, kWindowWaitMs));
    ASSERT_EQ(view->zoomDivisor(), 1);
    // Everything that is waiting to be drawn or placed, done.
    QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, kWindowWaitMs);
    QApplication::processEvents();
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->widget()->grab().save(QString(dir) + "/first_layout_view.png");

    const std::vector<text::LayoutLineCell>& lines = view->layoutDisplay().lines();
    ASSERT_FALSE(lines.empty());
    const text::LayoutLineCell& first = lines.front();
    ASSERT_TRUE(first.vertical) << "the page's body is set vertically";
    const int top = view->verticalScrollBar()->value(), left = view->horizontalScrollBar()->value();
    for (const text::LayoutLineCell& line : lines) {
        if (line.area != first.area || line.positions.empty()) continue;
        const double across = line.across;
        // Lines beside the window's width are not in sight at all; those
        // in sight show their first character.
        if (across < left || across + line.charSize > left + view->viewport()->width()) continue;
        EXPECT_GE(std::lround(line.alongAt(0)), top) << "a line starting at " << line.alongAt(0) << " above the view";
    }
    // The first column stands at the right of the view, its followers to
    // its left in sight.
    EXPECT_GE(std::lround(first.across), left + view->viewport()->width() / 2) << "the first column at " << first.across;
    EXPECT_LE(std::lround(first.across + first.charSize), left + view->viewport()->width());
}

}  // namespace
}  // namespace varnel
