// The driver over field lists: per-field steps shared by the group driver,
// the tree recogniser after a partial layout, and the small-field filter.
#include <cstdint>
#include "records/rect.h"  // for widthOf, heightOf

#include "cpict_info.h"
#include "records/layout_lists.h"  // for removeFld, removeLine, refitFldToLines
#include "fld.h"
#include "fld_line.h"
#include "layout/reading_order/reading_order.h"    // for numberFldsOfKind
#include "layout/vert_seg_params.h"  // for resetVertSegParams
#include "layout_result.h"
#include "recognition/char_measures.h"    // for getMeanRecogScore(OfRun), kLineMeanScore
#include "recognition/engine_choice.h"    // for kStoppedByUser
#include "recognition/horz_seg_params.h"  // for resetHorzSegParams
#include "recognition/rdriver.h"
#include "recognition/rdriver_field.h"
#include "recognition/rdriver_layout_services.h"
#include "recognition/text_finish.h"
#include "recognition/text_finish_records.h"  // for isTextField

namespace ostrane {

namespace {

// Fields and lines scoring worse than this mean are not text.
constexpr int kUnreadableMean = 1150;
// A field whose text-kind byte is set skips the bracket pass.
constexpr std::uint8_t kSkipBracketPass = 1;
// 0.4 x dpi: one side of the largest field the small-field filter reads.
constexpr double kSmallFieldSidePerDpi = 0.4;

template <typename Step>
int forFieldOrCells(Fld* field, Step step) {
    if (field->attr.classCode != kClassGroup) return step(field);
    if (field->cells == nullptr) return 1;
    for (Fld* cell = field->cells->next; cell != field->cells; cell = cell->next)
        if (const int result = step(cell); result != 1) return result;
    return 1;
}

// Fields that ask for it lose their poorly read lines (and go when none is
// left); group fields go when their mean is poor.
void removePoorLines(Fld* fields) {
    for (Fld* field = fields->next; field != fields; field = field->next) {
        if (field->attr.fixedArea != 0 || field->attr.removeUnreadable == 0) continue;
        if (field->attr.classCode == kClassGroup) {
            if (field->cells != nullptr && field->meanScore > kUnreadableMean) field = removeFld(field);
            continue;
        }
        if (!isTextField(*field) || field->lines == nullptr) continue;
        bool removed = false;
        for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
            if (line->lineValues[kLineMeanScore] <= kUnreadableMean) continue;
            line = removeLine(line);
            removed = true;
        }
        if (!removed) continue;
        if (field->lines->next == field->lines)
            field = removeFld(field);
        else
            refitFldToLines(field);
    }
    numberFldsOfKind(fields, kClassText);
    numberFldsOfKind(fields, kClassGroup);
}

}  // namespace

int recognizeFieldOrCells(Fld* field, const CPICT_INFO* image) {
    return forFieldOrCells(field, [image](Fld* f) { return recognizeFieldLines(f, image); });
}

int rerecognizeBracketsOf(Fld* field, const CPICT_INFO* image, const CPICT_INFO* grayImage) {
    return forFieldOrCells(field, [image, grayImage](Fld* f) {
        if (!isTextField(*f) || f->attr.multilingual == kSkipBracketPass) return 1;
        const int result = layoutServices().rerecognizeBracketedText(f, image, grayImage);
        return result < 1 ? result : 1;
    });
}

int finishFieldText(Fld* field, const CPICT_INFO* image, const LayoutResult* layoutResult) {
    return forFieldOrCells(field, [image, layoutResult](Fld* f) {
        if (const int result = insertBlancCode(f, image, layoutResult); result < 1) return result;
        if (const int result = insertLineFeed(f); result < 1) return result;
        return mergeRubyText(f);
    });
}

int recognizeFldTree(Fld* fields, const CPICT_INFO* image, LayoutResult* layoutResult, int mode,
                     const CPICT_INFO* grayImage) {
    if (fields == nullptr) return 1;
    // Each run starts from the default segmentation parameters.
    resetHorzSegParams();
    resetVertSegParams();
    for (Fld* field = fields->next; field != fields; field = field->next)
        if (const int result = recognizeFieldOrCells(field, image); result != 1) return result;
    if (mode != kRecognizeWithoutScoring) {
        for (Fld* field = fields->next; field != fields; field = field->next)
            if (const int result = rerecognizeBracketsOf(field, image, grayImage); result != 1) return result;
        getMeanRecogScore(fields);
        removePoorLines(fields);
    }
    for (Fld* field = fields->next; field != fields; field = field->next)
        if (const int result = finishFieldText(field, image, layoutResult); result != 1) return result;
    return 1;
}

int removeUnreadableSmallFlds(LayoutResult& result, const CPICT_INFO* image) {
    if (image == nullptr || result.blockFlds == nullptr) return 1;
    const double x = kSmallFieldSidePerDpi * image->effectiveDpi;
    const auto largestSide = static_cast<std::int64_t>(x), smallestSide = static_cast<std::int64_t>(x / 10);
    Fld* head = result.blockFlds;
    for (Fld* field = head->next; field != head; field = field->next) {
        if (field->attr.classCode != kClassText) continue;
        const std::int64_t area = std::int64_t{widthOf(*field)} * heightOf(*field);
        if (area > largestSide * largestSide) continue;
        if (area < smallestSide * smallestSide) {
            field = removeFld(field);
            continue;
        }
        if (const int status = recognizeFieldLines(field, image); status != 1) return status;
        getMeanRecogScoreOfRun(field, 1);
        if (field->meanScore > kUnreadableMean) field = removeFld(field);
    }
    return 1;
}

}  // namespace ostrane
