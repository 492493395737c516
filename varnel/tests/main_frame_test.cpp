// The main window as its child windows and the user meet it: commands go to
// the active child's view, its document, the child, then the frame; busy
// mode disables every command of every window; commands not built yet show
// disabled and say so when sent anyway.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <array>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/unbuilt_commands.h"
#include "base/command_ids.h"
#include "commandaction.h"          // for AfxCreateCommandAction, AfxUpdateCommandOnIdle
#include "commandactions.h"         // for updateMenuCommands, commandIdOf, createCommandAction
#include "doctemplate.h"
#include "msgbox.h"
#include "res/program_resources.h"
#include "ui/page_list.h"           // for CWListCtrl

namespace varnel {
namespace {

// A command the test child's view and document handle.
constexpr UINT kViewCommand = 40001;
constexpr UINT kDocumentCommand = 40002;
constexpr UINT kChildCommand = 40003;

struct Calls {
    std::vector<std::string> log;
};

class TestDocument : public CDocument {
public:
    explicit TestDocument(Calls& calls) : m_calls(calls) {}
    void OnDocumentCommand() { m_calls.log.push_back("document"); }
    void OnViewCommandInDocument() { m_calls.log.push_back("document-view"); }
    Calls& m_calls;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDocument, CDocument)
    ON_COMMAND(kDocumentCommand, OnDocumentCommand)
    ON_COMMAND(kViewCommand, OnViewCommandInDocument)
END_MESSAGE_MAP()

class TestView : public CWnd {
public:
    explicit TestView(Calls& calls) : m_calls(calls) {}
    void OnViewCommand() { m_calls.log.push_back("view"); }
    Calls& m_calls;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestView, CWnd)
    ON_COMMAND(kViewCommand, OnViewCommand)
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
public:
    explicit TestChild(Calls& calls) : m_calls(calls) {}
    void OnChildCommand() { m_calls.log.push_back("child"); }
    void OnUpdateChildCommand(CCmdUI* ui) { ui->Enable(TRUE); }
    Calls& m_calls;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
    ON_COMMAND(kChildCommand, OnChildCommand)
    ON_UPDATE_COMMAND_UI(kChildCommand, OnUpdateChildCommand)
END_MESSAGE_MAP()

std::vector<std::string>& shownBoxes() {
    static std::vector<std::string> texts;
    return texts;
}

bool recordBox(const char*, const char* text, UINT) {
    shownBoxes().push_back(text);
    return true;
}

QAction* findAction(QWidget* root, UINT id) {
    for (QAction* action : root->findChildren<QAction*>())
        if (commandIdOf(action) == id) return action;
    return nullptr;
}

// Runs the update handlers of every popup of the menu bar, as opening them does.
void updateMenus(CMainFrame& frame) {
    for (QMenu* menu : frame.mainWindow()->menuBar()->findChildren<QMenu*>())
        updateMenuCommands(menu, frame.GetSafeHwnd());
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.LoadFrame(kIdrMainMenu));
        child = new TestChild(calls);
        ASSERT_TRUE(child->Create("画像", &frame));
        view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), child, 1);
        child->SetActiveView(&view, &document);
        frame.RegisterChildFrame(ChildKind::Picture, child);
    }
    void TearDown() override {
        if (frame.GetSafeHwnd() != nullptr) frame.CMDIFrameWnd::DestroyWindow();
    }

    Calls calls;
    CMainFrame frame;
    TestDocument document{calls};
    TestView view{calls};
    TestChild* child = nullptr;
};

