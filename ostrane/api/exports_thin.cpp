// Exports whose work lives in the layers below: records and lists, layout
// thresholds, page measurement and binarisation, and the operations the line
// segmenters are built from. Each forwards to the layer's own function.
#include "layout/binarise/threshold_map.h"  // for binariseWithBlockThresholds
#include "layout/image/geometry.h"          // for zoomImageByRound, zoomImageBySpline
#include "layout/layout_thresholds.h"       // for writeLayoutThresholdDefaults
#include "layout/orientation/orientation.h" // for imageDirection
#include "layout/skew/skew.h"               // for the slope thresholds, getSlopeLetterRect
#include "layout/page_measure.h"            // for measureEffectiveResolution
#include "ostrane/ostrane.h"
#include "recognition/base_list.h"    // for joinBaseBoxes, removeRepeatedAlternatives
#include "recognition/box_helpers.h"  // for shrinkToBlackColumns, shrinkToBlackRows
#include "recognition/candidate.h"    // for replaceBoxByPieces(Sorted), copyRecognitionResult, findBoxWithSameRect
#include "records/layout_lists.h"     // for countFlds, countLines, countRecgs
#include "records/outline.h"          // for countOutlines, releaseOutlines, appendOutlineList
#include "records/record_alloc.h"     // for newRecg, deleteRecg

extern "C" {

// The three record counters here also supply the counts stored in the field file
// (field_file_codec.cpp), so changing what they count changes that format too.
int numberOfFlds(const Fld* head) { return ostrane::countFlds(head); }
int numberOfLines(const FldLine* head) { return ostrane::countLines(head); }
int numberOfRecgs(const Recg* head) { return ostrane::countRecgs(head); }
// A record from allocRecg goes back through freeRecg, which keeps newRecg and deleteRecg paired
// whatever heap the caller uses itself.
Recg* allocRecg() { return ostrane::newRecg(); }
void freeRecg(Recg* record) { ostrane::deleteRecg(record); }
int numberOfOutline(const Outline* head) { return ostrane::countOutlines(head); }
void freeOutlineList(Outline** list) { ostrane::releaseOutlines(list); }
// The source comes first here, and both lists go by address, so either head can change.
int addOutline(Outline** source, Outline** destination) { return ostrane::appendOutlineList(source, destination); }

void LayoutThresholdInit() { ostrane::writeLayoutThresholdDefaults(); }

// The input comes first and the result second, the reverse of the two zoom exports below.
int devideFixedGrayImage2(CPICT_INFO* gray, CPICT_INFO* binary) {
    return ostrane::binariseWithBlockThresholds(gray, binary);
}

int zoomByRound(CPICT_INFO* zoomed, const CPICT_INFO* source, double sx, double sy) {
    return ostrane::zoomImageByRound(zoomed, source, sx, sy);
}
int zoomBySpline(CPICT_INFO* zoomed, const CPICT_INFO* source, int xLimit, double sx, double sy) {
    return ostrane::zoomImageBySpline(zoomed, source, xLimit, sx, sy);
}

void SlopeThresholdInit() { ostrane::writeSlopeThresholdDefaults(); }
int normalizeSlopeThreshold(double s, int resolution) { return ostrane::normalizeSlopeThresholds(s, resolution); }
// The rectangle is read here, before the layer is entered, so null arguments must be turned away
// first; they give 0 and leave the list untouched. The namespace qualifier is needed, because the
// bare name would find this export itself.
int getSlopeLetterRect(Outline** list, CPICT_INFO* image, const RECT* rect, double s) {
    if (list == nullptr || image == nullptr || rect == nullptr) return 0;
    return ostrane::getSlopeLetterRect(list, image, {rect->left, rect->top, rect->right, rect->bottom}, s);
}
// The layer writes to a local, so direction may be null. It is stored whatever the result is, and
// is 0 when the layer set nothing. rect is read at once and must point to a rectangle.
int imageDirection(CPICT_INFO* image, const RECT* rect, int* direction) {
    int found = 0;
    const int result = ostrane::imageDirection(image, {rect->left, rect->top, rect->right, rect->bottom}, &found);
    if (direction != nullptr) *direction = found;
    return result;
}

int getVirtualDpi(std::int16_t* resolution, CPICT_INFO* image) {
    return ostrane::measureEffectiveResolution(resolution, image);
}

// The suffix picks the variant: 2 goes to the sorting replacement and 4 to the plain one. Their
// parameters are identical, so a mix-up would still compile.
Recg* replaceRecgByCandidate2(Recg* box, Recg** pieces, Recg* head) {
    return ostrane::replaceBoxByPiecesSorted(box, pieces, head);
}
Recg* replaceRecgByCandidate4(Recg* box, Recg** pieces, Recg* head) {
    return ostrane::replaceBoxByPieces(box, pieces, head);
}
int remakeBaseList(Recg* start, Recg* end, std::uint32_t mask, int count) {
    return ostrane::joinBaseBoxes(start, end, mask, count);
}
int deleteSameDpList(Recg* start, Recg* end) { return ostrane::removeRepeatedAlternatives(start, end); }
// The source comes first and the target second; only the source is const.
void copyRecgRezult(const Recg* source, Recg* target) { ostrane::copyRecognitionResult(source, target); }
Recg* chkSDone(const Recg* box, Recg* list) { return ostrane::findBoxWithSameRect(box, list); }
// The h export works on columns and the v export on rows. rect must have room for four values, as
// the compiler does not check the array length, and it is not const, so the outcome can be
// returned in place.
int hgetOuterRect(std::int32_t rect[4], const CPICT_INFO* image) { return ostrane::shrinkToBlackColumns(rect, image); }
int vgetOuterRect(std::int32_t rect[4], const CPICT_INFO* image) { return ostrane::shrinkToBlackRows(rect, image); }

}  // extern "C"
