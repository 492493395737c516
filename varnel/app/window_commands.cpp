// The main window's window and tool bar commands: showing the tool bars and
// panes (the text window's candidate bar among them), their icon sizes and lock,
// the text window's whole page copied, the main bar's labels, and arranging,
// restoring and closing the child windows.
#include <QDockWidget>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/frame_services.h"  // for TextZoomCommandToDivisor, StepTextZoomDivisor
#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for engine modes
#include "menu.h"                   // for CMenu
#include "res/program_resources.h"
#include "ui/picture/picture_frame.h"  // for CChildFramePict::panel
#include "ui/chevron_bar.h"  // for CChevBar, the picture window's bars
#include "ui/picture/picture_view.h"   // for COcrDwView::ChangeZoom
#include "ui/text/text_frame.h"     // for CChildFrameText::CloseFrame
#include "ui/text/text_view.h"      // for COcrTxView::SetZoom

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";
// What the zoom-in and zoom-out commands pass as their step; only its sign
// counts.
constexpr int kTextZoomStep = 10;

// The toolbar that a show/hide or icon-size command is about.
UINT barOfCommand(UINT id) {
    switch (id) {
    case kCmdShowMainToolBar: case kCmdMainIconsSmall: case kCmdMainIconsLarge: return kIdMainToolBar;
    case kCmdShowAttrToolBar: case kCmdAttrIconsSmall: case kCmdAttrIconsLarge: return kIdAttrToolBar;
    case kCmdShowTransferToolBar: case kCmdTransferIconsSmall: case kCmdTransferIconsLarge: return kIdAppToolBar;
    case kCmdShowSettingsToolBar: case kCmdSettingsIconsSmall: case kCmdSettingsIconsLarge: return kIdNumComboToolBar;
    case kCmdShowHelpToolBar: case kCmdHelpIconsSmall: case kCmdHelpIconsLarge: return kIdFaqToolBar;
    default: return 0;
    }
}

// The bars of a shown child window that a show/hide command is about: the
// picture window's or the text window's; null while that window is hidden.
QWidget* childToolBar(const CMainFrame& frame, UINT id) {
    if (id == kCmdShowPictureToolBars) {
        auto* window = dynamic_cast<picture::CChildFramePict*>(frame.GetVisibleChildFrame(ChildKind::Picture));
        // Full-screen display has a bar of its own in place of this one.
        if (window == nullptr || window->panel() == nullptr || window->panel()->isFullScreen()) return nullptr;
        return window->panel()->toolBars();
    }
    auto* window = dynamic_cast<text::CChildFrameText*>(frame.GetVisibleChildFrame(ChildKind::Text));
    return window != nullptr && window->panel() != nullptr ? window->panel()->textBar() : nullptr;
}

// The shown text window whose candidate bar the candidate command shows or
// hides; the candidates are the Japanese engines' (none in the multilingual
// modes).
text::TextFramePanel* candidatePanel(const CMainFrame& frame, int engineMode) {
    auto* window = dynamic_cast<text::CChildFrameText*>(frame.GetVisibleChildFrame(ChildKind::Text));
    return window != nullptr && engineMode == kJapaneseEngineMode ? window->panel() : nullptr;
}

// The text view whose zoom the zoom commands change: shown, in its layout
// display (the plain display has no zoom).
text::COcrTxView* zoomableTextView(const CMainFrame& frame) {
    auto* window = dynamic_cast<text::CChildFrameText*>(frame.GetVisibleChildFrame(ChildKind::Text));
    text::COcrTxView* view = window != nullptr ? window->view() : nullptr;
    return view != nullptr && view->displayMode() == text::kLayoutDisplay ? view : nullptr;
}

bool isLargeIconCommand(UINT id) {
    return id == kCmdTransferIconsLarge || id == kCmdAttrIconsLarge || id == kCmdMainIconsLarge ||
           id == kCmdSettingsIconsLarge || id == kCmdHelpIconsLarge;
}

}  // namespace

void CMainFrame::OnRestoreWindow() { ShowWindow(SW_RESTORE); }

void CMainFrame::OnUpdateRestoreWindow(CCmdUI* ui) {
    const QWidget* window = widget();
    ui->Enable(m_busyMode != kBusyLongOperation && window != nullptr && window->isMinimized());
}

