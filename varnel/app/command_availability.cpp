// The main window's own rules for commands that other windows carry out
// (input, help, training, pasting a result): whether they are offered while
// the frame is busy, and their labels.
#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"

namespace varnel {

void CMainFrame::OnUpdateDisabledWhenBusy(CCmdUI* ui) { ui->Enable(m_busyMode == kBusyIdle); }

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }

void CMainFrame::OnUpdateCloudWatch(CCmdUI* ui) {
    ui->SetText(m_watch ? "クラウド監視終了(&C)" : "クラウド監視開始(&C)");
    ui->Enable(m_watch != nullptr || m_busyMode == kBusyIdle);
}

void CMainFrame::OnUpdateTraining(CCmdUI* ui) {
    ui->SetText(m_trainingMode ? "トレーニングの終了" : "トレーニングの開始");
    const CVnlOcrApp* app = GetVnlApp();
    ui->Enable(m_busyMode == kBusyIdle && (app == nullptr || !app->m_bAutomation));
}

void CMainFrame::OnPasteResult() { m_inputResult = true; }

void CMainFrame::OnUpdatePasteResult(CCmdUI* ui) { ui->Enable(GetChildFrame(ChildKind::Text) != nullptr); }

}  // namespace varnel
