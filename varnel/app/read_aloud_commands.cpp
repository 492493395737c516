// "認識結果の読み上げ": the text window's page read aloud; the same command
// stops a reading under way, as does the stop command.
#include "app/main_frame.h"
#include "app/read_aloud.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "base/messages.h"           // for LoadMessageString
#include "document/text_document.h"  // for COcrTxDoc::GetPageTextForSpeech
#include "msgbox.h"                  // for win::messageBoxUtf8
#include "res/program_resources.h"   // for kIdsAppTitle

#include <QApplication>

namespace varnel {
namespace {

constexpr char kNoText[] = "認識結果文字が取得できませんでした。";
constexpr char kCannotRead[] = "認識結果の読み上げができませんでした。";
constexpr char kReadText[] = "認識結果の読み上げ(&A)";
constexpr char kStopText[] = "読み上げ停止(&A)";

}  // namespace

void CMainFrame::OnReadTextAloud() {
    if (m_speech && m_speech->isReading()) {
        m_speech->stop();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::deque<SpeechChunk> chunks;
    std::vector<document::COcrTxDoc::SpokenText> texts;
    if (GetVisibleChildFrame(ChildKind::Text) != nullptr && m_recognition &&
        m_recognition->textDocument().GetPageTextForSpeech(texts))
        for (const auto& t : texts)
            chunks.push_back({t.text, t.languageId});
    QApplication::restoreOverrideCursor();
    const auto fail = [this](const char* text) {
        win::messageBoxUtf8(GetSafeHwnd(), text, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
    };
    if (chunks.empty()) return fail(kNoText);
    if (!m_speech) m_speech = std::make_unique<SpeechReader>();
    if (!m_speech->read(std::move(chunks))) fail(kCannotRead);
}

void CMainFrame::OnStopSpeech() {
    if (m_speech) m_speech->stop();
}

void CMainFrame::OnUpdateReadTextAloud(CCmdUI* ui) {
    const bool reading = m_speech && m_speech->isReading();
    ui->SetText(reading ? kStopText : kReadText);
    ui->SetCheck(reading ? 1 : 0);
    ui->Enable(reading || (m_busyMode == kBusyIdle && GetVisibleChildFrame(ChildKind::Text) != nullptr));
}

void CMainFrame::OnUpdateStopSpeech(CCmdUI* ui) { ui->Enable(m_speech && m_speech->isReading()); }

}  // namespace varnel
