/*
 * Tests the path of a command from menu, accelerator, popup or toolbar action to its message map
 * handler, and the update handlers that set an item's state. The fixture builds a real menu bar
 * from registered tables for a window that counts the commands it receives. Tests mostly emit the
 * Qt signals by hand, so the menu bar need not be opened. The last test checks that a dialog
 * passes what it does not handle to the application.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include "afxwin.h"

namespace {

constexpr UINT IDR_TESTMENU = 7001;
constexpr UINT IDR_TESTKEYS = 7002;
constexpr UINT ID_FILE_OPEN = 200;
constexpr UINT ID_VIEW_GRID = 201;
constexpr UINT ID_NO_HANDLER = 202;
constexpr UINT ID_MORE = 203;
constexpr UINT ID_APP_COMMAND = 204;

// The outer popup holds five entries at positions 0 to 4: open, separator, grid, the item without
// a handler, and the nested popup. The tests rely on these positions and on the count.
const AFX_MENU_ITEM kMenu[] = {
    MENU_POPUP("ファイル(&F)"),
        MENU_ITEM(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"),
        MENU_SEPARATOR(),
        MENU_ITEM(ID_VIEW_GRID, "グリッド(&G)"),
        MENU_ITEM(ID_NO_HANDLER, "未実装"),
        MENU_POPUP("その他"),
            MENU_ITEM(ID_MORE, "もっと"),
        MENU_END(),
    MENU_END(),
};

const ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
};

// Has no map entry for ID_NO_HANDLER on purpose: the tests need one menu command that nothing
// handles.
class CommandWnd : public CWnd {
public:
    bool canOpen = false;
    bool grid = true;
    int opened = 0;
    int more = 0;

protected:
    afx_msg void OnFileOpen() { ++opened; }
    afx_msg void OnUpdateFileOpen(CCmdUI* ui) { ui->Enable(canOpen); }
    afx_msg void OnViewGrid() {}
    afx_msg void OnUpdateViewGrid(CCmdUI* ui)
    {
        // Sets both the check mark and the text from one flag, so a single update shows whether
        // both reach the action.
        ui->SetCheck(grid ? 1 : 0);
        ui->SetText(grid ? "表示(&G)" : "Grid");
    }
    afx_msg void OnMore() { ++more; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandWnd, CWnd)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
    ON_COMMAND(ID_VIEW_GRID, OnViewGrid)
    ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, OnUpdateViewGrid)
    ON_COMMAND(ID_MORE, OnMore)
END_MESSAGE_MAP()

QAction* actionFor(QMenu* menu, UINT id)
{
    // Searches one level only and skips submenus, so ID_MORE has to be looked up in the nested
    // menu, not in the file menu.
    for (QAction* action : menu->actions())
        if (!action->menu() && !action->isSeparator() && action->data().toUInt() == id)
            return action;
    return nullptr;
}

class CommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the suite, because the registry is process-wide. The arrays are static, as
        // the registry keeps only views of them.
        AfxRegisterMenu(IDR_TESTMENU, kMenu);
        AfxRegisterAccelerators(IDR_TESTKEYS, kKeys);
    }

    void SetUp() override
    {
        // A fatal failure here makes the test body be skipped, so tests can use the bar and file
        // pointers without checking them.
        ASSERT_TRUE(wnd.Create(nullptr, "frame", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
        bar = new QMenuBar(wnd.widget());
        ASSERT_TRUE(AfxBuildMenuBar(bar, IDR_TESTMENU, &wnd));
        ASSERT_EQ(bar->actions().size(), 1);
        file = bar->actions().first()->menu();
        ASSERT_NE(file, nullptr);
    }

    CommandWnd wnd;
    QMenuBar* bar = nullptr;
    QMenu* file = nullptr;
};

TEST_F(CommandsTest, MenuIsBuiltFromItsResource)
{
    EXPECT_EQ(bar->actions().first()->text(), QStringLiteral("ファイル(&F)"));
    ASSERT_EQ(file->actions().size(), 5);
    EXPECT_EQ(file->actions().at(0)->text(), QStringLiteral("開く(&O)...\tCtrl+O"));
    EXPECT_TRUE(file->actions().at(1)->isSeparator());
    QMenu* more = file->actions().at(4)->menu();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->title(), QStringLiteral("その他"));
    EXPECT_NE(actionFor(more, ID_MORE), nullptr);
}

TEST_F(CommandsTest, UpdateHandlersRunBeforeTheMenuShows)
{
    QAction* open = actionFor(file, ID_FILE_OPEN);
    QAction* grid = actionFor(file, ID_VIEW_GRID);
    QAction* missing = actionFor(file, ID_NO_HANDLER);
    ASSERT_TRUE(open && grid && missing);

    // Qt emits this signal just before a menu opens; emitting it directly runs the update handlers
    // with nothing on screen.
    emit file->aboutToShow();
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(grid->text(), QStringLiteral("表示(&G)"));
    // A command nobody handles is never offered.
    EXPECT_FALSE(missing->isEnabled());

    wnd.canOpen = true;
    wnd.grid = false;
    // The second emission must overwrite the first result, which shows that state is worked out
    // anew at each opening.
    emit file->aboutToShow();
    EXPECT_TRUE(open->isEnabled());
    EXPECT_FALSE(grid->isChecked());
}

TEST_F(CommandsTest, ChosenItemSendsItsCommand)
{
    wnd.canOpen = true;
    // Needed before trigger(), which does nothing on a disabled action.
    emit file->aboutToShow();
    actionFor(file, ID_FILE_OPEN)->trigger();
    EXPECT_EQ(wnd.opened, 1);
}

TEST_F(CommandsTest, AcceleratorSendsItsCommand)
{
    ASSERT_TRUE(AfxInstallAccelerators(&wnd, IDR_TESTKEYS));
    const auto shortcuts = wnd.widget()->findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts.first()->key(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // canOpen is still false here and the command is expected all the same: the accelerator sends
    // it without asking the update handler.
    emit shortcuts.first()->activated();
    EXPECT_EQ(wnd.opened, 1);
    EXPECT_FALSE(AfxInstallAccelerators(&wnd, 4242));
}

TEST_F(CommandsTest, RemovedAcceleratorsSendNothingAndLeaveOtherShortcuts)
{
    // A shortcut the window made itself, to show that removal takes away only those that came from
    // the accelerator table.
    auto* own = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), wnd.widget());
    ASSERT_TRUE(AfxInstallAccelerators(&wnd, IDR_TESTKEYS));
    AfxRemoveAccelerators(&wnd);
    EXPECT_EQ(wnd.widget()->findChildren<QShortcut*>(), QList<QShortcut*>{own}) << "the window's own shortcut stays";
    // Installing again after removing gives one shortcut per key, not two
    // that would make the key ambiguous.
    ASSERT_TRUE(AfxInstallAccelerators(&wnd, IDR_TESTKEYS));
    // The window's own Ctrl+P plus one Ctrl+O.
    EXPECT_EQ(wnd.widget()->findChildren<QShortcut*>().size(), 2);
    // A null window is accepted; the call just has to return.
    AfxRemoveAccelerators(nullptr);
}

TEST_F(CommandsTest, BusyStateDisablesAndIgnoresCommands)
{
    ASSERT_TRUE(AfxInstallAccelerators(&wnd, IDR_TESTKEYS));
    wnd.canOpen = true;
    emit file->aboutToShow();
    QAction* open = actionFor(file, ID_FILE_OPEN);
    ASSERT_TRUE(open->isEnabled());
    {
        CBusyState busy;
        EXPECT_TRUE(AfxIsBusy());
        // Disabled as soon as the busy state begins, without waiting for the menu to be opened
        // again.
        EXPECT_FALSE(open->isEnabled());
        // canOpen is true, so the update handler would enable the item; the busy state has to win
        // over it.
        emit file->aboutToShow();
        EXPECT_FALSE(open->isEnabled());
        // Emits the signal itself, because trigger() would stop at the disabled action. This shows
        // that the receiving side ignores commands while busy, too.
        emit open->triggered();
        emit wnd.widget()->findChildren<QShortcut*>().first()->activated();
        EXPECT_EQ(wnd.opened, 0);
        {
            // Busy states nest: the end of the inner one must not end the outer one.
            CBusyState nested;
        }
        EXPECT_TRUE(AfxIsBusy());
        EXPECT_FALSE(open->isEnabled());
    }
    EXPECT_FALSE(AfxIsBusy());
    // The earlier enabled state comes back by itself, with no new aboutToShow.
    EXPECT_TRUE(open->isEnabled());
    open->trigger();
    EXPECT_EQ(wnd.opened, 1);
}

TEST_F(CommandsTest, PopupMenuReturnsTheChosenCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TESTMENU));
    EXPECT_FALSE(CMenu().LoadMenu(4242));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 5u);
    EXPECT_EQ(popup->GetMenuItemID(0), ID_FILE_OPEN);
    // A separator reports id 0 and a nested popup 0xFFFFFFFF, so neither can be taken for one of
    // the commands here.
    EXPECT_EQ(popup->GetMenuItemID(1), 0u);
    EXPECT_EQ(popup->GetMenuItemID(4), 0xFFFFFFFFu);
    // A popup within the popup is reachable at its position; items that
    // are not popups have none.
    const CMenu* more = popup->GetSubMenu(4);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetMenuItemID(0), ID_MORE);
    // In turn: a command, the separator, another command, and a position past the last entry.
    for (int position : {0, 1, 3, 5})
        EXPECT_EQ(popup->GetSubMenu(position), nullptr) << position;

    wnd.canOpen = false;
    // Starts as true, so the final check passes only if the timer ran and saw the item disabled.
    bool openWasEnabled = true;
    // TrackPopupMenu does not return until the menu closes, so the choice is queued first and runs
    // inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        openWasEnabled = actionFor(shown, ID_FILE_OPEN)->isEnabled();
        // Selects the grid item and presses Return, as a keyboard user would. Open cannot be
        // chosen here because canOpen is false.
        shown->setActiveAction(actionFor(shown, ID_VIEW_GRID));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(shown, &enter);
    });
    // With TPM_RETURNCMD the result is the chosen command's id, 201 here.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &wnd), static_cast<BOOL>(ID_VIEW_GRID));
    EXPECT_FALSE(openWasEnabled);
}

TEST_F(CommandsTest, ToolbarActionsUpdateOnIdle)
{
    CWinApp app;
    QAction* button = AfxCreateCommandAction(wnd.widget(), ID_FILE_OPEN, QStringLiteral("open"), &wnd);
    AfxUpdateCommandOnIdle(button);
    // The first idle pass refreshes the registered actions and asks for another; pass 1 below
    // reports that nothing is left to do.
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_FALSE(button->isEnabled());
    wnd.canOpen = true;
    app.OnIdle(0);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(app.OnIdle(1));

    button->trigger();
    EXPECT_EQ(wnd.opened, 1);
}

class CommandApp : public CWinApp {
public:
    int handled = 0;

protected:
    afx_msg void OnAppCommand() { ++handled; }
    // Always disables, so that its effect can be told from the enabled state the test's action
    // starts with.
    afx_msg void OnUpdateAppCommand(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandApp, CWinApp)
    ON_COMMAND(ID_APP_COMMAND, OnAppCommand)
    ON_UPDATE_COMMAND_UI(ID_APP_COMMAND, OnUpdateAppCommand)
END_MESSAGE_MAP()

const DialogTemplate kEmptyDialog = {WS_POPUP, "", "ＭＳ Ｐゴシック", 9, 0, 0, 50, 20, {}};

TEST(CommandRouteTest, DialogPassesCommandsItLeavesToTheApplication)
{
    CommandApp app;
    // Constructing the application object is enough to make it the current one, which is where the
    // dialog's unhandled commands go.
    ASSERT_EQ(AfxGetApp(), &app);
    CDialog dialog(kEmptyDialog);
    ASSERT_TRUE(dialog.CreateIndirect(kEmptyDialog));
    // The dialog has no map entry for this command, so the count rises only if the command is
    // passed on.
    dialog.SendMessage(WM_COMMAND, ID_APP_COMMAND, 0);
    EXPECT_EQ(app.handled, 1);

    QAction action;
    action.setEnabled(true);
    CCmdUI ui(ID_APP_COMMAND, &action);
    // The result matters as well as the state: it tells that a handler was found, so the action
    // was not disabled merely for lack of one.
    EXPECT_TRUE(ui.DoUpdate(&dialog, TRUE));
    EXPECT_FALSE(action.isEnabled());
}

}  // namespace
