// The text analysis over the view's records: the range asked for turned into
// text, the analyser's doubtful words marked back on their records.
#include <QString>
#include <algorithm>
#include <string>

#include "recognition/text_analysis.h"  // for TextAnalyser
#include "ui/text/text_view.h"

namespace varnel::text {
namespace {

// The analysis mark of a doubtful character (low nibble of the mark byte,
// drawn in the first analysis colour).
constexpr std::uint8_t kDoubtfulMark = 1;
// A character written by a spelling correction (second analysis colour).
constexpr std::uint8_t kCorrectedMark = 2;
constexpr int kShiftJisCharset = 128;

bool isStructureMark(const TextChar& r) {
    return r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd);
}

}  // namespace

bool COcrTxView::AnalysisRangeOf(AnalysisRange range, const std::u16string& sentenceEnds, int& first, int& end) const {
    const auto& records = m_engine->records();
    // The end record takes no part.
    const int last = m_engine->recordCount() - 1;
    const EditState& s = m_engine->state();
    const document::StoredCharacters characters = range == AnalysisRange::kSentence ? recordCharacters()
                                                                                      : document::StoredCharacters{};
    switch (range) {
    case AnalysisRange::kWhole: first = 0; end = last; break;
    case AnalysisRange::kSelection:
        if (!m_engine->hasSelection()) return false;
        first = std::min<int>(s.selStart, s.selEnd);
        end = std::min(std::max<int>(s.selStart, s.selEnd), last);
        break;
    case AnalysisRange::kFromCaret: first = s.caret; end = last; break;
    case AnalysisRange::kSentence: {
        if (s.caret >= last) return false;
        const auto endsSentence = [&](int i) {
            const TextChar& r = records[static_cast<std::size_t>(i)];
            if (r.leadByte == 0 && (r.codeByte == kTextLineFeed || r.codeByte == kTextAreaEnd || r.codeByte == kTextTab))
                return true;
            const std::u16string& c = characters.texts[static_cast<std::size_t>(i)];
            return c.size() == 1 && sentenceEnds.find(c[0]) != std::u16string::npos;
        };
        first = s.caret;
        while (first > 0 && !endsSentence(first - 1)) --first;
        end = s.caret;
        while (end < last && !endsSentence(end)) ++end;
        end = std::min(end + 1, last);
        break;
    }
    }
    return first < end;
}

document::StoredCharacters COcrTxView::recordCharacters() const {
    return document::ReadStoredCharacters(m_doc.header(), m_engine->records(), m_doc.charRects(), pageAreas());
}

void COcrTxView::analysisText(int first, int end, bool clearMarks, std::u16string& text, std::vector<int>& recordAt) {
    const document::StoredCharacters characters = recordCharacters();
    std::vector<TextChar>& records = m_doc.editableRecords();
    // Line marks join the lines' text (a Japanese word runs on over a line
    // end; an English line end is a space); area ends part it.
    for (int i = first; i < end; ++i) {
        TextChar& r = records[static_cast<std::size_t>(i)];
        QString piece;
        if (r.leadByte == 0 && r.codeByte == kTextLineBoundary) {
            if (charset() != kShiftJisCharset) piece = QStringLiteral(" ");
        } else if (r.leadByte == 0 && r.codeByte == kTextAreaEnd) {
            piece = QStringLiteral("\n");
        } else {
            const std::u16string& character = characters.texts[static_cast<std::size_t>(i)];
            // A tab or line feed stands as its own code.
            piece = character.empty() && r.leadByte == 0 ? QString(QChar(r.codeByte))
                                                         : QString::fromStdU16String(character);
        }
        // Structure marks keep their direction in the mark byte.
        if (clearMarks && !isStructureMark(r)) r.markByte = 0;
        text += piece.toStdU16String();
        recordAt.insert(recordAt.end(), static_cast<std::size_t>(piece.size()), i);
    }
}

int COcrTxView::MarkDoubtfulWords(const recognition::TextAnalyser& analyser, AnalysisRange range,
                                  const std::u16string& sentenceEnds) {
    int first = 0;
    int end = 0;
    if (!AnalysisRangeOf(range, sentenceEnds, first, end)) return -1;
    std::u16string text;
    std::vector<int> recordAt;
    analysisText(first, end, true, text, recordAt);
    std::vector<TextChar>& records = m_doc.editableRecords();
    const std::vector<recognition::DoubtfulWord> words = analyser.FindDoubtful(text);
    for (const recognition::DoubtfulWord& word : words)
        for (int u = word.begin; u < word.begin + word.length; ++u) {
            TextChar& r = records[static_cast<std::size_t>(recordAt[static_cast<std::size_t>(u)])];
            if (!isStructureMark(r)) r.markByte = kDoubtfulMark;
        }
    if (layoutShown()) rebuildLayout();
    viewport()->update();
    return static_cast<int>(words.size());
}

