// The exported functions: the walk over fields, lines and characters.
#include "quenzel.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "fld.h"              // for Fld
#include "fld_line.h"         // for FldLine
#include "module.h"           // for VARNEL_ORDINAL_TABLE
#include "recg.h"             // for Recg
#include "stroke_widths.h"  // for measureStrokes, classify

VARNEL_ORDINAL_TABLE({1, "OpenKwFDic"}, {2, "FontClassificationALL"});

namespace {

// Votes for the classes of a line or a field; the majority of the measured
// characters wins, unknown when none was measured.
struct Votes {
    std::array<int, 3> count{};
    void add(std::uint8_t typeface) { ++count[typeface]; }
    void add(const Votes& other) {
        for (std::size_t i = 0; i < count.size(); ++i) count[i] += other.count[i];
    }
    std::uint8_t winner() const {
        if (count[kTypefaceMincho] == 0 && count[kTypefaceGothic] == 0) return kTypefaceUnknown;
        return count[kTypefaceMincho] >= count[kTypefaceGothic] ? kTypefaceMincho : kTypefaceGothic;
    }
};

template <typename Visit>
void forEachRecord(Recg* list, Visit visit) {
    for (Recg* record = list ? list->next : nullptr; record && record != list; record = record->next) visit(*record);
}

// Classifies one field's characters; returns how many were classified.
int classifyField(const CPICT_INFO& image, Fld& field) {
    if (field.attr.classCode == kClassGroup) {
        int classified = 0;
        for (Fld* cell = field.cells ? field.cells->next : nullptr; cell && cell != field.cells; cell = cell->next)
            classified += classifyField(image, *cell);
        return classified;
    }
    if (field.attr.classCode != kClassText && field.attr.classCode != kClassLineOrCell) return 0;
    int classified = 0;
    Votes fieldVotes;
    for (FldLine* line = field.lines ? field.lines->next : nullptr; line && line != field.lines; line = line->next) {
        // The recognised characters are the line's result list; stroke
        // thickness is judged against the tallest character of the line.
        std::vector<std::pair<Recg*, quenzel::StrokeWidths>> measured;
        int characterHeight = 0;
        forEachRecord(line->chars, [&](Recg& record) {
            if (record.candCount < 1) return;
            measured.emplace_back(&record, quenzel::measureStrokes(image, record.left, record.top, record.right, record.bottom));
            characterHeight = std::max(characterHeight, measured.back().second.inkHeight);
        });
        Votes lineVotes;
        for (auto& [record, strokes] : measured) {
            record->charClass = quenzel::classify(strokes, characterHeight);
            lineVotes.add(record->charClass);
            ++classified;
        }
        forEachRecord(line->chars, [&](Recg& record) { record.lineClass = lineVotes.winner(); });
        fieldVotes.add(lineVotes);
    }
    for (FldLine* line = field.lines ? field.lines->next : nullptr; line && line != field.lines; line = line->next)
        forEachRecord(line->chars, [&](Recg& record) { record.areaClass = fieldVotes.winner(); });
    return classified;
}

}  // namespace

extern "C" {

int OpenKwFDic() { return 1; }

int FontClassificationALL(CPICT_INFO image, Fld* fields, int) {
    if (!fields || !image.bits || image.bitsPerPixel != 1) return -1;
    int classified = 0;
    for (Fld* field = fields->next; field && field != fields; field = field->next)
        classified += classifyField(image, *field);
    return classified;
}

}  // extern "C"
