// The main window's own rules for commands that other windows carry out
// (input, help, training, pasting a result): whether they are offered while
// the frame is busy, and their labels.
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "recognition/page_recognition.h"  // for kEngineJapanese

namespace varnel {

void CMainFrame::OnUpdateDisabledWhenBusy(CCmdUI* ui) { ui->Enable(m_busyMode == kBusyIdle); }

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }

void CMainFrame::OnUpdateCloudWatch(CCmdUI* ui) {
    ui->SetText(m_watch ? "クラウド監視終了(&C)" : "クラウド監視開始(&C)");
    ui->Enable(m_watch != nullptr || m_busyMode == kBusyIdle);
}

void CMainFrame::OnUpdateTraining(CCmdUI* ui) {
    ui->SetText(m_trainingMode ? "トレーニングの終了(&R)" : "トレーニングの開始(&R)");
    const CVnlOcrApp* app = GetVnlApp();
    ui->Enable(m_busyMode == kBusyIdle && (app == nullptr || !app->m_bAutomation));
}

namespace {

// The automatic-processing kind of each kind command, from kCmdAutoKindFirst:
// continuous processing, wizard, folder watching, cloud watching, wizard
// again, basic navigation.
constexpr int kAutoKinds[] = {0, 1, 2, 4, 1, 3};
constexpr UINT kWizardKindAgain = kCmdAutoKindFirst + 4;  // never shown checked

}  // namespace

void CMainFrame::OnAutoProcessingKind(UINT id) {
    m_settings.autoKind = kAutoKinds[id - kCmdAutoKindFirst];
    if (m_bars) m_bars->refreshAutoKindButton();
}

void CMainFrame::OnUpdateAutoProcessingKind(CCmdUI* ui) {
    const UINT id = ui->m_nID;
    ui->SetCheck(id != kWizardKindAgain && kAutoKinds[id - kCmdAutoKindFirst] == m_settings.autoKind);
    const bool needsJapanese = id == kCmdAutoKindWizard || id == kCmdAutoKindNavigation;
    ui->Enable(m_busyMode == kBusyIdle && !(needsJapanese && engineMode() != recognition::kEngineJapanese));
}

void CMainFrame::OnUpdateBasicNavigation(CCmdUI* ui) {
    ui->Enable(m_busyMode == kBusyIdle && engineMode() == recognition::kEngineJapanese);
}

void CMainFrame::OnPasteResult() { m_inputResult = true; }

void CMainFrame::OnUpdatePasteResult(CCmdUI* ui) { ui->Enable(GetChildFrame(ChildKind::Text) != nullptr); }

}  // namespace varnel
