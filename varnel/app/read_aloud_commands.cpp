/*
 * Turns the page text of the shown text window into speech chunks, hands them to a SpeechReader
 * and answers for the state of the two speech commands. run works as a toggle: while a reading
 * goes on either command stops it, otherwise the page's texts are collected and started. The
 * reader gets no finished callback; state asks it through reading() each time, so the menu text
 * and the check mark follow the process.
 */
#include "app/read_aloud_commands.h"

#include <QApplication>
#include <deque>
#include <vector>

#include "app/frame_context.h"
#include "app/read_aloud.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "document/text_document.h"  // for COcrTxDoc::GetPageTextForSpeech
#include "msgbox.h"                  // for MB_ICONERROR

namespace varnel {
namespace {

constexpr char kNoText[] = "認識結果文字が取得できませんでした。";
constexpr char kCannotRead[] = "認識結果の読み上げができませんでした。";
constexpr char kReadText[] = "認識結果の読み上げ(&A)";
constexpr char kStopText[] = "読み上げ停止(&A)";

}  // namespace

ReadAloudCommands::ReadAloudCommands(FrameContext& context) : context_(context) {}

// Defined here, where SpeechReader is a complete type, because the unique_ptr member needs that to
// delete it.
ReadAloudCommands::~ReadAloudCommands() = default;

std::vector<CommandRange> ReadAloudCommands::commands() const {
    return {{kCmdReadTextAloud, kCmdReadTextAloud}, {kCmdStopSpeech, kCmdStopSpeech}};
}

bool ReadAloudCommands::reading() const { return speech_ && speech_->isReading(); }

CommandState ReadAloudCommands::state(unsigned id) const {
    if (id == kCmdStopSpeech) return CommandState::enabledIf(reading());
    CommandState state = CommandState::enabledIf(
        reading() || (context_.isIdle() && context_.visibleChildWindow(ChildKind::Text) != nullptr));
    state.text = reading() ? kStopText : kReadText;
    state.checked = reading();
    return state;
}

void ReadAloudCommands::run(unsigned id) {
    if (id == kCmdStopSpeech || reading()) {
        if (speech_) speech_->stop();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::deque<SpeechChunk> chunks;
    std::vector<document::COcrTxDoc::SpokenText> texts;
    recognition::RecognitionWorkspace* workspace = context_.recognition();
    if (context_.visibleChildWindow(ChildKind::Text) != nullptr && workspace != nullptr &&
        workspace->textDocument().GetPageTextForSpeech(texts))
        for (const auto& t : texts)
            chunks.push_back({t.text, t.languageId});
    // The normal cursor is back before a message can open below.
    QApplication::restoreOverrideCursor();
    if (chunks.empty()) return context_.tell(kNoText, MB_ICONERROR);
    if (!speech_) speech_ = std::make_unique<SpeechReader>();
    if (!speech_->read(std::move(chunks))) context_.tell(kCannotRead, MB_ICONERROR);
}

}  // namespace varnel