TEST_F(MainFrameTest, CommandsGoToTheViewThenItsDocumentThenTheChild) {
    struct Row {
        const char* name;
        UINT id;
        const char* handler;
    } const rows[] = {
        {"the view wins over its document", kViewCommand, "view"},
        {"the document takes what the view leaves", kDocumentCommand, "document"},
        {"the child takes what view and document leave", kChildCommand, "child"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.log.clear();
        frame.SendMessage(WM_COMMAND, row.id, 0);
        ASSERT_EQ(calls.log.size(), 1U);
        EXPECT_EQ(calls.log[0], row.handler);
    }
}

TEST_F(MainFrameTest, TheFrameHandlesWhatTheChildLeaves) {
    frame.SendMessage(WM_COMMAND, kCmdTemplateCreation, 0);
    EXPECT_EQ(frame.IsLayoutMode(), 0);
    QAction* layout = findAction(frame.mainWindow(), kCmdLayoutProcessing);
    QAction* templates = findAction(frame.mainWindow(), kCmdTemplateCreation);
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(templates, nullptr);
    updateMenus(frame);
    EXPECT_FALSE(layout->isChecked());
    EXPECT_TRUE(templates->isChecked());
}

TEST_F(MainFrameTest, TilingPutsTheTopWindowFirst) {
    auto* text = new TestChild(calls);
    ASSERT_TRUE(text->Create("テキスト", &frame));
    frame.RegisterChildFrame(ChildKind::Text, text);
    frame.mainWindow()->resize(800, 600);
    frame.ShowWindow(SW_SHOW);
    QMdiArea* area = frame.mdiArea();
    const auto geometryOf = [](CMDIChildWnd* c) { return c->widget()->parentWidget()->geometry(); };

    child->MDIActivate();
    frame.MDITile(MDITILE_VERTICAL);
    const int width = area->viewport()->width();
    EXPECT_EQ(geometryOf(child).left(), 0) << "the active window goes left";
    EXPECT_EQ(geometryOf(text).left(), width / 2);
    text->MDIActivate();
    frame.MDITile(MDITILE_HORIZONTAL);
    EXPECT_EQ(geometryOf(text).top(), 0) << "the active window goes on top";
    EXPECT_EQ(geometryOf(child).top(), area->viewport()->height() / 2);

    // Both windows shown and one maximised: re-tiling leaves them alone.
    text->MDIMaximize();
    frame.RetileWindows();
    EXPECT_TRUE(text->IsZoomed());
    // The text window hidden: the picture window takes the whole area.
    text->MDIRestore();
    text->widget()->parentWidget()->hide();
    frame.RetileWindows();
    EXPECT_EQ(geometryOf(child).width(), width);
}

// Hiding a child window hides its frame too: tiling then gives the others
// the whole area, and showing it again brings back the frame with its content.
TEST_F(MainFrameTest, AHiddenChildLeavesNoEmptyFrame) {
    auto* text = new TestChild(calls);
    ASSERT_TRUE(text->Create("テキスト", &frame));
    frame.RegisterChildFrame(ChildKind::Text, text);
    frame.mainWindow()->resize(800, 600);
    frame.ShowWindow(SW_SHOW);
    QWidget* textFrame = text->widget()->parentWidget();
    EXPECT_TRUE(text->ShowWindow(SW_HIDE));
    EXPECT_FALSE(textFrame->isVisible());
    EXPECT_FALSE(text->IsWindowVisible());
    frame.MDITile(MDITILE_VERTICAL);
    EXPECT_EQ(child->widget()->parentWidget()->width(), frame.mdiArea()->viewport()->width());
    EXPECT_FALSE(text->ShowWindow(SW_SHOW));
    EXPECT_TRUE(textFrame->isVisible());
    EXPECT_TRUE(text->IsWindowVisible());
}

TEST_F(MainFrameTest, PanesFollowTheirCommands) {
    frame.ShowWindow(SW_SHOW);
    QAction* imageList = findAction(frame.mainWindow(), kCmdShowImageList);
    ASSERT_NE(imageList, nullptr);
    updateMenus(frame);
    // The page list is the image-list pane from the start.
    QDockWidget* pane = frame.GetPane(kIdImageListPane);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->widget(), &frame.GetRecognition()->pageList());
    EXPECT_EQ(frame.AddPane(kIdImageListPane, "画像リスト", nullptr), nullptr) << "one pane per id";
    EXPECT_TRUE(imageList->isEnabled());
    EXPECT_TRUE(imageList->isChecked());
    frame.SendMessage(WM_COMMAND, kCmdShowImageList, 0);
    EXPECT_FALSE(pane->isVisible());
    updateMenus(frame);
    EXPECT_FALSE(imageList->isChecked());

    QDockWidget* training = frame.AddPane(kIdTrainingPane, "トレーニングナビ", new QLabel("steps"));
    ASSERT_NE(training, nullptr);
    EXPECT_EQ(frame.mainWindow()->dockWidgetArea(training), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame.GetPane(kIdTrainingPane), training);
}

