// The text window as the program opens it in its main window: registered as
// the text child, its commands routed by the main frame, its colour mode
// kept in the settings, and closing the last page's result hiding it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <map>
#include <set>

#include "app/main_frame.h"
#include "app/text_window.h"
#include "output/tests/save_fixture.h"  // for SavedPagesTest, ResultBuilder
#include "res/program_resources.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"
#include "ui/tool_icons.h"  // for kSmallIcons, kLargeIcons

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

// The picture a toolbar button shows at pixels, as the bar draws it.
QImage buttonPicture(const QToolBar& bar, int command, int pixels) {
    for (QAction* action : bar.actions())
        if (action->data().toInt() == command) return action->icon().pixmap(QSize(pixels, pixels)).toImage();
    return {};
}

// The text toolbar's zoom button shows the text zoom: its own picture for
// each zoom the main window's commands choose (images 20 to 28), the zoom
// Ctrl and the wheel step to, and both icon sizes.
TEST_F(TextWindowInMainFrame, TheZoomButtonShowsEachTextZoom) {
    ASSERT_NE(window, nullptr);
    window->ShowWindow(SW_SHOW);
    frame.MDIActivate(window);
    window->view()->SetDisplayMode(kLayoutDisplay);
    TextFramePanel& panel = *window->panel();
    const QToolBar& bar = *panel.textBar();

    std::map<int, QImage> pictures;  // by zoom command
    std::set<qint64> distinct;
    for (int command = kCmdTextScaleFirst; command <= kCmdTextZoomLast; ++command) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(frame.OnCmdMsg(command, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(panel.buttonImage(kCmdTextScaleSetting), command - kCmdTextScaleFirst + 20);
        pictures[command] = buttonPicture(bar, kCmdTextScaleSetting, kSmallIcons);
        ASSERT_FALSE(pictures[command].isNull());
        distinct.insert(static_cast<qint64>(qHashBits(pictures[command].constBits(), pictures[command].sizeInBytes())));
    }
    EXPECT_EQ(distinct.size(), 9u) << "one picture for each zoom";

    // Ctrl and the wheel towards the user: from 1/4 to 1/5.
    ASSERT_TRUE(frame.OnCmdMsg(kCmdTextScaleFirst + 3, CN_COMMAND, nullptr, nullptr));
    QWidget* port = window->view()->viewport();
    const QPoint at = port->rect().center();
    QWheelEvent wheel(QPointF(at), QPointF(port->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &wheel);
    ASSERT_EQ(window->view()->zoomDivisor(), 5);
    EXPECT_EQ(buttonPicture(bar, kCmdTextScaleSetting, kSmallIcons), pictures[kCmdTextScaleFirst + 4]);

    // Large icons: the same zoom drawn at 32 pixels.
    ASSERT_TRUE(frame.OnCmdMsg(kCmdTextIconsLarge, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(panel.textBar()->iconSize(), QSize(kLargeIcons, kLargeIcons));
    const QImage large = buttonPicture(bar, kCmdTextScaleSetting, kLargeIcons);
    EXPECT_EQ(large.size(), QSize(kLargeIcons, kLargeIcons));
    ASSERT_TRUE(frame.OnCmdMsg(kCmdTextScaleFirst, CN_COMMAND, nullptr, nullptr));
    EXPECT_NE(buttonPicture(bar, kCmdTextScaleSetting, kLargeIcons), large) << "the large picture follows the zoom";
    ASSERT_TRUE(frame.OnCmdMsg(kCmdTextIconsSmall, CN_COMMAND, nullptr, nullptr));
}

}  // namespace
}  // namespace varnel::text