void CMainFrame::OnToggleToolBar(UINT id) {
    QToolBar* bar = m_bars ? m_bars->toolBar(barOfCommand(id)) : nullptr;
    if (bar != nullptr) bar->setVisible(!bar->isVisible());
}

void CMainFrame::OnUpdateToggleToolBar(CCmdUI* ui) {
    QToolBar* bar = m_bars ? m_bars->toolBar(barOfCommand(ui->m_nID)) : nullptr;
    if (ui->m_nID == kCmdShowTransferToolBar) {
        // The transfer bar only shows with buttons, outside automation.
        const bool usable = bar != nullptr && !bar->actions().isEmpty() && IsWindowVisible() &&
                            (GetVnlApp() == nullptr || !GetVnlApp()->m_bAutomation);
        ui->Enable(usable);
        ui->SetCheck(usable && bar->isVisible());
        return;
    }
    ui->SetCheck(bar != nullptr && bar->isVisible());
}

void CMainFrame::OnToggleChildToolBar(UINT id) {
    if (QWidget* bar = childToolBar(*this, id)) bar->setVisible(bar->isHidden());
}

void CMainFrame::OnUpdateToggleChildToolBar(CCmdUI* ui) {
    const QWidget* bar = childToolBar(*this, ui->m_nID);
    ui->Enable(bar != nullptr);
    ui->SetCheck(bar != nullptr && !bar->isHidden());
}

void CMainFrame::OnToggleCandidateBar() {
    text::TextFramePanel* panel = candidatePanel(*this, engineMode());
    if (panel == nullptr) return;
    QToolBar* bar = panel->candidateBar();
    bar->setVisible(bar->isHidden());
    // A bar shown again offers the candidates of the caret's character now.
    if (!bar->isHidden()) panel->UpdateCandidateBar();
}

void CMainFrame::OnUpdateToggleCandidateBar(CCmdUI* ui) {
    const text::TextFramePanel* panel = candidatePanel(*this, engineMode());
    ui->Enable(panel != nullptr);
    ui->SetCheck(panel != nullptr && !panel->candidateBar()->isHidden());
}

void CMainFrame::OnCopyWholePage() {
    CMDIChildWnd* active = MDIGetActive();
    if (active == nullptr || active != GetChildFrame(ChildKind::Text)) return;
    text::COcrTxView* view = static_cast<text::CChildFrameText*>(active)->view();
    if (view == nullptr) return;
    view->SelectAll();
    view->CopyToClipboard();
}

void CMainFrame::OnTextZoom(UINT id) {
    text::COcrTxView* view = zoomableTextView(*this);
    if (view == nullptr) return;
    m_settings.textDisplayScale = id;
    view->SetZoom(TextZoomCommandToDivisor(id));
    if (GetVisibleChildFrame(ChildKind::Picture) != nullptr) PictureFollowsTextZoom(view->zoomDivisor());
}

void CMainFrame::OnUpdateTextZoom(CCmdUI* ui) {
    const text::COcrTxView* view = zoomableTextView(*this);
    ui->Enable(view != nullptr && m_busyMode == kBusyIdle);
    ui->SetCheck(view != nullptr && TextZoomDivisorToCommandId(view->zoomDivisor()) == ui->m_nID);
}

int CMainFrame::StepTextReduction(int step) {
    text::COcrTxView* view = zoomableTextView(*this);
    if (view == nullptr) return TextZoomCommandToDivisor(m_settings.textDisplayScale);
    const int next = StepTextZoomDivisor(view->zoomDivisor(), step);
    m_settings.textDisplayScale = TextZoomDivisorToCommandId(next);
    view->SetZoom(next);
    PictureFollowsTextZoom(next);
    return next;
}

void CMainFrame::PictureFollowsTextZoom(int divisor) {
    if (m_settings.intValue(kSettings, keys::kSyncScale) == 0) return;
    auto* window = dynamic_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture));
    if (window == nullptr || window->panel() == nullptr) return;
    if (CVnlOcrApp* app = GetVnlApp()) app->m_nPictureZoomCmd = picture::COcrDwView::GetZoomCommandId(divisor);
    window->panel()->view().ChangeZoom(divisor);
}

void CMainFrame::OnTextZoomStep(UINT id) { StepTextReduction(id == kCmdTextZoomIn ? kTextZoomStep : -kTextZoomStep); }

