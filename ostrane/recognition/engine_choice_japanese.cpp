#include "recognition/engine_choice_japanese.h"

#include "cpict_info.h"
#include "engine/stop_box.h"       // for setStopBoxLanguage
#include "fld.h"
#include "kerravin.h"                     // for Rcg_RecognizeField, GetRcgEngin
#include "layout/vert_seg_params.h"       // for resetVertSegParams
#include "lumbrik.h"                      // for Gbk_SetDirection
#include "ostrane/ostrane.h"              // for CheckStopPress
#include "recognition/char_measures.h"    // for getMeanRecogScoreOfRun
#include "recognition/engine_choice.h"    // for kStoppedByUser, kGrayImageMissing
#include "recognition/gbk_language.h"     // for GetGBKLang
#include "recognition/horz_seg_params.h"  // for resetHorzSegParams
#include "recognition/recog_output.h"     // for recogOutput: the engine flag word
#include "sorvath.h"                      // for Gbk_RecognizeField

namespace ostrane {

namespace {

constexpr int kHorizontalField = 1, kVerticalField = 2;
// Japanese mixed with European text, as the stop box names it.
constexpr std::int16_t kMixedLanguage = 1;

bool needsGrayImage(int engineKind) { return engineKind == 10 || engineKind == 11; }

int recognizeTextField(Fld& field, const CPICT_INFO* image) {
    const bool textField = field.attr.classCode == kClassText || field.attr.classCode == kClassLineOrCell;
    if (!textField || field.lines == nullptr) return 1;
    const bool horizontal = field.attr.direction == 0;
    if (GetGBKLang() != 0) {
        Gbk_SetDirection(horizontal ? 0 : 1);
        return Gbk_RecognizeField(image, &field);
    }
    return Rcg_RecognizeField(image, &field, recogOutput().engineFlags, horizontal ? kHorizontalField : kVerticalField);
}

int recognizeField(Fld& field, const CPICT_INFO* image) {
    if (field.attr.classCode != kClassGroup) return recognizeTextField(field, image);
    if (field.cells == nullptr) return 1;
    for (Fld* cell = field.cells->next; cell != field.cells; cell = cell->next)
        if (const int result = recognizeTextField(*cell, image); result < 1) return result;
    return 1;
}

std::int16_t stopBoxLanguageOf(const Fld& field) {
    if (const int gbk = GetGBKLang(); gbk != 0) return static_cast<std::int16_t>(gbk);
    return field.attr.mixedEuropean == 1 ? kMixedLanguage : 0;
}

}  // namespace

int recognizeJapaneseGroup(Fld* first, const CPICT_INFO* layoutImage, int count, LayoutResult*, int,
                           const CPICT_INFO* grayImage) {
    if (count == 0) return 1;
    if (needsGrayImage(GetRcgEngin()) && (grayImage == nullptr || grayImage->bits == nullptr)) return kGrayImageMissing;
    // Each run starts from the default segmentation parameters.
    resetHorzSegParams();
    resetVertSegParams();
    Fld* field = first;
    for (int i = 0; i < count && field != nullptr; ++i, field = field->next) {
        if (CheckStopPress() != 0) return kStoppedByUser;
        setStopBoxLanguage(stopBoxLanguageOf(*field));
        if (const int result = recognizeField(*field, layoutImage); result < 1) return result;
    }
    getMeanRecogScoreOfRun(first, count);
    return 1;
}

}  // namespace ostrane
