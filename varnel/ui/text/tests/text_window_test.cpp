// The text window as the program opens it in its main window: registered as
// the text child, its commands routed by the main frame, its colour mode
// kept in the settings, and closing the last page's result hiding it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>

#include "app/main_frame.h"
#include "app/text_window.h"
#include "output/tests/save_fixture.h"  // for SavedPagesTest, ResultBuilder
#include "res/program_resources.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel::text {
namespace {

using namespace varnel::writers::testing;

class TextWindowInMainFrame : public SavedPagesTest {
public:
    TextWindowInMainFrame() {
        addFixturePage("fixture.png");
        EXPECT_TRUE(frame.LoadFrame(kIdrMainMenu));
        window = OpenTextWindow(frame, doc, commands, textPages);
        frame.mainWindow()->show();
        QApplication::processEvents();
    }
    ~TextWindowInMainFrame() override {
        if (window != nullptr && window->GetSafeHwnd() != nullptr) window->DestroyWindow();
    }

    CMainFrame frame;
    CChildFrameText* window = nullptr;
};

TEST_F(TextWindowInMainFrame, OpensAsTheFramesTextChildAndTakesItsCommands) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame.GetChildFrame(ChildKind::Text), window);
    EXPECT_GT(window->view()->engine().recordCount(), 10);

    window->view()->engine().select(0, 3, 0);  // "ABC"
    frame.MDIActivate(window);
    ASSERT_TRUE(frame.OnCmdMsg(kCmdEditCopy, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "ABC");

    ASSERT_TRUE(frame.OnCmdMsg(kCmdColorDefault + 3, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(frame.settings().intValue("Settings", "TextDispColor"), 3);
}

TEST_F(TextWindowInMainFrame, ClosingTheLastResultSavesItWhenAskedAndHidesTheWindow) {
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(doc.IsModified());
    // Message boxes are off in tests: the question takes its default, Yes.
    host.chosenPath = out("closing.txt");
    host.chosenKind = 1;
    window->childWindow()->close();
    QApplication::processEvents();
    EXPECT_EQ(textPages.GetTextPageCount(), 0);
    EXPECT_NE(window->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_NE(readText(out("closing.txt")).find("ABC"), std::string::npos);
}

}  // namespace
}  // namespace varnel::text
