// The hand-back of the work to the program that drives this one: while it
// waits in the user edit mode, the user chooses "貼付け(&B)" (the program
// takes the result) or "キャンセル(&C)" (the images and results go) from
// the items the mode adds to the first menu; the operation status tells the
// waiting program which.
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"          // for LoadMessageString
#include "commandaction.h"          // for AfxCreateCommandAction
#include "commandactions.h"         // for commandIdOf
#include "msgbox.h"                 // for win::messageBoxUtf8
#include "res/program_resources.h"  // for kIdsAppTitle

namespace varnel {
namespace {

constexpr char kPasteItem[] = "貼付け(&B)";
constexpr char kCancelItem[] = "キャンセル(&C)";
constexpr char kDiscardQuestion[] = "読み込んだ画像、認識結果は破棄されます。戻りますか？";

QMenu* firstMenu(CMainFrame& frame) {
    QMainWindow* window = frame.mainWindow();
    if (window == nullptr || window->menuBar()->actions().isEmpty()) return nullptr;
    return window->menuBar()->actions().front()->menu();
}

}  // namespace

void CMainFrame::OnPasteResult() { m_nOperationStatus = kStatusPasted; }

// The result handed back is the one the user looks at: the text window is
// the active window. Nothing is handed back while a long operation still
// changes it.
void CMainFrame::OnUpdatePasteResult(CCmdUI* ui) {
    CMDIChildWnd* text = GetVisibleChildFrame(ChildKind::Text);
    ui->Enable(m_busyMode == kBusyIdle && text != nullptr && MDIGetActive() == text);
}

void CMainFrame::OnCancelInput() {
    // With a result on the screen the user may keep working instead.
    if (GetChildFrame(ChildKind::Text) != nullptr &&
        win::messageBoxUtf8(GetSafeHwnd(), kDiscardQuestion, LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    DiscardAllPages();
    m_nOperationStatus = kStatusCancelled;
}

void CMainFrame::AppendHandBackItems() {
    QMenu* menu = firstMenu(*this);
    if (menu == nullptr) return;
    menu->addAction(AfxCreateCommandAction(menu, kCmdPasteResult, QString::fromUtf8(kPasteItem), this));
    menu->addAction(AfxCreateCommandAction(menu, kCmdCancelInput, QString::fromUtf8(kCancelItem), this));
}

void CMainFrame::RemoveHandBackItems(bool cancelToo) {
    QMenu* menu = firstMenu(*this);
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
        const UINT id = commandIdOf(action);
        if (action->menu() != nullptr || (id != kCmdPasteResult && !(cancelToo && id == kCmdCancelInput))) continue;
        menu->removeAction(action);
        delete action;
    }
}

}  // namespace varnel
