// Full-screen display of the recognised text over the picture: the picture
// window fills the screen without menu, tool bars and panes; the status bar
// stays. Leaving puts everything back as it was.
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/text_overlay.h"  // for SwitchTextOnPicture
#include "app/vnl_ocr_app.h"
#include "cmdtarget.h"  // for CCmdUI
#include "picture_frame.h"
#include "picture_view.h"
#include "wait_cursor.h"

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

}  // namespace

void CMainFrame::EnterFullScreen() {
    picture::CChildFramePict* picture = pictureFrame(*this, true);
    QMainWindow* window = mainWindow();
    if (m_fullScreen.on || picture == nullptr || window == nullptr) return;
    picture::WaitCursor wait;
    MDITile(MDITILE_VERTICAL);
    if (CMDIChildWnd* text = GetVisibleChildFrame(ChildKind::Text)) text->MDIActivate();
    m_fullScreen.overlaySwitchedOn = !textOverlayOn() && SwitchTextOnPicture(*this, true);
    m_fullScreen.hiddenBars.clear();
    const auto hide = [this](QWidget* bar) {
        if (bar == nullptr || bar->isHidden()) return;
        bar->hide();
        m_fullScreen.hiddenBars.emplace_back(bar);
    };
    hide(window->menuBar());
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) hide(bar);
    for (QDockWidget* pane : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) hide(pane);
    m_fullScreen.wasMaximized = window->isMaximized();
    m_fullScreen.normalGeometry = window->normalGeometry();
    // Without a window manager to honour the full-screen state the window
    // takes the screen that holds its centre itself.
    if (QScreen* screen = QGuiApplication::screenAt(window->geometry().center())) {
        window->setGeometry(screen->geometry());
    }
    window->showFullScreen();
    picture->MDIMaximize();
    picture->EnterFullScreen();
    picture->MDIActivate();
    if (picture->view() != nullptr) picture->view()->setFocus();
    m_fullScreen.on = true;
}

void CMainFrame::ExitFullScreen() {
    if (!m_fullScreen.on) return;
    picture::WaitCursor wait;
    m_fullScreen.on = false;
    if (picture::CChildFramePict* picture = pictureFrame(*this, false)) {
        picture->LeaveFullScreen();
        picture->MDIRestore();
    }
    for (const QPointer<QWidget>& bar : m_fullScreen.hiddenBars) {
        if (bar) bar->show();
    }
    m_fullScreen.hiddenBars.clear();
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

// Ctrl+M enters the full-screen display and leaves it again.
void CMainFrame::OnFullScreen() {
    if (m_fullScreen.on) {
        ExitFullScreen();
    } else {
        EnterFullScreen();
    }
}

void CMainFrame::OnUpdateFullScreen(CCmdUI* ui) {
    const picture::CChildFramePict* picture = pictureFrame(*this, true);
    const bool areaMode = picture != nullptr && picture->panel() != nullptr &&
                          picture->panel()->mode() == picture::kCmdAreaMode;
    ui->Enable(m_fullScreen.on ||
               (areaMode && GetVisibleChildFrame(ChildKind::Text) != nullptr && m_busyMode == kBusyIdle));
    ui->SetCheck(m_fullScreen.on ? 1 : 0);
}

void CMainFrame::OnExitFullScreen() { ExitFullScreen(); }

void CMainFrame::OnUpdateExitFullScreen(CCmdUI* ui) { ui->Enable(m_fullScreen.on); }

}  // namespace varnel