TEST_F(MainFrameTest, ToolbarCommandsChangeTheBars) {
    MainBars* bars = frame.GetBars();
    ASSERT_NE(bars, nullptr);
    QToolBar* attributes = bars->toolBar(kIdAttrToolBar);
    frame.SendMessage(WM_COMMAND, kCmdAttrIconsLarge, 0);
    EXPECT_EQ(attributes->iconSize(), QSize(32, 32));
    frame.SendMessage(WM_COMMAND, kCmdAttrIconsSmall, 0);
    EXPECT_EQ(attributes->iconSize(), QSize(20, 20));

    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(attributes->isVisible());
    frame.SendMessage(WM_COMMAND, kCmdShowAttrToolBar, 0);
    EXPECT_FALSE(attributes->isVisible());

    frame.SendMessage(WM_COMMAND, kCmdLockToolBars, 0);
    EXPECT_FALSE(bars->toolBar(kIdMainToolBar)->isMovable());

    // Each engine mode has its set of attribute buttons.
    const auto shown = [&](UINT id) { return findAction(attributes, id)->isVisible(); };
    EXPECT_TRUE(shown(kCmdRubyButton));
    EXPECT_FALSE(shown(kCmdAsianSettings));
    bars->setAttributeButtonsForEngine(2);
    EXPECT_TRUE(shown(kCmdColumnsButton));
    EXPECT_FALSE(shown(kCmdRubyButton));
    bars->setAttributeButtonsForEngine(1);
    EXPECT_TRUE(shown(kCmdAsianSettings));
    EXPECT_FALSE(shown(kCmdAreaTypeButton));

    // The language button shows the language chosen for new areas.
    frame.SendMessage(WM_COMMAND, kCmdLangEnglish, 0);
    EXPECT_EQ(frame.settings().languageCommand, kCmdLangEnglish);
}

// The layout and recognition buttons show their "continue" image exactly
// when the run goes on past that step; the stop after the input changes
// neither.
TEST(ProcessButtonImages, FollowTheStopFlagsOfLayoutAndRecognition) {
    struct Case {
        int stopAfterLayout;
        int stopAfterRecognition;
        ProcessButtonImage layout;
        ProcessButtonImage recognition;
    };
    const Case cases[] = {
        {0, 0, kLayoutGoesOnImage, kRecognitionGoesOnImage},
        {0, 1, kLayoutGoesOnImage, kRecognitionImage},
        {1, 0, kLayoutImage, kRecognitionGoesOnImage},
        {1, 1, kLayoutImage, kRecognitionImage},
    };
    for (const Case& c : cases) {
        for (const int stopAfterInput : {0, 1}) {
            std::array<int, 31> options{};
            options[9] = stopAfterInput;
            options[11] = c.stopAfterLayout;
            options[17] = c.stopAfterRecognition;
            const ProcessButtonImages images = processButtonImages(options);
            EXPECT_EQ(images.layout, c.layout) << c.stopAfterLayout << c.stopAfterRecognition << stopAfterInput;
            EXPECT_EQ(images.recognition, c.recognition) << c.stopAfterLayout << c.stopAfterRecognition << stopAfterInput;
        }
    }
}