bool COcrTxView::BeginSpellingCheck(AnalysisRange range, int& first, int& end) {
    // The spelling check has no sentence range; the ends list is unused.
    if (!AnalysisRangeOf(range, {}, first, end)) return false;
    std::u16string text;
    std::vector<int> recordAt;
    analysisText(first, end, true, text, recordAt);
    if (layoutShown()) rebuildLayout();
    viewport()->update();
    return true;
}

bool COcrTxView::NextSpellingError(const recognition::TextAnalyser& analyser, int from, int end,
                                   SpellingError& error) {
    std::u16string text;
    std::vector<int> recordAt;
    analysisText(from, end, false, text, recordAt);
    const std::vector<recognition::DoubtfulWord> words = analyser.FindDoubtful(text);
    if (words.empty()) return false;
    const recognition::DoubtfulWord& word = words.front();
    std::vector<TextChar>& records = m_doc.editableRecords();
    for (int u = word.begin; u < word.begin + word.length; ++u) {
        TextChar& r = records[static_cast<std::size_t>(recordAt[static_cast<std::size_t>(u)])];
        if (!isStructureMark(r)) r.markByte = kDoubtfulMark;
    }
    error.first = recordAt[static_cast<std::size_t>(word.begin)];
    error.end = recordAt[static_cast<std::size_t>(word.begin + word.length - 1)] + 1;
    error.word = text.substr(static_cast<std::size_t>(word.begin), static_cast<std::size_t>(word.length));
    // The word is shown, here and in the picture.
    m_engine->setCaret(error.first);
    afterEdit();
    return true;
}

std::optional<int> COcrTxView::ReplaceSpellingError(const SpellingError& error, std::u16string_view text) {
    const std::vector<TextChar>& records = m_engine->records();
    const TextChar& model = records[static_cast<std::size_t>(error.first)];
    // Latin-1 letters have a byte of their own only outside Shift-JIS.
    const char16_t lastSingleByte = charset() == kShiftJisCharset ? 0x7F : 0xFF;
    std::vector<TextChar> replacement;
    for (const char16_t c : text) {
        if (c < 0x20 || c > lastSingleByte) return std::nullopt;
        TextChar r{};
        r.codeByte = static_cast<std::uint8_t>(c);
        r.rectIndex = model.rectIndex;
        r.markByte = kCorrectedMark;
        replacement.push_back(r);
    }
    for (int i = error.first; i < error.end; ++i)
        if (isStructureMark(records[static_cast<std::size_t>(i)]))
            replacement.push_back(records[static_cast<std::size_t>(i)]);
    std::vector<TextChar> page(records.begin(), records.end() - 1);
    page.erase(page.begin() + error.first, page.begin() + error.end);
    page.insert(page.begin() + error.first, replacement.begin(), replacement.end());
    if (m_engine->replaceWholeText(std::move(page), error.first) == 0) return std::nullopt;
    afterEdit();
    return static_cast<int>(replacement.size()) - (error.end - error.first);
}

int COcrTxView::CorrectSpelling(const recognition::TextAnalyser& analyser, AnalysisRange range) {
    int first = 0;
    int end = 0;
    if (!BeginSpellingCheck(range, first, end)) return -1;
    std::vector<TextChar> before = TextForUndo();
    int found = 0;
    SpellingError error;
    for (int from = first; from < end && NextSpellingError(analyser, from, end, error); ++found) {
        from = error.end;
        const std::vector<std::u16string> suggestions = analyser.Suggest(error.word);
        if (suggestions.empty()) continue;
        // A suggestion the page cannot take leaves the word marked.
        if (const std::optional<int> grown = ReplaceSpellingError(error, suggestions.front())) {
            from += *grown;
            end += *grown;
        }
    }
    EndSpellingCheck(std::move(before));
    return found;
}

std::vector<TextChar> COcrTxView::TextForUndo() const {
    const std::vector<TextChar>& records = m_engine->records();
    return {records.begin(), records.end() - 1};
}

void COcrTxView::EndSpellingCheck(std::vector<TextChar> before) {
    std::vector<TextChar> after = TextForUndo();
    const bool changed = !std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                     [](const TextChar& a, const TextChar& b) {
                                         return a.leadByte == b.leadByte && a.codeByte == b.codeByte;
                                     });
    if (changed) {
        // The text before the check goes in, and the text after it on top:
        // the one undo step then holds the page as it was.
        const int caret = m_engine->state().caret;
        m_engine->replaceWholeText(std::move(before), 0);
        m_engine->replaceWholeText(std::move(after), caret);
        setModified();
        afterEdit();
    }
    viewport()->update();
}

}  // namespace varnel::text
