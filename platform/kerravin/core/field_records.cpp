#include "field_records.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "fld.h"                 // for Fld
#include "fld_line.h"            // for FldLine
#include "fld_line_kind.h"       // for kRubyLine
#include "morvash.h"             // for CALLOC, FREE
#include "recg.h"                // for Recg
#include "recg_io.h"             // for boxOfRecord, writeReading
#include "recognition_engine.h"  // for RecognitionEngine
#include "word_spaces.h"         // for wordStarts, endsParagraph, isWordBreakHyphen

namespace engine {
namespace {

// Mark of an alternative box in a lattice chain.
constexpr std::int16_t kAlternativeMark = -2;
constexpr std::uint16_t kSpace = 0x20;
// Line-feed modes of a field (FldAttr::lineFeedMode) that end lines with a line feed.
constexpr std::uint8_t kLineFeedEveryLine = 1;
constexpr std::uint8_t kLineFeedAtParagraphs = 2;
constexpr std::int32_t kNotATableCell = -1;

// The segmentation stage leaves a line's boxes in its first recognition list
// (FldLine::text) and takes the engine's characters from the second one
// (FldLine::chars), which the mean scores and the typeface pass read.
Recg* segmentationList(const FldLine& line) { return line.text; }
Recg*& resultList(FldLine& line) { return line.chars; }
const Recg* resultList(const FldLine& line) { return line.chars; }

Recg* allocRecord() { return static_cast<Recg*>(CALLOC(1, sizeof(Recg))); }

// Releases a list with its head; chains hanging from records are released
// when they are plain alternative chains.
void freeRecordList(Recg* head) {
    if (!head) return;
    for (Recg* record = head->next; record && record != head;) {
        Recg* next = record->next;
        for (Recg* alternative = record->alternatives; alternative && record->segMark != 60;) {
            Recg* following = alternative->alternatives;
            FREE(alternative, sizeof(Recg));
            alternative = following;
        }
        FREE(record, sizeof(Recg));
        record = next;
    }
    FREE(head, sizeof(Recg));
}

Recg* newList() {
    Recg* head = allocRecord();
    if (!head) return nullptr;
    head->prev = head->next = head;
    head->left = head->top = head->right = head->bottom = -1;
    head->segMark = -1;
    return head;
}

Recg* append(Recg* head) {
    Recg* record = allocRecord();
    if (!record) return nullptr;
    record->segMark = -1;
    record->prev = head->prev;
    record->next = head;
    head->prev->next = record;
    head->prev = record;
    return record;
}

// A space record: the space as its one candidate, with the best score.
Recg* appendSpace(Recg* head, const BoxRect& box) {
    Recg* record = append(head);
    if (!record) return nullptr;
    record->left = box.left;
    record->top = box.top;
    record->right = box.right;
    record->bottom = box.bottom;
    record->codes[0] = kSpace;
    record->scores[0] = 0;
    record->candBytes[0] = 1;
    record->candCount = 1;
    return record;
}

// The gap between two neighbouring words of a line, across the middle half
// of the line (at least one column wide).
BoxRect wordGap(const Recg& before, const BoxRect& after, const FldLine& line) {
    const int quarter = (line.bottom - line.top + 1) / 4;
    const int left = before.right + 1;
    return {left, line.top + quarter, std::max(left, after.left - 1), line.bottom - quarter};
}

CharReading readingOf(const Recg& record) {
    CharReading reading;
    reading.box = reading.ink = boxOfRecord(record);
    const int count = std::clamp<int>(record.candCount, 0, Recg::kMaxCandidates);
    for (int i = 0; i < count; ++i) reading.candidates.push_back({record.codes[i], record.scores[i]});
    return reading;
}

// The record's own candidates, or a fresh reading when it has none.
CharReading readRecord(RecognitionEngine& engine, const CPICT_INFO& image, const Recg& record, float em,
                       const CodeFilter& allowed) {
    if (record.candCount > 0) return readingOf(record);
    auto reading = engine.readBox(image, boxOfRecord(record), em, allowed);
    return reading ? *reading : readingOf(record);
}

// A Hangul syllable is set from separate letters, and its last vowel stroke
// (the ㅣ of 이 and 에) is a letter of its own that the segmentation may leave
// as a box beside the rest (어 and ㅣ): every two neighbouring boxes no longer
// together than kWidestHangulPair line sizes are also read as one, so that
// the language model's reading can choose the syllable.
constexpr float kWidestHangulPair = 1.3f;  // in line sizes: a syllable is about as wide as high

template <class Territory>
void addHangulPairs(SegmentGraph& graph, RecognitionEngine& engine, const CPICT_INFO& image,
                    const std::vector<const Recg*>& bases, Writing writing, float em, const CodeFilter& allowed,
                    const Territory& territory) {
    const bool horizontal = writing == Writing::Horizontal;
    for (std::size_t i = 0; i + 1 < bases.size(); ++i) {
        const BoxRect pair = boxOfRecord(*bases[i]).united(boxOfRecord(*bases[i + 1]));
        if (static_cast<float>(horizontal ? pair.width() : pair.height()) > kWidestHangulPair * em) continue;
        const auto from = static_cast<int>(i), to = static_cast<int>(i + 2);
        if (std::any_of(graph.segments.begin(), graph.segments.end(),
                        [&](const Segment& s) { return s.from == from && s.to == to; }))
            continue;
        if (auto reading = engine.readBox(image, pair, em, allowed))
            graph.segments.push_back({from, to, std::move(*reading), territory(i, i + 2)});
    }
}

// The possible characters a segmentation left in a chars list.
SegmentGraph graphOfBoxes(RecognitionEngine& engine, const CPICT_INFO& image, const Recg* chars, Writing writing,
                          float em, const CodeFilter& allowed) {
    std::vector<const Recg*> bases;
    for (const Recg* record = chars->next; record && record != chars; record = record->next) bases.push_back(record);
    const bool horizontal = writing == Writing::Horizontal;
    auto start = [&](const Recg& r) { return horizontal ? r.left : r.top; };
    auto end = [&](const Recg& r) { return horizontal ? r.right : r.bottom; };
    auto territory = [&](std::size_t from, std::size_t to) {  // bases from..to-1
        const int last = to < bases.size() ? start(*bases[to]) : end(*bases[to - 1]) + 1;
        return std::max(1.0f, static_cast<float>(last - start(*bases[from]))) / em;
    };

    SegmentGraph graph;
    graph.nodeCount = static_cast<int>(bases.size()) + 1;
    for (std::size_t i = 0; i < bases.size(); ++i) {
        graph.segments.push_back({static_cast<int>(i), static_cast<int>(i + 1),
                                  readRecord(engine, image, *bases[i], em, allowed), territory(i, i + 1)});
        // Merged boxes (mark 60) keep the boxes they replaced in their chain:
        // those are not alternatives.
        if (bases[i]->segMark == 60) continue;
        for (const Recg* alternative = bases[i]->alternatives; alternative; alternative = alternative->alternatives) {
            if (alternative->segMark != kAlternativeMark) continue;
            std::size_t last = i;
            while (last + 1 < bases.size() && end(*bases[last + 1]) <= end(*alternative)) ++last;
            if (last == i) continue;
            graph.segments.push_back({static_cast<int>(i), static_cast<int>(last + 1),
                                      readRecord(engine, image, *alternative, em, allowed), territory(i, last + 1)});
        }
    }
    if (engine.script() == Script::Korean) addHangulPairs(graph, engine, image, bases, writing, em, allowed, territory);
    return graph;
}

std::vector<std::size_t> wordStartsOf(const std::vector<CharReading>& readings, const std::vector<BoxRect>& words) {
    std::vector<BoxRect> characters;
    characters.reserve(readings.size());
    for (const CharReading& reading : readings) characters.push_back(reading.box);
    return wordStarts(characters, words);
}

// The language model names characters of its own, outside the codes the
// caller allows: those candidates go, and a character left with none is not
// one the caller may be given (blank boxes, without candidates, stay).
void keepAllowed(std::vector<CharReading>& readings, const CodeFilter& allowed) {
    if (!allowed) return;
    std::erase_if(readings, [&](CharReading& reading) {
        if (reading.candidates.empty()) return false;
        std::erase_if(reading.candidates, [&](const Candidate& c) { return !allowed(c.code); });
        return reading.candidates.empty();
    });
}

// The line's characters: with European word spacing, the language model's
// own characters and boxes (a segmentation of the caller's is not forced on
// its text); else, or when it gives no boxes, the caller's segmentation, or
// one made from the line's ink, chosen with the language model's reading.
// Fills starts with the characters that open a word when words are wanted.
std::optional<std::vector<CharReading>> lineReadings(RecognitionEngine& engine, const CPICT_INFO& image,
                                                     const FldLine& line, Writing writing, const CodeFilter& allowed,
                                                     Spacing spacing, std::vector<std::size_t>& starts) {
    const BoxRect lineBox{line.left, line.top, line.right, line.bottom};
    const float em = static_cast<float>(writing == Writing::Horizontal ? lineBox.height() : lineBox.width());
    const Recg* boxes = segmentationList(line);
    const bool segmented = boxes && boxes->next && boxes->next != boxes && em > 0;
    // The layout marks ruby lines in FldLine::flag.
    const LineKind kind = line.flag == kRubyLine ? LineKind::Ruby : LineKind::Text;
    const bool words = spacing == Spacing::EuropeanWords;
    if (words && writing == Writing::Horizontal)
        if (auto readings = engine.readWords(image, lineBox, starts); readings && !allowed) return readings;
    std::vector<BoxRect> wordBoxes;
    std::optional<std::vector<CharReading>> readings =
        segmented ? engine.choose(image, lineBox, writing, graphOfBoxes(engine, image, boxes, writing, em, allowed),
                                  allowed, words ? &wordBoxes : nullptr, kind)
                  : engine.readLine(image, lineBox, writing, allowed, words ? &wordBoxes : nullptr, kind);
    if (readings) {
        keepAllowed(*readings, allowed);
        starts = wordStartsOf(*readings, wordBoxes);
    }
    return readings;
}

int readLine(RecognitionEngine& engine, const CPICT_INFO& image, FldLine& line, Writing writing,
             const CodeFilter& allowed, Spacing spacing) {
    std::vector<std::size_t> starts;
    const std::optional<std::vector<CharReading>> readings =
        lineReadings(engine, image, line, writing, allowed, spacing, starts);
    if (!readings) return kFieldEngineFailed;

    const float em = static_cast<float>(writing == Writing::Horizontal ? line.bottom - line.top + 1
                                                                       : line.right - line.left + 1);
    auto start = starts.begin();
    Recg* text = newList();
    if (!text) return kFieldOutOfMemory;
    for (std::size_t i = 0; i < readings->size(); ++i) {
        const CharReading& reading = (*readings)[i];
        const bool opensWord = start != starts.end() && *start == i;
        if (opensWord) ++start;
        const bool spaced = !opensWord || appendSpace(text, wordGap(*text->prev, reading.box, line)) != nullptr;
        Recg* record = spaced ? append(text) : nullptr;
        if (!record) {
            freeRecordList(text);
            return kFieldOutOfMemory;
        }
        record->left = reading.box.left;
        record->top = reading.box.top;
        record->right = reading.box.right;
        record->bottom = reading.box.bottom;
        // The reference shapes measure a character's size where they read it.
        if (engine.classifier())
            writeReading(*record, reading, imageDpi(image), *engine.classifier());
        else
            writeReading(*record, reading, imageDpi(image), em);
    }
    freeRecordList(resultList(line));
    resultList(line) = text;
    return kFieldRead;
}

bool hasResults(const FldLine& line) {
    const Recg* list = resultList(line);
    return list && list->next && list->next != list;
}

LineShape shapeOf(const FldLine& line) {
    const Recg* list = resultList(line);
    LineShape shape{boxOfRecord(*list->next), boxOfRecord(*list->prev), boxOfRecord(*list->next),
                    line.bottom - line.top + 1};
    for (const Recg* r = list->next->next; r != list && r->codes[0] != kSpace; r = r->next)
        shape.firstWord = shape.firstWord.united(boxOfRecord(*r));
    return shape;
}

bool lineFeedFollows(const Fld& field, bool paragraphEnd) {
    if (field.column != kNotATableCell) return false;
    const std::uint8_t mode = field.attr.lineFeedMode;
    return mode == kLineFeedEveryLine || (mode == kLineFeedAtParagraphs && paragraphEnd);
}

// Paragraph ends and line-end spaces of a field whose lines are read.
int finishLineEnds(Fld& field) {
    std::vector<FldLine*> lines;
    for (FldLine* line = field.lines->next; line && line != field.lines; line = line->next)
        if (hasResults(*line)) lines.push_back(line);
    std::vector<LineShape> shapes;
    int left = INT_MAX, right = INT_MIN;
    for (const FldLine* line : lines) {
        shapes.push_back(shapeOf(*line));
        left = std::min(left, shapes.back().first.left);
        right = std::max(right, shapes.back().last.right);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool lastLine = i + 1 == lines.size();
        const bool paragraphEnd = lastLine || endsParagraph(shapes[i], shapes[i + 1], left, right);
        lines[i]->lastLine = paragraphEnd ? 1 : 0;
        Recg* results = resultList(*lines[i]);
        if (lastLine || isWordBreakHyphen(results->prev->codes[0]) || lineFeedFollows(field, paragraphEnd)) continue;
        if (!appendSpace(results, {0, 0, 0, 0})) return kFieldOutOfMemory;
    }
    return kFieldRead;
}

}  // namespace

int readFieldLines(RecognitionEngine& engine, const CPICT_INFO& image, Fld& field, Writing writing,
                   const CodeFilter& allowed, const CodeFilter& rubyAllowed, Spacing spacing) {
    if (!field.lines) return kFieldRead;
    for (FldLine* line = field.lines->next; line && line != field.lines; line = line->next) {
        const CodeFilter& codes = line->flag == kRubyLine ? rubyAllowed : allowed;
        if (const int result = readLine(engine, image, *line, writing, codes, spacing); result != kFieldRead)
            return result;
    }
    return spacing == Spacing::EuropeanWords ? finishLineEnds(field) : kFieldRead;
}

}  // namespace engine