TEST_F(MainFrameTest, ClosingAChildWindowEndsItsFrame) {
    frame.ShowWindow(SW_SHOW);
    QMdiSubWindow* sub = frame.mdiArea()->subWindowList().value(0);
    ASSERT_NE(sub, nullptr);
    sub->close();  // as the window's close button does
    EXPECT_EQ(frame.GetChildFrame(ChildKind::Picture), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainFrameTest, AClosedChildIsForgotten) {
    EXPECT_EQ(frame.GetChildFrame(ChildKind::Picture), child);
    EXPECT_EQ(frame.MDIGetActive(), child);
    child->DestroyWindow();  // deletes the child
    EXPECT_EQ(frame.GetChildFrame(ChildKind::Picture), nullptr);
    EXPECT_EQ(frame.MDIGetActive(), nullptr);
    calls.log.clear();
    frame.SendMessage(WM_COMMAND, kViewCommand, 0);
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(MainFrameTest, BusyModeDisablesEveryActionOfEveryFrameAndRestoresThem) {
    // A toolbar of the child window, updated on idle as toolbars are.
    auto* bar = new QToolBar(child->childWindow());
    QAction* childButton = AfxCreateCommandAction(bar, kChildCommand, "child", child);
    AfxUpdateCommandOnIdle(childButton);
    bar->addAction(childButton);
    frame.RecalcLayout();
    updateMenus(frame);
    QAction* area = findAction(frame.mainWindow(), kCmdAreaText);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isEnabled());
    ASSERT_TRUE(childButton->isEnabled());

    // Watching leaves the commands to their own rules, so that its own
    // command can end it; every other busy mode locks them all.
    for (int mode : {kBusyLongOperation, kBusyScanning}) {
        SCOPED_TRACE(mode);
        frame.SetBusyMode(mode);
        EXPECT_EQ(frame.GetBusyMode(), mode);
        updateMenus(frame);
        for (QAction* action : frame.mainWindow()->findChildren<QAction*>())
            if (commandIdOf(action) != 0) {
                EXPECT_FALSE(action->isEnabled()) << commandIdOf(action);
            }
        EXPECT_FALSE(childButton->isEnabled());
        // A command sent while busy does not run.
        calls.log.clear();
        childButton->trigger();
        EXPECT_TRUE(calls.log.empty());

        if (mode == kBusyWatching) {
            QAction* watch = findAction(frame.mainWindow(), kCmdCloudWatch);
            ASSERT_NE(watch, nullptr);
            EXPECT_EQ(watch->text(), "クラウド監視終了(&C)") << "the label follows the busy mode";
        }

        frame.SetBusyMode(kBusyIdle);
        updateMenus(frame);
        EXPECT_TRUE(area->isEnabled());
        EXPECT_TRUE(childButton->isEnabled());
    }
}

TEST_F(MainFrameTest, TheContextAnswersForTheFrame) {
    FrameContext& context = frame.context();
    EXPECT_EQ(&context.settings(), &frame.settings());
    EXPECT_EQ(context.recognition(), frame.GetRecognition());
    EXPECT_EQ(context.parentWidget(), frame.widget());
    EXPECT_EQ(context.childWindow(ChildKind::Picture), child);
    EXPECT_EQ(context.childWindow(ChildKind::Text), nullptr);
    EXPECT_EQ(context.activeChildWindow(), child);
    EXPECT_EQ(context.bars(), frame.GetBars());
    EXPECT_EQ(context.pane(kIdImageListPane), frame.GetPane(kIdImageListPane));
    // The busy mode set through the context is the frame's: its commands wait.
    context.setBusyMode(kBusyScanning);
    EXPECT_EQ(frame.GetBusyMode(), kBusyScanning);
    EXPECT_FALSE(context.isIdle());
    frame.SetBusyMode(kBusyIdle);
    EXPECT_EQ(context.busyMode(), kBusyIdle);
    shownBoxes().clear();
    win::setMessageBoxHook(recordBox);
    context.tell("そのまま", MB_ICONERROR);
    win::setMessageBoxHook(nullptr);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"そのまま"});
    context.showStatusMessage(QStringLiteral("状態"));
    EXPECT_EQ(frame.GetStatusText(0), "状態");
}

TEST_F(MainFrameTest, TheContextRunsCommandsByIdAsTheMenuDoes) {
    FrameContext& context = frame.context();
    EXPECT_EQ(context.workFolder(), frame.GetWorkFolder());
    // Along the frame's routing: the active child's view, then the child.
    context.runCommand(kViewCommand);
    context.runCommand(kChildCommand);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"view", "child"}));
    // A posted command runs once the events are handled.
    calls.log.clear();
    context.postCommand(kViewCommand);
    EXPECT_TRUE(calls.log.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls.log, std::vector<std::string>{"view"});
    // The frame's own command, as its menu item runs it.
    context.runCommand(kCmdTemplateCreation);
    EXPECT_EQ(frame.IsLayoutMode(), 0);
    updateMenus(frame);
    EXPECT_TRUE(findAction(frame.mainWindow(), kCmdTemplateCreation)->isChecked());
    context.activateWindow();
    EXPECT_TRUE(frame.IsWindowVisible());
}

