#include "app/transfer_options.h"

#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "base/vocabulary.h"  // for kAsianEngineMode
#include "cmdtarget.h"              // for CCmdUI

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";
// "CloudKinds" of the cloud commands in menu order (3 is the smartphone,
// which has no command here).
constexpr int kCloudTargets[] = {0, 1, 2, 4};
static_assert(std::size(kCloudTargets) == kCmdCloudSkyDrive - kCmdCloudEvernote + 1);

}  // namespace

void TransferOptions::OnCommand(UINT id, SettingsProfile& settings) {
    switch (id) {
    case kCmdWordLayout: m_wordTransfer = WordTransfer::Layout; break;
    case kCmdWordText: m_wordTransfer = WordTransfer::Text; break;
    case kCmdWordColumns: m_wordTransfer = WordTransfer::Columns; break;
    case kCmdExcelLayoutOn: m_excelLayout = true; break;
    case kCmdExcelLayoutOff: m_excelLayout = false; break;
    case kCmdWebTransfer:
    case kCmdWebKeywordSearch:
        settings.setIntValue(kSettings, keys::kWebKinds, static_cast<int>(id - kCmdWebTransfer));
        break;
    default:
        if (id >= kCmdCloudEvernote && id <= kCmdCloudSkyDrive) {
            settings.setIntValue(kSettings, keys::kCloudKinds, kCloudTargets[id - kCmdCloudEvernote]);
        } else if (id >= kCmdPdfKindFirst && id <= kCmdPdfKindLast) {
            settings.setIntValue(kSettings, keys::kPdfKinds, static_cast<int>(id - kCmdPdfKindFirst));
        }
        break;
    }
}

bool TransferOptions::excelLayout(int engineMode) const { return m_excelLayout || engineMode == kAsianEngineMode; }

void TransferOptions::OnUpdate(CCmdUI* ui, const SettingsProfile& settings, int engineMode,
                               const std::function<bool(int)>& cloudServiceLoaded) const {
    const UINT id = ui->m_nID;
    const bool asian = engineMode == kAsianEngineMode;
    switch (id) {
    case kCmdWordLayout: ui->SetCheck(m_wordTransfer == WordTransfer::Layout); break;
    case kCmdWordText: ui->SetCheck(m_wordTransfer == WordTransfer::Text); break;
    case kCmdWordColumns: ui->SetCheck(m_wordTransfer == WordTransfer::Columns); break;
    case kCmdExcelLayoutOn: ui->SetCheck(excelLayout(engineMode)); break;
    case kCmdExcelLayoutOff:
        ui->SetCheck(!m_excelLayout && !asian);
        ui->Enable(!asian);
        break;
    case kCmdWebTransfer:
    case kCmdWebKeywordSearch:
        ui->SetCheck(settings.intValue(kSettings, keys::kWebKinds) == static_cast<int>(id - kCmdWebTransfer));
        break;
    default:
        if (id >= kCmdCloudEvernote && id <= kCmdCloudSkyDrive) {
            ui->SetCheck(settings.intValue(kSettings, keys::kCloudKinds) == kCloudTargets[id - kCmdCloudEvernote]);
            ui->Enable(cloudServiceLoaded(kCloudTargets[id - kCmdCloudEvernote]));
        } else {
            ui->SetCheck(settings.intValue(kSettings, keys::kPdfKinds) == static_cast<int>(id - kCmdPdfKindFirst));
        }
        break;
    }
}

void CMainFrame::OnTransferOption(UINT id) { m_transferOptions.OnCommand(id, m_settings); }

void CMainFrame::OnUpdateTransferOption(CCmdUI* ui) {
    // A cloud service is offered only when a plug-in serves it.
    const CVnlOcrApp* app = GetVnlApp();
    m_transferOptions.OnUpdate(ui, m_settings, engineMode(), [app](int service) {
        return app != nullptr && app->m_cloudPlugins.HasService(service);
    });
}

}  // namespace varnel
