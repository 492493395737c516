// Proofreading through candidates: the candidate menu of the character at
// the caret (or of the selected characters), the replacement of characters
// by a chosen candidate or by the pieces of a divided character, and the
// learning of a character's shape.
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>
#include <algorithm>

#include "base/command_ids.h"          // for kCmdCandidateChoiceFirst, kCmdDivideCharacter, kCmdLearnCharacter
#include "base/vocabulary.h"  // for engine modes
#include "codepage.h"                  // for win::sjisToUtf8
#include "document/text_records.h"     // for FindNextBlockMark, isSjisLeadByte
#include "ui/color_ref.h"             // for QColorOfColorRef
#include "ui/text/record_colour.h"     // for ClassColour
#include "ui/text/text_view.h"

namespace varnel::text {

namespace {

// The menu lists at most this many candidates; the bar shows up to ten.
constexpr int kMenuCandidates = 9;
constexpr int kBarCandidates = 10;
// The character image in the menu is at most this many pixels high (a
// few lines of menu text); smaller characters keep their own size.
constexpr int kCharacterImageMaxHeight = 96;
constexpr int kImageMargin = 4;
// Side of a candidate's coloured glyph beside its entry, in pixels.
constexpr int kCandidateIconSize = 16;
// Direction byte of an area mark whose block is written vertically.
constexpr std::uint8_t kVerticalBlock = 0x80;

bool isLead(char c) { return document::isSjisLeadByte(static_cast<std::uint8_t>(c)); }

// The characters of a Shift-JIS text, each one or two bytes.
std::vector<std::string> splitCharacters(const std::string& sjis) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < sjis.size();) {
        const std::size_t n = isLead(sjis[i]) && i + 1 < sjis.size() ? 2 : 1;
        out.push_back(sjis.substr(i, n));
        i += n;
    }
    return out;
}

void setCode(TextChar& record, const std::string& character) {
    record.leadByte = character.size() == 2 ? static_cast<std::uint8_t>(character[0]) : 0;
    record.codeByte = static_cast<std::uint8_t>(character.back());
}

TextRect unite(const TextRect& a, const TextRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The candidate's colour: its first character's class colour.
QColor candidateColour(const std::string& sjis, const TextColors& colors) {
    TextChar first{};
    const std::string character = splitCharacters(sjis).front();
    setCode(first, character);
    const int cls = document::GetCharClass(static_cast<std::uint16_t>(first.leadByte << 8 | first.codeByte),
                                           static_cast<int>(character.size()));
    return cls >= 0 && cls < kTabColorIndex ? ClassColour(colors, cls) : QColorOfColorRef(colors.text);
}

QIcon candidateIcon(const QString& text, const QColor& colour, QFont font) {
    QPixmap icon(kCandidateIconSize, kCandidateIconSize);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    font.setPixelSize(kCandidateIconSize - 2);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(icon.rect(), Qt::AlignCenter, text);
    return QIcon(icon);
}

}  // namespace

QPixmap MakeCharacterBitmap(const QImage& page, const TextRect& area) {
    const QRect box = QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom)).intersected(page.rect());
    if (page.isNull() || box.isEmpty()) return {};
    const QImage cut = page.copy(box);
    // A large character (or several) is reduced to fit the menu; a small one
    // keeps its pixels.
    if (cut.height() <= kCharacterImageMaxHeight) return QPixmap::fromImage(cut);
    return QPixmap::fromImage(cut.scaledToHeight(kCharacterImageMaxHeight, Qt::SmoothTransformation));
}

const char* CandidateClassLabel(const std::string& sjis) {
    if (sjis.empty()) return "";
    const auto first = static_cast<std::uint8_t>(sjis[0]);
    if (sjis.size() >= 2 && isLead(sjis[0])) {
        const int code = first << 8 | static_cast<std::uint8_t>(sjis[1]);
        if (code >= 0x824F && code <= 0x8258) return "全数";
        if ((code >= 0x8260 && code <= 0x8279) || (code >= 0x8281 && code <= 0x829A)) return "全英";
        if (code >= 0x8141 && code <= 0x81FC) return "全記";
        if (code >= 0x8340 && code <= 0x8396) return "全ｶﾅ";
        return "全";
    }
    if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) return "半英";
    if (first >= '0' && first <= '9') return "半数";
    if (first > 176) return "半";
    return "半記";
}

bool COcrTxView::CandidateRange(int& start, int& length) const {
    if (!m_engine->layoutValid()) return false;
    const auto& records = m_engine->records();
    const EditState& s = m_engine->state();
    const auto plainCharacter = [](const TextChar& r) {
        return !isMark(r) && !isControlCode(r, kTextTab) && !isControlCode(r, kTextLineFeed) &&
               !isControlCode(r, kTextEnd);
    };
    int a = std::min(s.selStart, s.selEnd);
    int b = std::min<int>(std::max(s.selStart, s.selEnd), m_engine->recordCount());
    if (a == b) {
        a = s.caret;
        b = a + 1;
    } else if (isControlCode(records[static_cast<std::size_t>(b - 1)], kTextLineBoundary)) {
        // A selection may end on its line's mark, which is left out.
        --b;
    }
    if (a >= b || b > m_engine->recordCount()) return false;
    for (int i = a; i < b; ++i)
        if (!plainCharacter(records[static_cast<std::size_t>(i)])) return false;
    start = a;
    length = b - a;
    return true;
}

