#include "recognition/engine_choice_japanese.h"

#include "cpict_info.h"
#include "fld.h"
#include "kerravin.h"                     // for GetRcgEngin
#include "layout/vert_seg_params.h"       // for resetVertSegParams
#include "recognition/char_measures.h"    // for getMeanRecogScoreOfRun
#include "recognition/engine_choice.h"    // for kStoppedByUser, kGrayImageMissing
#include "recognition/gbk_language.h"     // for GetGBKLang
#include "recognition/horz_seg_params.h"  // for resetHorzSegParams
#include "recognition/rdriver.h"          // for the per-field steps of the driver
#include "recognition/recognition_monitor.h"  // for recognitionMonitor

namespace ostrane {

namespace {

bool needsGrayImage(int engineKind) { return engineKind == 10 || engineKind == 11; }

std::int16_t stopBoxLanguageOf(const Fld& field) {
    if (const int gbk = GetGBKLang(); gbk != 0) return static_cast<std::int16_t>(gbk);
    return field.attr.mixedEuropean == 1 ? kShownJapaneseWithEuropean : kShownJapanese;
}

// Applies step to count fields from first on; stops at the first result other than 1.
template <typename Step>
int forEachOfRun(Fld* first, int count, Step step) {
    Fld* field = first;
    for (int i = 0; i < count && field != nullptr; ++i, field = field->next)
        if (const int result = step(field); result != 1) return result;
    return 1;
}

}  // namespace

int recognizeJapaneseGroup(Fld* first, const CPICT_INFO* layoutImage, int count, LayoutResult* layoutResult, int mode,
                           const CPICT_INFO* grayImage) {
    if (count == 0) return 1;
    if (needsGrayImage(GetRcgEngin()) && (grayImage == nullptr || grayImage->bits == nullptr)) return kGrayImageMissing;
    // Each run starts from the default segmentation parameters.
    resetHorzSegParams();
    resetVertSegParams();
    // 1. Every field read line by line; the user may stop between fields.
    const int read = forEachOfRun(first, count, [layoutImage](Fld* field) -> int {
        if (recognitionMonitor().isStopRequested()) return kStoppedByUser;
        recognitionMonitor().showLanguage(stopBoxLanguageOf(*field));
        return recognizeFieldOrCells(field, layoutImage);
    });
    if (read != 1) return read;
    // 2. Brackets read again, then the mean scores of the run.
    if (mode != kRecognizeWithoutScoring) {
        const int brackets = forEachOfRun(first, count, [layoutImage, grayImage](Fld* field) {
            return rerecognizeBracketsOf(field, layoutImage, grayImage);
        });
        if (brackets != 1) return brackets;
        getMeanRecogScoreOfRun(first, count);
    }
    // 3. Spaces, paragraph ends and ruby for the text output.
    return forEachOfRun(first, count, [layoutImage, layoutResult](Fld* field) {
        return finishFieldText(field, layoutImage, layoutResult);
    });
}

}  // namespace ostrane
