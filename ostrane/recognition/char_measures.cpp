/*
 * Computes three kinds of measures on the circular lists that hang from a field: character sizes
 * per line scaled from the field's, a typical box size for the whole field, and mean recognition
 * scores. The horizontal and vertical entry points share one template each and pass in the extent
 * to measure. Scores travel upwards as pairs of sum and count, from line to field to group to run,
 * so each score mean is weighted by characters and not by lines or fields.
 */
#include "recognition/char_measures.h"
#include "records/rect.h"  // for widthOf, heightOf

#include <cmath>
#include <cstdint>
#include <vector>

#include "records/layout_lists.h"  // for countFlds
#include "fld.h"
#include "fld_line.h"
#include "recg.h"

namespace ostrane {

namespace {

constexpr int kLowerPercent = 60;
constexpr int kUpperPercent = 200;

// Only 0 is raised to 1; a negative value, as from a negative gap, passes unchanged.
std::int16_t atLeastOne(long value) { return static_cast<std::int16_t>(value == 0 ? 1 : value); }

template <class Extent>
int scaleLines(Fld* field, Extent lineExtent, bool vertical) {
    if (field == nullptr || field->lines == nullptr) return 1;
    const long sw = field->charWidth, sh = field->charHeight, sg = field->charGap;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        const long size = lineExtent(*line);
        const long typical = field->lineHeight > 0 ? field->lineHeight : size;
        line->lineValues[kLineCharWidth] = atLeastOne(sw * size / typical);
        line->lineValues[kLineCharHeight] = atLeastOne(sh * size / typical);
        line->lineValues[kLineCharGap] = atLeastOne(sg * size / typical);
        // The pitch is scaled from the sum and not added up from the rounded parts: width 5 and
        // gap 5 at half size give 2 and 2, but a pitch of 5.
        line->lineValues[kLineCharPitch] = atLeastOne(((vertical ? sh : sw) + sg) * size / typical);
    }
    return 1;
}

template <class Extent>
int estimateTypicalSize(int* size, Fld* field, Extent extent) {
    if (field == nullptr || field->lines == nullptr) return 0;
    const int reference = field->charHeight;
    const int lower = reference * kLowerPercent / 100, upper = reference * kUpperPercent / 100;
    std::vector<int> sizes;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        if (line->text == nullptr) continue;
        for (Recg* box = line->text->next; box != line->text; box = box->next) {
            box->segMark = -1;
            const int s = extent(*box);
            // Both limits are exclusive: a standard height of 40 lets the sizes 25 to 79 through.
            if (s > lower && s < upper) sizes.push_back(s);
        }
    }
    if (sizes.size() < 2) return 0;
    long sum = 0;
    for (int s : sizes) sum += s;
    const long mean = sum / static_cast<long>(sizes.size());
    long squares = 0;
    for (int s : sizes) squares += (mean - s) * (mean - s);
    // Sample deviation cut to a whole number; the division by size - 1 is why fewer than two sizes
    // are turned away above. With a standard height of 40, the sizes 30, 32, 34 and 60 have mean
    // 39 and deviation 14, so 60 falls outside 25 to 53 and the result is 32.
    const long deviation = static_cast<long>(std::sqrt(static_cast<double>(squares / (static_cast<long>(sizes.size()) - 1))));
    long keptSum = 0, kept = 0;
    for (int s : sizes) {
        if (s < mean - deviation || s > mean + deviation) continue;
        keptSum += s;
        ++kept;
    }
    if (kept == 0) return 0;
    *size = static_cast<int>(keptSum / kept);
    return 1;
}

bool counts(const Recg& r) {
    if (r.candCount == 0 || r.scores[0] == 0) return false;
    const std::uint16_t code = r.codes[0];
    if (code >= 0x8140 && code <= 0x81FF) return false;
    return code != 0x8250 && code != 0x8268 && code != 0x828C && code != 0x88EA;
}

// Sum and count stay apart until the mean is asked for, because means of parts cannot be combined:
// one character of 100 and three of 60 give 280 / 4 = 70, not 80.
struct ScoreSum {
    long sum = 0;
    long count = 0;
    void add(const ScoreSum& other) {
        sum += other.sum;
        count += other.count;
    }
    std::int16_t mean() const { return static_cast<std::int16_t>(count == 0 ? 0 : sum / count); }
};

ScoreSum scoreTextField(Fld& field) {
    ScoreSum fieldSum;
    if (field.lines != nullptr) {
        for (FldLine* line = field.lines->next; line != field.lines; line = line->next) {
            ScoreSum lineSum;
            if (line->chars != nullptr)
                for (const Recg* r = line->chars->next; r != line->chars; r = r->next)
                    if (counts(*r)) lineSum.add({r->scores[0], 1});
            // Also reached without a result list, so such a line gets 0 and keeps no older mean.
            line->lineValues[kLineMeanScore] = lineSum.mean();
            fieldSum.add(lineSum);
        }
    }
    field.meanScore = fieldSum.mean();
    return fieldSum;
}

bool isTextField(const Fld& field) {
    return field.attr.classCode == kClassText || field.attr.classCode == kClassLineOrCell;
}

// A field that is neither text nor a group with cells gives an empty sum and keeps its meanScore
// as it was.
ScoreSum scoreField(Fld& field) {
    if (isTextField(field)) return scoreTextField(field);
    if (field.attr.classCode != kClassGroup || field.cells == nullptr) return {};
    ScoreSum groupSum;
    for (Fld* cell = field.cells->next; cell != field.cells; cell = cell->next)
        if (isTextField(*cell)) groupSum.add(scoreTextField(*cell));
    field.meanScore = groupSum.mean();
    return groupSum;
}

}  // namespace

int scaleLineMeasures(Fld* field) {
    return scaleLines(field, [](const FldLine& l) { return heightOf(l); }, false);
}

int scaleLineMeasuresV(Fld* field) {
    return scaleLines(field, [](const FldLine& l) { return widthOf(l); }, true);
}

int estimateFldCharHeight(int* size, Fld* field) {
    return estimateTypicalSize(size, field, [](const Recg& r) { return heightOf(r); });
}

int estimateFldCharWidth(int* size, Fld* field) {
    return estimateTypicalSize(size, field, [](const Recg& r) { return widthOf(r); });
}

int getMeanRecogScoreOfRun(Fld* first, int count) {
    ScoreSum total;
    Fld* field = first;
    // The count ends the walk, since a circular list has no null end; a count beyond the last
    // record would lead on through the head.
    for (int i = 0; i < count && field != nullptr; ++i, field = field->next) total.add(scoreField(*field));
    return total.mean();
}

int getMeanRecogScore(Fld* fields) {
    if (fields == nullptr) return 0;
    return getMeanRecogScoreOfRun(fields->next, countFlds(fields));
}

}  // namespace ostrane