void CMainFrame::OnUpdateTextZoomStep(CCmdUI* ui) {
    ui->Enable(zoomableTextView(*this) != nullptr && m_busyMode == kBusyIdle);
}

void CMainFrame::OnToolBarIconSize(UINT id) {
    if (!m_bars) return;
    m_bars->setIconSize(barOfCommand(id), isLargeIconCommand(id) ? kLargeIcons : kSmallIcons);
    if (barOfCommand(id) == kIdAttrToolBar) m_bars->refreshAttributeImages();
}

void CMainFrame::OnUpdateToolBarIconSize(CCmdUI* ui) {
    const int size = m_bars ? m_bars->iconSize(barOfCommand(ui->m_nID)) : kSmallIcons;
    ui->SetCheck(isLargeIconCommand(ui->m_nID) ? size == kLargeIcons : size != kLargeIcons);
}

void CMainFrame::OnLockToolBars() {
    if (m_bars) m_bars->setLocked(!m_bars->isLocked());
}

void CMainFrame::OnUpdateLockToolBars(CCmdUI* ui) { ui->SetCheck(m_bars && m_bars->isLocked()); }

void CMainFrame::OnMainBarText() {
    const int shown = m_settings.intValue(kSettings, keys::kMainBarText) != 0 ? 0 : 1;
    m_settings.setIntValue(kSettings, keys::kMainBarText, shown);
    if (m_bars) m_bars->setMainBarText(shown != 0);
}

void CMainFrame::OnUpdateMainBarText(CCmdUI* ui) {
    ui->SetCheck(m_settings.intValue(kSettings, keys::kMainBarText) != 0);
}

void CMainFrame::OnContextMenu(CWnd*, CPoint point) {
    // The toolbar choices, as the main menu's "表示" popup holds them; in
    // the full-screen display, where no bar shows, the way back instead.
    constexpr int kViewPopup = 2;
    const QString toolBarsTitle = QStringLiteral("ツールバー(&L)");
    CMenu menu;
    if (m_trainingMode) return;
    CMenu* popup = nullptr;
    if (m_fullScreen.on) {
        if (menu.LoadMenu(kIdrToolBarMenu)) popup = menu.GetSubMenu(kFullScreenPopupPosition);
    } else if (menu.LoadMenu(kIdrMainMenu)) {
        // Found by its title: the view menu's items before it vary.
        const CMenu* view = menu.GetSubMenu(kViewPopup);
        const int count = view != nullptr ? static_cast<int>(view->GetMenuItemCount()) : 0;
        for (int i = 0; i < count && popup == nullptr; ++i) {
            CMenu* sub = view->GetSubMenu(i);
            if (sub != nullptr && sub->menu()->title() == toolBarsTitle) popup = sub;
        }
    }
    if (popup != nullptr) popup->TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}

void CMainFrame::OnTogglePane(UINT id) {
    QDockWidget* pane = GetPane(id == kCmdShowImageList ? kIdImageListPane : kIdTaskNaviPane);
    if (pane == nullptr) return;
    pane->setVisible(!pane->isVisible());
    // The picture and text windows take the room the pane leaves.
    if (CVnlOcrApp* app = GetVnlApp()) app->m_bRetileOnIdle = 1;
}

void CMainFrame::OnUpdateTogglePane(CCmdUI* ui) {
    const QDockWidget* pane = GetPane(ui->m_nID == kCmdShowImageList ? kIdImageListPane : kIdTaskNaviPane);
    ui->Enable(pane != nullptr);
    ui->SetCheck(pane != nullptr && pane->isVisible());
}

void CMainFrame::OnCascade() { MDICascade(); }

void CMainFrame::OnTile() { MDITile(MDITILE_VERTICAL); }

void CMainFrame::OnCloseAllWindows() {
    if (auto* text = static_cast<text::CChildFrameText*>(GetChildFrame(ChildKind::Text))) text->CloseFrame();
}

void CMainFrame::OnUpdateCloseAllWindows(CCmdUI* ui) {
    const CMDIChildWnd* text = GetChildFrame(ChildKind::Text);
    ui->Enable(text != nullptr && MDIGetActive() == text);
}

void CMainFrame::OnUpdateNeedsChild(CCmdUI* ui) { ui->Enable(!childFrames().empty()); }

}  // namespace varnel
