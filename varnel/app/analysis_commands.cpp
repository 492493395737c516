// The analysis commands of the text window: the page's text checked for
// likely misreadings, Japanese through the morphological analyser, English
// through the spelling checker, the doubtful words drawn in the analysis
// colour. The user's own words count as right.
#include <QApplication>
#include <QCursor>
#include <string>

#include "app/main_frame.h"
#include "app/text_overlay.h"            // for UpdatePictureTextOverlay
#include "app/vnl_ocr_app.h"             // for GetVnlApp
#include "base/command_ids.h"
#include "base/messages.h"               // for LoadMessageString
#include "base/settings_keys.h"
#include "codepage.h"                    // for win::sjisToUtf8
#include "msgbox.h"                      // for win::messageBoxUtf8
#include "recognition/text_analysis.h"  // for TextAnalyser
#include "recognition/user_words.h"      // for UserWordDictionary
#include "recognition/word_dictionaries.h"  // for CompileEnglishWords
#include "res/program_resources.h"       // for kIdsAppTitle
#include "ui/text/spelling_dialog.h"    // for CEanalys
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

constexpr char kNoDictionary[] = "辞書が見つかりません。";
// The text colour mode that shows the analysis marks ("TextDispColor").
constexpr int kAnalysisColorMode = 2;

// The sentence ends of the analysis settings, in the order of their flags:
// "｡" "。", "." "．", "?" "？", the spaces, "!" "！", the line feed; then
// the user's own characters.
std::u16string sentenceEnds(const SettingsProfile& s) {
    static constexpr const char16_t* kFlagEnds[] = {u"｡。", u".．", u"?？", u" 　", u"!！", u"\n"};
    std::u16string ends;
    for (std::size_t i = 0; i < s.wordSeparators.size(); ++i)
        if (s.wordSeparators[i] != 0) ends += kFlagEnds[i];
    ends += QString::fromStdString(win::sjisToUtf8(s.extraSeparators)).toStdU16String();
    return ends;
}

// How the English check goes, from the analysis settings' three choices.
enum class EnglishCheck { kInteractive, kMark, kCorrect };

EnglishCheck englishCheckOf(const SettingsProfile& s) {
    switch (s.analysisMethod) {
    case 0: return EnglishCheck::kInteractive;
    case 2: return EnglishCheck::kCorrect;
    default: return EnglishCheck::kMark;
    }
}

text::AnalysisRange rangeOf(UINT id) {
    switch (id) {
    case kCmdAnalyzeSentence: return text::AnalysisRange::kSentence;
    case kCmdAnalyzeSelection: return text::AnalysisRange::kSelection;
    case kCmdAnalyzeFromCaret: return text::AnalysisRange::kFromCaret;
    default: return text::AnalysisRange::kWhole;
    }
}

// The English check word by word in its dialog; one undo brings back the
// range as it was before the check.
void checkSpellingByWord(text::COcrTxView& view, const recognition::TextAnalyser& analyser, text::AnalysisRange range,
                         const text::CEanalys::RegisterWord& registerWord, QWidget* parent) {
    int first = 0;
    int end = 0;
    if (!view.BeginSpellingCheck(range, first, end)) return;
    std::vector<TextChar> before = view.TextForUndo();
    text::COcrTxView::SpellingError error;
    // A range without a misspelt word shows no dialog.
    if (view.NextSpellingError(analyser, first, end, error)) {
        text::CEanalys dialog(view, analyser, error, end, registerWord, parent);
        dialog.exec();
    }
    view.EndSpellingCheck(std::move(before));
}

}  // namespace

void CMainFrame::OnTextAnalysis(UINT id) {
    RunTextAnalysis(id, dynamic_cast<text::CChildFrameText*>(GetVisibleChildFrame(ChildKind::Text)));
}

bool CMainFrame::AnalyseWholeText() {
    // A client's hidden main window still shows its text window inside.
    auto* text = dynamic_cast<text::CChildFrameText*>(GetChildFrame(ChildKind::Text));
    if (text == nullptr || text->widget() == nullptr || text->widget()->isHidden()) return false;
    return RunTextAnalysis(kCmdWholeTextAnalysis, text);
}

bool CMainFrame::RunTextAnalysis(UINT id, text::CChildFrameText* text) {
    if (text == nullptr || text->view() == nullptr) return false;
    const bool japanese = m_settings.analysisDictCommand != kCmdDictEnglish;
    // The sentence at the caret is a Japanese analysis only.
    if (id == kCmdAnalyzeSentence && !japanese) return false;
    const int before = m_busyMode;
    SetBusyMode(kBusyTextAnalysis);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_settings.setIntValue("Settings", keys::kTextDispColor, kAnalysisColorMode);
    const recognition::UserWordDictionary words = UserWords();
    const std::unique_ptr<recognition::TextAnalyser> analyser = recognition::TextAnalyser::Open(
        japanese ? recognition::AnalysisLanguage::kJapanese : recognition::AnalysisLanguage::kEnglish, words);
    text::COcrTxView& view = *text->view();
    EnglishCheck check = japanese ? EnglishCheck::kMark : englishCheckOf(m_settings);
    // An automation client's program shows no one the word-by-word dialog:
    // the doubtful words are marked instead of waiting on it.
    if (check == EnglishCheck::kInteractive && GetVnlApp() != nullptr && GetVnlApp()->m_bAutomation)
        check = EnglishCheck::kMark;
    if (analyser && check == EnglishCheck::kMark) view.MarkDoubtfulWords(*analyser, rangeOf(id), sentenceEnds(m_settings));
    if (analyser && check == EnglishCheck::kCorrect) view.CorrectSpelling(*analyser, rangeOf(id));
    QApplication::restoreOverrideCursor();
    if (analyser && check == EnglishCheck::kInteractive) {
        const auto registerWord = [this](const std::string& word) {
            recognition::UserWordDictionary words = UserWords();
            const recognition::WordResult result = words.addEnglish(word);
            // The word counts from the next analysis on, through the compiled list.
            if (result == recognition::WordResult::kDone &&
                recognition::CompileEnglishWords(words) != recognition::CompileResult::kBuilt)
                return recognition::WordResult::kNoDictionary;
            return result;
        };
        checkSpellingByWord(view, *analyser, rangeOf(id), registerWord, widget());
    }
    SetBusyMode(before);
    if (!analyser) {
        win::messageBoxUtf8(GetSafeHwnd(), kNoDictionary, LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The marks show over the picture too when the text is shown there.
    UpdatePictureTextOverlay(*this);
    return true;
}

void CMainFrame::OnUpdateTextAnalysis(CCmdUI* ui) {
    auto* text = dynamic_cast<text::CChildFrameText*>(GetVisibleChildFrame(ChildKind::Text));
    bool enabled = m_busyMode == kBusyIdle && text != nullptr && text->view() != nullptr;
    if (enabled && ui->m_nID == kCmdAnalyzeSelection) enabled = text->view()->HasSelection();
    if (enabled && ui->m_nID == kCmdAnalyzeSentence) enabled = m_settings.analysisDictCommand != kCmdDictEnglish;
    ui->Enable(enabled);
}

}  // namespace varnel
