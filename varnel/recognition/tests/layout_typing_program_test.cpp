// Text typed into the text window's layout display at a spot of the page
// where no area lies, as a user does it: the page's text stays in every
// save, read back by iconv and pdftotext.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <string>
#include <iostream>

#include "recognition/tests/layout_page_checks.h"
#include "recognition/tests/started_program.h"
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
    start({testing::sharedPage("ndl_meiji_vertical_02.jpg")}, false);
    frame->settings().textFolder = folder.path().toStdString();
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget(), kWindowWaitMs));
    pressShortcut(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; }, 300000));
    const std::u32string recognised = letters(workspace->PageTextUtf8(pageId(1)));
    ASSERT_GT(recognised.size(), 100u);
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
    std::cerr << "VIEW " << pageText(*view) << "\n";

    const std::string text = runCommand("iconv -f SHIFT_JIS -t UTF-8 '" + saved("テキスト (", "typed.txt") + "'");
    EXPECT_LE(missing(letters(text), recognised), kLettersAllowedMissing) << text;
    const std::string pdf = runCommand("pdftotext -enc UTF-8 '" + saved("PDF (", "typed.pdf") + "' -");
    EXPECT_LE(missing(letters(pdf), recognised), kLettersAllowedMissing) << pdf;
    std::cerr << "TEXT " << text << "\n";
}

}  // namespace
}  // namespace varnel