bool COcrTxView::RangeArea(int start, int length, TextRect& area) const {
    const auto rects = m_doc.charRects();
    const auto& records = m_engine->records();
    for (int i = start; i < start + length; ++i) {
        int index = records[static_cast<std::size_t>(i)].rectIndex;
        // The Asian engine marks its characters with negative indexes.
        if (index < 0 && m_host.engineMode() == kAsianEngineMode) index = -index;
        if (index <= 0 || index >= static_cast<int>(rects.size())) return false;
        const TextRect& r = rects[static_cast<std::size_t>(index)];
        area = i == start ? r : unite(area, r);
    }
    return length > 0;
}

const std::vector<std::string>& COcrTxView::RecognizeCandidates() {
    m_candidates.clear();
    int start = 0;
    int length = 0;
    TextRect area{};
    if (!CandidateRange(start, length) || !RangeArea(start, length, area)) return m_candidates;
    m_nCandidateIndex = start;
    m_candidates = m_host.characterCandidates(GetSourcePageNumber(), area);
    if (m_candidates.size() > kBarCandidates) m_candidates.resize(kBarCandidates);
    return m_candidates;
}

int COcrTxView::ShowCandidateMenu() {
    int start = 0;
    int length = 0;
    if (!CandidateRange(start, length)) return 0;
    // The menu opens at the first character it is for, where the display shown draws it.
    return ShowCandidateMenuAt(viewport()->mapToGlobal(CharacterPoint(start)));
}

int COcrTxView::ShowCandidateMenuAt(const QPoint& screen) {
    if (m_host.busyMode() != 0 || m_bPopupOpen) return 0;
    int start = 0;
    int length = 0;
    if (!CandidateRange(start, length)) return 0;
    if (RecognizeCandidates().empty()) return 0;

    QMenu menu(this);
    if (const TextViewHost::MenuFont font = m_host.candidateMenuFont(); !font.face.empty()) {
        QFont chosen(QString::fromStdString(font.face));
        if (font.points > 0) chosen.setPointSize(font.points);
        menu.setFont(chosen);
    }
    menu.addAction(QString::fromStdU16String(wideText(start, start + length)))->setEnabled(false);
    // Then the characters' image as the page shows it, to compare the
    // candidates with.
    TextRect area{};
    if (RangeArea(start, length, area)) {
        const QPixmap image = MakeCharacterBitmap(m_host.pageImage(GetSourcePageNumber()), area);
        if (!image.isNull()) {
            auto* label = new QLabel(&menu);
            label->setObjectName(QStringLiteral("CharacterImage"));
            label->setPixmap(image);
            label->setMargin(kImageMargin);
            auto* entry = new QWidgetAction(&menu);
            entry->setDefaultWidget(label);
            entry->setEnabled(false);
            menu.addAction(entry);
        }
    }
    menu.addSeparator();
    const TextColors colors = m_host.colors();
    const int shown = std::min<int>(static_cast<int>(m_candidates.size()), kMenuCandidates);
    for (int i = 0; i < shown; ++i) {
        const std::string& text = m_candidates[static_cast<std::size_t>(i)];
        const QString shownText = QString::fromStdString(win::sjisToUtf8(text));
        QAction* entry = menu.addAction(
            QStringLiteral("&%1 %2\t%3").arg(i + 1).arg(shownText).arg(QString::fromUtf8(CandidateClassLabel(text))));
        entry->setData(kCmdCandidateChoiceFirst + i);
        // The candidate drawn in the colour of its class, as the text shows it.
        entry->setIcon(candidateIcon(shownText, candidateColour(text, colors), menu.font()));
    }
    if (m_host.engineMode() == kJapaneseEngineMode) {
        menu.addSeparator();
        menu.addAction(QString::fromUtf8("学習(&L)..."))->setData(static_cast<int>(kCmdLearnCharacter));
        menu.addAction(QString::fromUtf8("分割(&D)..."))->setData(static_cast<int>(kCmdDivideCharacter));
    }
    m_bPopupOpen = true;
    QAction* chosen = menu.exec(screen);
    m_bPopupOpen = false;
    if (chosen != nullptr) OnCandidateCommand(chosen->data().toInt());
    return 1;
}

bool COcrTxView::OnCandidateCommand(int id) {
    if (id >= kCmdCandidateChoiceFirst && id <= kCmdCandidateChoiceLast) return ChooseCandidate(id - kCmdCandidateChoiceFirst);
    if (id == kCmdLearnCharacter) return LearnCaretCharacter();
    if (id == kCmdDivideCharacter) return DivideCaretCharacter();
    return false;
}

