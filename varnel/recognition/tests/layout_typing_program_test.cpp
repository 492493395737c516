// Text typed into the text window's layout display at a spot of the page
// where no area lies, as a user does it: the page's text stays in every
// save, read back by iconv and pdftotext.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace varnel
