// The main window's own rules for commands that other windows carry out
// (input, help, training): whether they are offered while
// the frame is busy, and their labels.
#include <QMetaObject>
#include <QWidget>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for engine modes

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
    ui->Enable(m_busyMode == kBusyIdle && !(needsJapanese && engineMode() != kJapaneseEngineMode));
}

namespace {

// The automatic-processing kinds that the input button shows instead of
// the input kind.
constexpr int kAutoKindFolderWatch = 2;
constexpr int kAutoKindCloudWatch = 4;

bool cloudServiceSetUp() {
    const CVnlOcrApp* app = GetVnlApp();
    return app != nullptr && app->m_cloudPlugins.GetFirstCloudService() >= 0;
}

}  // namespace

int CMainFrame::inputKind() const { return m_settings.intValue("Settings", keys::kScannerIntakeOn); }

void CMainFrame::OnInputSource(UINT id) {
    if (IsWatching()) return;
    m_settings.autoKind = 0;
    switch (id) {
    case kCmdInputScanner: m_settings.setIntValue("Settings", keys::kScannerIntakeOn, kInputScanner); break;
    case kCmdInputFile: m_settings.setIntValue("Settings", keys::kScannerIntakeOn, kInputFile); break;
    case kCmdInputScreen: m_settings.setIntValue("Settings", keys::kScannerIntakeOn, kInputScreen); break;
    case kCmdInputFolderWatch: m_settings.autoKind = kAutoKindFolderWatch; break;
    case kCmdInputCamera: m_settings.setIntValue("Settings", keys::kScannerIntakeOn, kInputCamera); break;
    case kCmdInputCloudWatch: m_settings.autoKind = kAutoKindCloudWatch; break;
    default: break;
    }
    RebuildAppToolBar();
}

void CMainFrame::RebuildAppToolBar() {
    if (!m_bars) return;
    m_bars->refreshInputButton();
    m_bars->refreshAutoKindButton();
    m_bars->refreshProcessButtons();
    m_bars->setMainBarText(m_settings.intValue("Settings", keys::kMainBarText) != 0);
}

void CMainFrame::OnUpdateInputSource(CCmdUI* ui) {
    const int autoKind = m_settings.autoKind;
    const bool watchKind = autoKind == kAutoKindFolderWatch || autoKind == kAutoKindCloudWatch;
    const int kind = inputKind();
    switch (ui->m_nID) {
    case kCmdInputScanner: ui->SetCheck(!watchKind && kind == kInputScanner); break;
    case kCmdInputFile: ui->SetCheck(!watchKind && kind == kInputFile); break;
    case kCmdInputScreen: ui->SetCheck(!watchKind && kind == kInputScreen); break;
    case kCmdInputFolderWatch: ui->SetCheck(autoKind == kAutoKindFolderWatch); break;
    case kCmdInputCamera: ui->SetCheck(!watchKind && kind == kInputCamera); break;
    case kCmdInputCloudWatch: {
        const bool cloud = cloudServiceSetUp();
        // Cloud watching with no cloud client left to watch falls back to
        // the input kind; the buttons change once the menu asking is shown.
        if (!cloud && autoKind == kAutoKindCloudWatch) {
            m_settings.autoKind = 0;
            QMetaObject::invokeMethod(widget(), [this] { RebuildAppToolBar(); }, Qt::QueuedConnection);
        }
        ui->SetCheck(cloud && autoKind == kAutoKindCloudWatch);
        ui->Enable(cloud && m_busyMode == kBusyIdle);
        return;
    }
    default: break;
    }
    ui->Enable(m_busyMode == kBusyIdle);
}

void CMainFrame::OnUpdateBasicNavigation(CCmdUI* ui) {
    ui->Enable(m_busyMode == kBusyIdle && engineMode() == kJapaneseEngineMode);
}

}  // namespace varnel
