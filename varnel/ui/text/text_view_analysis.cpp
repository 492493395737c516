// The text analysis over the view's records: the range asked for turned into
// text, the analyser's doubtful words marked back on their records.
#include <QString>
#include <algorithm>
#include <string>

#include "codepage.h"                    // for win::sjisToUtf8
#include "recognition/text_analysis.h"  // for TextAnalyser
#include "ui/text/text_view.h"

namespace varnel::text {
namespace {

// The analysis mark of a doubtful character (low nibble of the mark byte,
// drawn in the first analysis colour).
constexpr std::uint8_t kDoubtfulMark = 1;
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
            const QString c = recordCharacter(r);
            return c.size() == 1 && sentenceEnds.find(c[0].unicode()) != std::u16string::npos;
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

QString COcrTxView::recordCharacter(const TextChar& r) const {
    if (r.leadByte != 0) {
        const char bytes[] = {static_cast<char>(r.leadByte), static_cast<char>(r.codeByte)};
        return QString::fromStdString(win::sjisToUtf8(std::string(bytes, 2)));
    }
    if (r.codeByte < 0x80) return QString(QChar(r.codeByte));
    if (charset() == kShiftJisCharset)
        return QString::fromStdString(win::sjisToUtf8(std::string(1, static_cast<char>(r.codeByte))));
    return QString(QChar::fromLatin1(static_cast<char>(r.codeByte)));
}

int COcrTxView::MarkDoubtfulWords(const recognition::TextAnalyser& analyser, AnalysisRange range,
                                  const std::u16string& sentenceEnds) {
    int first = 0;
    int end = 0;
    if (!AnalysisRangeOf(range, sentenceEnds, first, end)) return -1;
    std::vector<TextChar>& records = m_doc.editableRecords();
    // The text of the range and, for each of its UTF-16 units, its record.
    // Line marks join the lines' text (a Japanese word runs on over a line
    // end; an English line end is a space); area ends part it.
    std::u16string text;
    std::vector<int> recordAt;
    for (int i = first; i < end; ++i) {
        TextChar& r = records[static_cast<std::size_t>(i)];
        QString piece;
        if (r.leadByte == 0 && r.codeByte == kTextLineBoundary) {
            if (charset() != kShiftJisCharset) piece = QStringLiteral(" ");
        } else if (r.leadByte == 0 && r.codeByte == kTextAreaEnd) {
            piece = QStringLiteral("\n");
        } else {
            piece = recordCharacter(r);
        }
        // Earlier marks of the range go; structure marks keep their direction.
        if (!isStructureMark(r)) r.markByte = 0;
        text += piece.toStdU16String();
        recordAt.insert(recordAt.end(), static_cast<std::size_t>(piece.size()), i);
    }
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

}  // namespace varnel::text