bool COcrTxView::ChooseCandidate(int n) {
    if (n < 0 || n >= static_cast<int>(m_candidates.size())) return false;
    std::string text = m_candidates[static_cast<std::size_t>(n)];
    // The Asian engine's candidates are one double-byte code each.
    if (m_host.engineMode() != kJapaneseEngineMode && text.size() > 2) text.resize(2);
    if (!LearnChosenCandidate(text)) return false;
    return ApplyCandidateText(text) == 1;
}

bool COcrTxView::LearnChosenCandidate(const std::string& sjis) {
    // Only one character corrected without a selection is learned, and only
    // by the engines whose shapes the user pattern dictionary matches.
    const EditState& s = m_engine->state();
    if (m_host.engineMode() == kAsianEngineMode || !m_host.learnsChosenCandidates() || s.selStart != s.selEnd)
        return true;
    int start = 0;
    int length = 0;
    TextRect area{};
    // A character without a box has no shape to learn; it is only replaced.
    if (sjis.empty() || !CandidateRange(start, length) || !RangeArea(start, 1, area)) return true;
    std::string character = splitCharacters(sjis).front();
    return m_host.learnCharacter(GetSourcePageNumber(), area, character, LearnSource::kChosenCandidate);
}

int COcrTxView::ApplyCandidateText(const std::string& sjis) {
    int start = 0;
    int length = 0;
    if (sjis.empty() || !CandidateRange(start, length)) return 0;
    const TextChar first = m_engine->records()[static_cast<std::size_t>(start)];
    TextRect area{};
    const bool boxed = RangeArea(start, length, area);
    int rect = first.rectIndex;
    // Several characters replaced by one take a box over all of theirs.
    if (boxed && length > 1) rect = m_doc.AddCharRect(area);

    std::vector<std::string> characters = splitCharacters(sjis);
    if (m_host.engineMode() != kJapaneseEngineMode) characters.resize(1);
    std::vector<TextChar> records;
    const int n = static_cast<int>(characters.size());
    // Several characters for one box divide it into equal widths.
    const int width = boxed && n > 1 ? (area.right - area.left + 1) / n : 0;
    for (int k = 0; k < n; ++k) {
        TextChar record = first;
        setCode(record, characters[static_cast<std::size_t>(k)]);
        record.charSize = kInsertedCharSize;
        record.rectIndex = static_cast<std::int16_t>(rect);
        if (width > 0)
            record.rectIndex = static_cast<std::int16_t>(
                m_doc.AddCharRect({area.left + k * width, area.top, area.left + (k + 1) * width, area.bottom}));
        records.push_back(record);
    }
    return ReplaceRange(start, length, records);
}

int COcrTxView::ReplaceCaretCharByRecords(const std::vector<TextChar>& records) {
    int start = 0;
    int length = 0;
    if (records.empty() || !CandidateRange(start, length)) return 0;
    return ReplaceRange(start, length, records);
}

int COcrTxView::ReplaceRange(int start, int length, const std::vector<TextChar>& records) {
    m_engine->select(start, start + length, start);
    if (m_engine->replaceSelectionInPlace(records) == 0) return 0;
    m_engine->setCaret(start);
    setModified();
    afterEdit();
    return 1;
}

bool COcrTxView::LearnCaretCharacter() {
    int start = 0;
    int length = 0;
    TextRect area{};
    if (!CandidateRange(start, length) || !RangeArea(start, 1, area)) return false;
    std::string character;
    document::CopyTextRecordRangeAsString(m_engine->records(), start, start, character);
    if (!m_host.learnCharacter(GetSourcePageNumber(), area, character, LearnSource::kLearnCommand)) return false;
    m_engine->setCaret(start);
    return ApplyCandidateText(character) == 1;
}

bool COcrTxView::DivideCaretCharacter() {
    int start = 0;
    int length = 0;
    TextRect area{};
    if (!CandidateRange(start, length) || !RangeArea(start, length, area)) return false;
    const auto& records = m_engine->records();
    const int mark = document::FindNextBlockMark(records, start);
    const bool vertical = mark >= 0 && mark < m_engine->recordCount() &&
                          records[static_cast<std::size_t>(mark)].markByte == kVerticalBlock;
    std::vector<DividedPiece> pieces;
    if (!m_host.divideCharacter(GetSourcePageNumber(), area, vertical, pieces) || pieces.empty()) return false;
    const TextChar first = records[static_cast<std::size_t>(start)];
    std::vector<TextChar> replacement;
    for (const DividedPiece& piece : pieces) {
        if (piece.text.empty()) continue;
        TextChar record = first;
        setCode(record, piece.text);
        record.charSize = kInsertedCharSize;
        record.rectIndex = static_cast<std::int16_t>(m_doc.AddCharRect(piece.box));
        replacement.push_back(record);
    }
    return ReplaceRange(start, length, replacement) == 1;
}

}  // namespace varnel::text
