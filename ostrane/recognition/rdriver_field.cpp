// One field through the engine: preparation, options, line loop, field
// reading, number separators, oblique retry.
#include "recognition/rdriver_field.h"

#include <cstdint>

#include "fld.h"
#include "fld_line.h"
#include "kerravin.h"                      // for setMixedGrade, setRecogCharZoom
#include "lumbrik.h"                       // for Gbk_SetDirection
#include "recognition/char_measures.h"     // for scaleLineMeasures
#include "recognition/engine_calls.h"      // for engineCalls
#include "recognition/engine_choice.h"     // for kStoppedByUser
#include "recognition/gbk_language.h"      // for GetGBKLang
#include "recognition/premerge.h"          // for the box pre-merging passes
#include "recognition/rdriver_settings.h"  // for isFldAlreadyRecognized, GetRubyCharKind, lineSegmenters
#include "recognition/recog_output.h"      // for recogOutput: engine set and flag word
#include "recognition/recognition_monitor.h"  // for recognitionMonitor
#include "recognition/text_finish.h"       // for fixNumberSeparators
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

constexpr int kHorizontalReading = 1, kVerticalReading = 2;
// Ruby lines are read with the lowest mixing grade.
constexpr int kRubyMixingGrade = 1;

// Joins broken pieces of characters and gives every line its measures.
void prepareField(Fld* field) {
    if (isHorizontal(*field)) {
        premergeFieldLines(field);
        premergeFieldLinesClose(field);
        scaleLineMeasures(field);
    } else {
        premergeFieldLinesV(field);
        premergeFieldLinesCloseV(field);
        scaleLineMeasuresV(field);
    }
}

int setFieldOptions(const Fld& field) {
    setMixedGrade(static_cast<std::int8_t>(field.attr.mixingGrade));
    if (const int result = engineCalls().setRecogCharKind(field.attr.charKinds[0], field.attr.charKinds[1]); result < 1)
        return result;
    return setRecogCharZoom(field.attr.option15);
}

// Ruby lines are read with the kana kinds the program chose for ruby only.
int setRubyOptions(const Fld& field) {
    if (isHorizontal(field)) setMixedGrade(kRubyMixingGrade);
    return engineCalls().setRecogCharKind(static_cast<std::int16_t>(GetRubyCharKind()), 0);
}

int restoreFieldOptions(const Fld& field) {
    if (isHorizontal(field)) setMixedGrade(static_cast<std::int8_t>(field.attr.mixingGrade));
    return engineCalls().setRecogCharKind(field.attr.charKinds[0], field.attr.charKinds[1]);
}

int recognizeLine(Fld* field, FldLine* line, const CPICT_INFO* image) {
    const bool ruby = line->flag == kRubyLine;
    if (ruby)
        if (const int result = setRubyOptions(*field); result < 1) return result;
    if (GetGBKLang() != 0) Gbk_SetDirection(isHorizontal(*field) ? 0 : 1);
    const LineSegmenter segment = isHorizontal(*field) ? lineSegmenters().horizontal : lineSegmenters().vertical;
    if (const int result = segment(line, &field->attr, image); result < 1) return result;
    return ruby ? restoreFieldOptions(*field) : 1;
}

int lineLoop(Fld* field, const CPICT_INFO* image, const FieldRunOptions& options) {
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        if (options.skipRubyLines && line->flag == kRubyLine) continue;
        if (const int result = recognizeLine(field, line, image); result < 1) return result;
        if (options.pollStop && recognitionMonitor().isStopRequested()) return kStoppedByUser;
        // The marks stay: recognised lines show as progress.
        if (options.drawProgress) FillRectReverse(line->left, line->top, line->right, line->bottom);
    }
    return 1;
}

int readField(Fld* field, const CPICT_INFO* image) {
    if (GetGBKLang() != 0) return engineCalls().recognizeFieldGbk(image, field);
    // The engine reads the ruby lines again with the field: with the kana
    // chosen for ruby, as the line loop did, not with the field's kinds.
    if (const int result = engineCalls().setRubyCharKind(GetRubyCharKind()); result < 1) return result;
    return engineCalls().recognizeField(image, field, recogOutput().engineFlags,
                                        isHorizontal(*field) ? kHorizontalReading : kVerticalReading);
}

}  // namespace

int recognizeFieldLines(Fld* field, const CPICT_INFO* image, const FieldRunOptions& options) {
    if (field == nullptr || !isTextField(*field) || field->lines == nullptr) return 1;
    if (isFldAlreadyRecognized(field) == 1) return 1;
    field->attr.option13 = static_cast<std::int16_t>(recogOutput().engineSet);
    // 1. Broken characters joined, line measures from the field's.
    prepareField(field);
    // 2. The engine reads with the field's mixing grade, kinds and zoom.
    if (const int result = setFieldOptions(*field); result < 1) return result;
    // 3. Every line cut into characters.
    if (const int result = lineLoop(field, image, options); result != 1) return result;
    if (field->lines == nullptr) return 1;
    // 4. The engine chooses the characters of the whole field.
    if (const int result = readField(field, image); result < 1) return result;
    // 5. Cells and lines of numbers: thousands and decimal separators.
    const bool horizontal = isHorizontal(*field);
    if (horizontal && field->attr.classCode == kClassLineOrCell && field->attr.charKinds[1] == 0)
        fixNumberSeparators(field);
    // 6. Slanted lines are read again upright.
    if (options.obliqueRetry && GetObliqueRecog() != 0 && GetGBKLang() == 0 && horizontal)
        return retryObliqueLines(field, image);
    return 1;
}

}  // namespace ostrane
