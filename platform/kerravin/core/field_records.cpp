#include "field_records.h"

#include <algorithm>

#include "fld.h"                 // for Fld
#include "fld_line.h"            // for FldLine
#include "morvash.h"             // for CALLOC, FREE
#include "recg.h"                // for Recg
#include "recg_io.h"             // for boxOfRecord, writeReading
#include "recognition_engine.h"  // for RecognitionEngine

namespace engine {
namespace {

// Mark of an alternative box in a lattice chain.
constexpr std::int16_t kAlternativeMark = -2;

// The segmentation stage leaves a line's boxes in its first recognition list
// (FldLine::text) and takes the engine's characters from the second one
// (FldLine::chars), which the mean scores and the typeface pass read.
Recg* segmentationList(const FldLine& line) { return line.text; }
Recg*& resultList(FldLine& line) { return line.chars; }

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
    return graph;
}

int readLine(RecognitionEngine& engine, const CPICT_INFO& image, FldLine& line, Writing writing,
             const CodeFilter& allowed) {
    const BoxRect lineBox{line.left, line.top, line.right, line.bottom};
    const float em = static_cast<float>(writing == Writing::Horizontal ? lineBox.height() : lineBox.width());
    std::optional<std::vector<CharReading>> readings;
    const Recg* boxes = segmentationList(line);
    if (boxes && boxes->next && boxes->next != boxes && em > 0)
        readings = engine.choose(image, lineBox, writing, graphOfBoxes(engine, image, boxes, writing, em, allowed));
    else
        readings = engine.readLine(image, lineBox, writing, allowed);
    if (!readings) return kFieldEngineFailed;

    Recg* text = newList();
    if (!text) return kFieldOutOfMemory;
    for (const CharReading& reading : *readings) {
        Recg* record = append(text);
        if (!record) {
            freeRecordList(text);
            return kFieldOutOfMemory;
        }
        record->left = reading.box.left;
        record->top = reading.box.top;
        record->right = reading.box.right;
        record->bottom = reading.box.bottom;
        writeReading(*record, reading, imageDpi(image), *engine.classifier());
    }
    freeRecordList(resultList(line));
    resultList(line) = text;
    return kFieldRead;
}

}  // namespace

int readFieldLines(RecognitionEngine& engine, const CPICT_INFO& image, Fld& field, Writing writing,
                   const CodeFilter& allowed) {
    if (!field.lines) return kFieldRead;
    for (FldLine* line = field.lines->next; line && line != field.lines; line = line->next)
        if (const int result = readLine(engine, image, *line, writing, allowed); result != kFieldRead) return result;
    return kFieldRead;
}

}  // namespace engine
