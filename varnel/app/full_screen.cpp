// Full-screen display of the recognised text over the picture: the picture
// window fills the screen without menu, tool bars and panes, with keys of its
// own; the status bar stays and counts the text pages. Leaving puts
// everything back as it was.
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"           // for SwitchTextOnPicture
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "cmdtarget.h"                  // for CCmdUI
#include "document/text_page_store.h"
#include "menu.h"                       // for AfxInstallAccelerators, AfxRemoveAccelerators
#include "res/program_resources.h"      // for kIdrFullScreenKeys, kIdrMainKeys
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/wait_cursor.h"

namespace varnel {

namespace {

picture::CChildFramePict* pictureFrame(const CMainFrame& frame, bool visibleOnly) {
    CMDIChildWnd* child =
        visibleOnly ? frame.GetVisibleChildFrame(ChildKind::Picture) : frame.GetChildFrame(ChildKind::Picture);
    return dynamic_cast<picture::CChildFramePict*>(child);
}

bool textOverlayOn() {
    const CVnlOcrApp* app = GetVnlApp();
    return app != nullptr && app->m_bTextOverlay != 0;
}

// The main window's keys become the table's (automation has none).
void swapKeys(CMainFrame& frame, UINT table) {
    const CVnlOcrApp* app = GetVnlApp();
    if (app != nullptr && app->m_bAutomation) return;
    AfxRemoveAccelerators(&frame);
    AfxInstallAccelerators(&frame, table);
}

}  // namespace

void CMainFrame::EnterFullScreen() {
    picture::CChildFramePict* picture = pictureFrame(*this, true);
    QMainWindow* window = mainWindow();
    if (m_fullScreen.on || picture == nullptr || window == nullptr) return;
    picture::WaitCursor wait;
    MDITile(MDITILE_VERTICAL);
    if (CMDIChildWnd* text = GetVisibleChildFrame(ChildKind::Text)) text->MDIActivate();
    // The text window's find box has not been built: there is none to close.
    m_fullScreen.overlaySwitchedOn = !textOverlayOn() && SwitchTextOnPicture(*this, true);
    if (m_bars) m_bars->saveState();
    window->menuBar()->hide();
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bar->hide();
    for (QDockWidget* pane : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) pane->hide();
    m_fullScreen.wasMaximized = window->isMaximized();
    m_fullScreen.normalGeometry = window->normalGeometry();
    // Without a window manager to honour the full-screen state the window
    // takes the screen that holds its centre itself.
    if (QScreen* screen = QGuiApplication::screenAt(window->geometry().center())) {
        window->setGeometry(screen->geometry());
    }
    window->showFullScreen();
    picture->SetFrameDecorations(FALSE);
    picture->MDIMaximize();
    picture->EnterFullScreen();
    picture->MDIActivate();
    if (picture->view() != nullptr) picture->view()->setFocus();
    swapKeys(*this, kIdrFullScreenKeys);
    if (m_recognition) {
        const document::CTextPage& texts = m_recognition->textPages();
        ShowTextPageNumber(texts.GetCurrentTextPage(), texts.GetTextPageCount());
    }
    m_fullScreen.on = true;
}

void CMainFrame::ExitFullScreen() {
    if (!m_fullScreen.on) return;
    picture::WaitCursor wait;
    m_fullScreen.on = false;
    swapKeys(*this, kIdrMainKeys);
    if (picture::CChildFramePict* picture = pictureFrame(*this, false)) {
        picture->LeaveFullScreen();
        picture->SetFrameDecorations(TRUE);
        picture->MDIRestore();
    }
    if (QMainWindow* window = mainWindow()) window->menuBar()->show();
    if (m_bars) m_bars->restoreState();
    if (QMainWindow* window = mainWindow()) {
        if (m_fullScreen.wasMaximized) {
            window->showMaximized();
        } else {
            window->showNormal();
            if (m_fullScreen.normalGeometry.isValid()) window->setGeometry(m_fullScreen.normalGeometry);
        }
    }
    if (m_fullScreen.overlaySwitchedOn && textOverlayOn()) SwitchTextOnPicture(*this, false);
    m_fullScreen.overlaySwitchedOn = false;
    if (CMDIChildWnd* text = GetVisibleChildFrame(ChildKind::Text)) text->MDIActivate();
}

// Ctrl+M enters; in the display the same key leaves it (its own keys).
void CMainFrame::OnFullScreen() { EnterFullScreen(); }

void CMainFrame::OnUpdateFullScreen(CCmdUI* ui) {
    const picture::CChildFramePict* picture = pictureFrame(*this, true);
    const bool areaMode = picture != nullptr && picture->panel() != nullptr &&
                          picture->panel()->mode() == picture::kCmdAreaMode;
    ui->Enable(!m_fullScreen.on && areaMode && GetVisibleChildFrame(ChildKind::Text) != nullptr &&
               m_busyMode == kBusyIdle);
}

void CMainFrame::OnExitFullScreen() { ExitFullScreen(); }

void CMainFrame::OnUpdateExitFullScreen(CCmdUI* ui) { ui->Enable(m_fullScreen.on); }

}  // namespace varnel
