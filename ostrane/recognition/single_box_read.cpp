/*
 * Reads one character box on its own: a fresh record receives the box, the engine receives the
 * area's settings, and one of three engines reads it. Both entry points share this path and differ
 * in what they copy out. A result below 1 returns before the caller's output is touched. The
 * settings are not put back afterwards.
 */
#include "recognition/single_box_read.h"

#include "fld_attr.h"
#include "kerravin.h"  // for setMixedGrade, setRecogCharZoom
#include "layout/layout_context.h"     // for LayoutRect
#include "recg.h"
#include "recognition/engine_calls.h"  // for engineCalls
#include "recognition/gbk_language.h"  // for GetGBKLang
#include "recognition/recg_init.h"

namespace ostrane {

namespace {

// Zoom of single-box reading.
constexpr int kSingleBoxZoom = 2;
// Japanese engine mode of a single box.
constexpr int kSingleBoxMode = 3;

}  // namespace

namespace {

// Reads the box into record with the engine the settings ask for; the
// engine's result.
int readBoxRecord(const CPICT_INFO* image, const LayoutRect& rect, const FldAttr& attr, bool alphabetic, Recg& record) {
    // Initialise first, then set the box, so that the initialisation cannot overwrite the edges.
    initRecg(&record);
    record.left = rect.left;
    record.top = rect.top;
    record.right = rect.right;
    record.bottom = rect.bottom;
    const EngineCalls& engine = engineCalls();
    setMixedGrade(static_cast<std::int8_t>(attr.mixingGrade));
    if (const int result = engine.setRecogCharKind(attr.charKinds[0], attr.charKinds[1]); result < 1) return result;
    if (const int result = setRecogCharZoom(kSingleBoxZoom); result < 1) return result;
    // Tested before the GBK language, so an alphabetic read goes to the English engine even while
    // a GBK language is set.
    if (alphabetic) return engine.recognizeEnglishChar(image, &record, 0);
    if (GetGBKLang() != 0) return engine.recognizeBoxGbk(image, &record, nullptr);
    return engine.recognizeBox(image, &record, nullptr, kSingleBoxMode);
}

}  // namespace

int readSingleBox(const CPICT_INFO* image, const LayoutRect& rect, const FldAttr& attr, bool alphabetic,
                  std::int16_t* score) {
    Recg record{};
    if (const int result = readBoxRecord(image, rect, attr, alphabetic, record); result < 1) return result;
    *score = record.scores[0];
    return 1;
}

int readSingleBoxCandidates(const CPICT_INFO* image, const LayoutRect& rect, const FldAttr& attr,
                            BoxCandidates* candidates) {
    Recg record{};
    if (const int result = readBoxRecord(image, rect, attr, false, record); result < 1) return result;
    *candidates = BoxCandidates{};
    // The count is the engine's full number, though at most two candidates are copied: with 5
    // candidates, count is 5 and only entries 0 and 1 are filled.
    candidates->count = record.candCount;
    for (int i = 0; i < 2 && i < record.candCount; ++i) {
        candidates->codes[i] = record.codes[i];
        candidates->scores[i] = record.scores[i];
    }
    candidates->firstByte = record.candBytes[0];
    return 1;
}

}  // namespace ostrane
