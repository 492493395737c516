// Slanted lines read again on an upright sheared image; the new reading
// replaces the old one when its weighted mean score is better by a margin
// that grows with the slant.
#include <algorithm>
#include "records/rect.h"  // for widthOf, heightOf
#include <cstdint>

#include "cpict_info.h"
#include "records/layout_lists.h"  // for freeLayoutResult, removeLine
#include "records/status.h"        // for kOutOfMemory
#include "fld.h"
#include "fld_line.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout_result.h"
#include "recg.h"
#include "recognition/rdriver_field.h"
#include "recognition/rdriver_layout_services.h"
#include "recognition/text_finish.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

// Lines slanted by this many degrees or less are read well enough.
constexpr int kSlantLimit = 3;
// A new layout whose first line is much lower than the old line lost its text.
constexpr double kMinLineHeightRatio = 0.8;
constexpr int kNoCharactersMean = 5000;
constexpr double kSymbolWeight = 1.2;
// From this old mean on the old reading is poor enough to take any better one.
constexpr int kPoorOldMean = 1200;
// Long lines are judged by their means alone.
constexpr int kLongLine = 10;
// The margin per degree: H = a - b x new mean; beyond 15 degrees half of it.
constexpr double kMarginBase = 110.5118, kMarginPerScore = 0.06989;
constexpr int kFullMarginDegrees = 15;

bool isSymbol(std::uint16_t c) { return c >= 0x8140 && c <= 0x81FF; }
bool isFullwidthLatin(std::uint16_t c) { return c >= 0x8260 && c <= 0x829A; }

int weightedMean(const FldLine& line, bool skipSpaces, bool weighLatin, int* count) {
    int sum = 0, n = 0;
    if (line.chars != nullptr) {
        for (const Recg* r = line.chars->next; r != line.chars; r = r->next) {
            const std::uint16_t code = r->codes[0];
            if (skipSpaces && code == kFullwidthSpace && r->scores[0] == 0) continue;
            const bool weighed = isSymbol(code) || (weighLatin && isFullwidthLatin(code));
            sum = weighed ? static_cast<int>(sum + kSymbolWeight * r->scores[0]) : sum + r->scores[0];
            ++n;
        }
    }
    *count = n;
    return n > 0 ? sum / n : kNoCharactersMean;
}

bool fieldHasLines(const Fld& field) { return field.lines != nullptr && field.lines->next != field.lines; }

Fld* firstFieldWithLines(const LayoutResult& result) {
    if (result.blockFlds == nullptr) return nullptr;
    for (Fld* f = result.blockFlds->next; f != result.blockFlds; f = f->next)
        if (fieldHasLines(*f)) return f;
    return nullptr;
}

bool usableLayout(const Fld* field, const FldLine& old) {
    if (field == nullptr) return false;
    const FldLine& first = *field->lines->next;
    const bool several = first.next != field->lines;
    return !several || heightOf(first) >= kMinLineHeightRatio * heightOf(old);
}

// The new line takes the old line's place (and rectangle) in the field.
void replaceLine(FldLine* old, Fld& newField) {
    FldLine* line = newField.lines->next;
    line->prev->next = line->next;
    line->next->prev = line->prev;
    line->prev = old;
    line->next = old->next;
    old->next->prev = line;
    old->next = line;
    line->left = old->left, line->top = old->top, line->right = old->right, line->bottom = old->bottom;
    line->flag = old->flag;
    removeLine(old);
}

// Finishes the new reading as the field's own lines are finished.
int finishNewReading(Fld& newField, const Fld& field, CPICT_INFO* sheared, const LayoutResult& layout) {
    if (const int r = insertBlancCode(&newField, sheared, &layout); r < 1) return r;
    if (const int r = insertLineFeed(&newField); r < 1) return r;
    if (const int r = mergeRubyText(&newField); r < 1) return r;
    if (field.attr.classCode == kClassLineOrCell && field.attr.charKinds[1] == 0) fixNumberSeparators(&newField);
    return 1;
}

// Reads one line again; *line moves to the line that replaced it.
int retryLine(Fld& field, FldLine** line, const CPICT_INFO* image) {
    FldLine* old = *line;
    int slant = 0;
    if (layoutServices().estimateLineSlant(old, image, &slant) < 1 || slant <= kSlantLimit) return 1;
    CPICT_INFO sheared{};
    if (layoutServices().shearLineImage(old, slant, image, &sheared) != 1) return 1;
    LayoutResult layout{};
    int result = layoutServices().layOutShearedLine(field.attr, &sheared, layout);
    Fld* newField = result < 1 ? nullptr : firstFieldWithLines(layout);
    if (result >= 1 && usableLayout(newField, *old)) {
        FieldRunOptions options;
        options.drawProgress = false;
        options.obliqueRetry = false;
        result = recognizeFieldLines(newField, &sheared, options);
        int oldCount = 0, newCount = 0;
        const int oldMean = oldReadingMean(*old, field.attr.mixedEuropean == 1, &oldCount);
        const int newMean = newReadingMean(*newField->lines->next, &newCount);
        if (result == 1 && keepObliqueReading(oldMean, newMean, slant, oldCount, newCount)) {
            result = finishNewReading(*newField, field, &sheared, layout);
            if (result == 1)
                result =
                    layoutServices().shearLineCharRects(newField->lines->next, &sheared, slant, old->left, old->top);
            if (result == 1) {
                *line = newField->lines->next;
                replaceLine(old, *newField);
            }
        }
    }
    freeLayoutResult(layout);
    ClearCPictInfo(&sheared);
    return result;
}

}  // namespace

int oldReadingMean(const FldLine& line, bool mixedEuropean, int* count) {
    return weightedMean(line, true, mixedEuropean, count);
}

int newReadingMean(const FldLine& line, int* count) { return weightedMean(line, false, false, count); }

bool keepObliqueReading(int oldMean, int newMean, int slant, int oldCount, int newCount) {
    if (newMean > oldMean) return false;
    const double perDegree = std::max(0.0, kMarginBase - kMarginPerScore * newMean);
    const double margin = slant <= kFullMarginDegrees
                              ? perDegree * slant
                              : perDegree * kFullMarginDegrees + perDegree * (slant - kFullMarginDegrees) * 0.5;
    return oldMean >= kPoorOldMean || newMean + margin <= oldMean || oldCount >= kLongLine || newCount >= kLongLine;
}

int retryObliqueLines(Fld* field, const CPICT_INFO* image) {
    if (field == nullptr || field->lines == nullptr) return 1;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next)
        if (const int result = retryLine(*field, &line, image); result != 1) return result;
    return 1;
}

}  // namespace ostrane
