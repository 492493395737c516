// The program as a new user meets it, on a real display: started with a
// page, the page recognised from the menu, its text in the text document and
// the page list marking it done.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>
#include <cstdlib>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/page_list.h"
#include "app/vnl_ocr_app.h"
#include "commandactions.h"  // for commandIdOf
#include "msgbox.h"
#include "page_store.h"
#include "recognition/recognition_workspace.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

std::vector<std::string> boxes;

// The menu action of a command in the main window's menu bar.
QAction* menuAction(QMainWindow* window, unsigned id) {
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (commandIdOf(action) == id) return action;
    return nullptr;
}

TEST(Program, RecognisesThePageItWasStartedWith) {
    boxes.clear();
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return true;
    });
    CVnlOcrApp app;
    static std::string page = testing::sharedPage("phototest.tif");
    static char name[] = "varnel";
    static char* argv[] = {name, page.data(), nullptr};
    app.SetCommandLine(2, argv);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    recognition::RecognitionWorkspace* workspace = frame->GetRecognition();
    ASSERT_NE(workspace, nullptr);
    ASSERT_EQ(workspace->pageList().itemCount(), 1);
    EXPECT_EQ(workspace->pageList().itemText(0, kColumnStatus).toStdString(), "未");

    // English, as the page is; then "recognise all" from the menu.
    frame->SendMessage(WM_COMMAND, kCmdLangEnglish, 0);
    QAction* recogniseAll = menuAction(frame->mainWindow(), kCmdRecognizeAll);
    ASSERT_NE(recogniseAll, nullptr);
    EXPECT_EQ(recogniseAll->text().toStdString(), "全画像の認識(&A)\tShift+F6");
    frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);

    const int id = workspace->pages().GetPageIdByNumber(1, false);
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
    app.ExitInstance();
    win::setMessageBoxHook(nullptr);
}

}  // namespace
}  // namespace varnel