TEST_F(MainFrameTest, ClosingIsRefusedWhileBusy) {
    frame.SetBusyMode(kBusyLongOperation);
    frame.SendMessage(WM_CLOSE);
    EXPECT_NE(frame.GetSafeHwnd(), nullptr);
    frame.SetBusyMode(kBusyIdle);
    // The File menu's exit closes the window as its close button does.
    frame.SendMessage(WM_COMMAND, kCmdAppExit, 0);
    EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
}

TEST_F(MainFrameTest, CommandsNotBuiltShowDisabledAndSaySoWhenSent) {
    frame.RecalcLayout();  // the toolbar buttons
    // A command still not built, put into a menu: the main window's own
    // menus may hold none of them.
    QMenu* menu = frame.mainWindow()->menuBar()->findChildren<QMenu*>().value(0);
    ASSERT_NE(menu, nullptr);
    menu->addAction(createCommandAction(menu, kCmdFaxImage, QStringLiteral("fax"), frame.GetSafeHwnd()));
    updateMenus(frame);
    int listed = 0;
    for (QAction* action : frame.mainWindow()->findChildren<QAction*>()) {
        const UINT id = commandIdOf(action);
        if (id == 0 || !IsCommandNotBuilt(id)) continue;
        ++listed;
        EXPECT_FALSE(action->isEnabled()) << id;
    }
    EXPECT_GT(listed, 0);
    shownBoxes().clear();
    win::setMessageBoxHook(recordBox);
    frame.SendMessage(WM_COMMAND, kCmdFaxImage, 0);
    win::setMessageBoxHook(nullptr);
    ASSERT_EQ(shownBoxes().size(), 1U);
    EXPECT_EQ(shownBoxes()[0], "この機能はこのバージョンではまだ使えません。");
}

TEST_F(MainFrameTest, CtrlBWithoutALayoutDisplayDoesNothing) {
    frame.ShowWindow(SW_SHOW);  // the window installed its keys when made
    frame.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.widget()));
    ASSERT_FALSE(IsCommandNotBuilt(kCmdTextBehindImage));
    const int before = frame.settings().intValue("Settings", "UseBackgroundImage");
    shownBoxes().clear();
    win::setMessageBoxHook(recordBox);
    QTest::keyClick(frame.widget(), Qt::Key_B, Qt::ControlModifier);  // the page image behind the text
    win::setMessageBoxHook(nullptr);
    // No text window shows a layout display: the command is disabled.
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(frame.settings().intValue("Settings", "UseBackgroundImage"), before);
}

TEST(NotBuiltCommands, ListIsSortedAndRangesHoldTheirEnds) {
    struct Row {
        UINT id;
        bool notBuilt;
    } const rows[] = {
        {kCmdAutoProcess, false}, {kCmdCandidateFirst, true}, {kCmdCandidateLast, true},
        {kCmdCandidateLast + 1, false}, {kCmdMergeImages, false}, {kCmdFaxImage, true}, {kCmdTextScaleLast, false},
        {kCmdTemplateCreation, false}, {kCmdAreaAuto, false}, {0, false}, {0xFFFF, false},
        {kCmdOpenImageFile, false}, {kCmdOpenImageButton, false}, {kCmdOpenFolderImages, false},
        {kCmdScanPages, false}, {kCmdCameraImport, false}, {kCmdWordSearchAsian, false}, {kCmdCloudWatchEnd, false},
        {kCmdCharKindSettings, false}, {kCmdFaqPageFirst, false}, {kCmdFaqKeywordSearch, false},
        {kCmdStartApplication, false}, {kCmdOtherAppFirst, false}, {kCmdOtherAppLast, false},
        {kCmdTransferWebKeywords, false}, {kCmdTransferWebKeywords + 1, true},
        {kCmdCopyWholePage, false}, {kCmdShowCandidates, false}, {kCmdFolderWatchStart, true},
        {kCmdMergeDictionaries, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(IsCommandNotBuilt(row.id), row.notBuilt);
    }
}

}  // namespace
}  // namespace varnel
