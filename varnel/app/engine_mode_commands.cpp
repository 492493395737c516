// The main window's engine and layout mode commands: starting and ending
// the multilingual modes, their options, the virtual keyboard the
// multilingual library shows, and layout processing against template
// creation.
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/text_window.h"            // for ApplyMultilingualFont
#include "base/command_ids.h"
#include "base/messages.h"              // for LoadMessageString
#include "base/vocabulary.h"  // for engine modes
#include "document/text_records.h"      // for ConvertTextRecordsToWide
#include "msgbox.h"                     // for win::messageBoxUtf8
#include "recognition/txb_api.h"        // for CTxbAPI::m_nOutput
#include "res/program_resources.h"      // for kIdsAppTitle
#include "textchar.h"
#include "ui/text/text_frame.h"         // for CChildFrameText
#include "ui/text/text_view.h"          // for COcrTxView

namespace varnel {
namespace {

constexpr char kTextPendingLayoutQuestion[] =
    "レイアウト処理に変更すると、すべての画像に設定されているレイアウト未解析の認識範囲は解析が行われます。\n"
    "その結果、設定されている枠と異なった範囲、認識条件となる場合があります。";

}  // namespace

int CMainFrame::IsLayoutMode() const {
    // The multilingual library's output option ("出力先") sends its result
    // straight to the output: there is no layout to process then.
    if (engineMode() != kJapaneseEngineMode && m_recognition && m_recognition->bridge().m_nOutput != 0) return 0;
    return m_layoutMode;
}

void CMainFrame::OnEngineModeCommand(UINT id) {
    if (!m_recognition || m_busyMode != kBusyIdle) return;
    const int mode = engineMode();
    switch (id) {
    case kCmdMultilingualToggle:
    case kCmdAsianStart:
        if (mode == kJapaneseEngineMode) m_recognition->BeginMultilingualMode(id == kCmdAsianStart);
        break;
    case kCmdAsianSettings:
        // The options may change the result font: the text follows it.
        if (mode != kJapaneseEngineMode &&
            m_recognition->bridge().SetParams(GetSafeHwnd(), mode == kAsianEngineMode) != -1)
            ApplyMultilingualFont(*this);
        break;
    case kCmdAsianEnd: m_recognition->EndMultilingualMode(false); break;
    default: break;
    }
}

void CMainFrame::OnUpdateEngineModeCommand(CCmdUI* ui) {
    const bool japanese = engineMode() == kJapaneseEngineMode;
    const bool starts = ui->m_nID == kCmdMultilingualToggle || ui->m_nID == kCmdAsianStart;
    ui->Enable(m_recognition != nullptr && m_busyMode == kBusyIdle && starts == japanese);
    if (ui->m_nID == kCmdMultilingualToggle) ui->SetCheck(engineMode() == kMultilingualEngineMode);
}

LRESULT CMainFrame::OnVirtualKeyChar(WPARAM code, LPARAM) {
    // The key's code is a character of the shown page's code page.
    auto* window = static_cast<text::CChildFrameText*>(GetVisibleChildFrame(ChildKind::Text));
    text::COcrTxView* view = window != nullptr ? window->view() : nullptr;
    if (view == nullptr) return 0;
    TextChar key{};
    key.codeByte = static_cast<std::uint8_t>(code);
    std::u16string wide;
    document::ConvertTextRecordsToWide(std::span(&key, 1), 0, 0, wide, view->TextFont().charset, false, false);
    if (wide.size() == 1) view->ProcessChar(wide.front());
    view->setFocus();
    return 0;
}

LRESULT CMainFrame::OnVirtualKeyboardClosed(WPARAM, LPARAM) {
    if (m_recognition) m_recognition->VirtualKeyboardClosed();
    return 0;
}

void CMainFrame::OnLayoutProcessing() {
    if (m_layoutMode == recognition::kAreaSettingLayout || m_busyMode != kBusyIdle) return;
    if (win::messageBoxUtf8(GetSafeHwnd(), kTextPendingLayoutQuestion, LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    m_layoutMode = recognition::kAreaSettingLayout;
    if (m_recognition) m_recognition->LayoutPendingAreas(true);
}

void CMainFrame::OnTemplateCreation() { m_layoutMode = 0; }

void CMainFrame::OnUpdateLayoutMode(CCmdUI* ui) {
    ui->SetCheck(ui->m_nID == kCmdLayoutProcessing ? m_layoutMode == 1 : m_layoutMode == 0);
}

}  // namespace varnel
