// Measuring the skew of a page, a rectangle or the two pages of a spread, and
// straightening them.
#include <cmath>
#include <cstdint>

#include "cpict_info.h"
#include "fld.h"
#include "fld_attr.h"
#include "idrava_image.h"   // for MakeSubPictImageFromPict, CreateBlendImage, ClearCPictInfo
#include "idrava_result.h"  // for kIdravaOk
#include "layout/driver/driver_layout.h"  // for layoutUserFlds
#include "layout/image/bitimage.h"
#include "layout/image/geometry.h"  // for rotateImageByAngle
#include "layout/page_measure.h"    // for classifyPageContent
#include "layout/skew/skew.h"
#include "layout_result.h"
#include "records/field_create.h"  // for setOneField
#include "records/layout_lists.h"  // for freeLayoutResult
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Skew within +-tolerance (degrees) needs no correction; a table page is held
// to a finer one, because its ruled lines show a small skew clearly.
constexpr double kTablePageTolerance = 0.2;
constexpr double kTextPageTolerance = 0.4;
// Angles beyond this (degrees) are not text skew but a turned or odd page.
constexpr double kMaxCorrectedSkew = 20.0;
// A spread is measured inside this margin of the scan's edges (px).
constexpr int kSpreadMargin = 16;
// Fields narrower or lower than this (mm) do not place the fold of a spread.
constexpr int kMinSpreadFieldMm = 3;
// Below this resolution (dpi) the page cannot be measured: the sampling
// lengths would vanish.
constexpr int kMinMeasurableDpi = 10;

double toleranceOf(int mode) { return mode == kSkewTablePage ? kTablePageTolerance : kTextPageTolerance; }

// The deskew result of a measured angle: too steep, within the tolerance or skewed.
int judgeAngle(double angle, int mode) {
    if (std::abs(angle) > kMaxCorrectedSkew) return kDeskewTooSteep;
    const double tolerance = toleranceOf(mode);
    return angle > -tolerance && angle < tolerance ? kDeskewStraight : kDeskewFound;
}

// Decides mode 0 from the page; other modes stay. -111 on memory failure.
int resolvedMode(CPICT_INFO* image, int mode) {
    if (mode != kSkewDecidePage) return mode;
    int kind = kSkewTextPage;
    if (classifyPageContent(&kind, image) == kOutOfMemory) return kOutOfMemory;
    return kind;
}

}  // namespace

int measureSkew(CPICT_INFO* image, double s, double* angle, int mode, int direction) {
    if (pageResolution(image) < kMinMeasurableDpi) return 0;
    normalizeSlopeThresholds(s, pageResolution(image));
    mode = resolvedMode(image, mode);
    if (mode == kOutOfMemory) return kDeskewFailed;
    if (mode == kSkewTablePage) {
        const int result = skewFromContours(image, s, angle);
        if (result != 0) return result;
        return skewFromStrips(image, s, angle, direction);
    }
    const int result = skewFromStrips(image, s, angle, direction);
    if (result != 0) return result;
    return skewFromContours(image, s, angle);
}

int deskewWholeImage(double* angle, CPICT_INFO* image, int mode, int direction, bool applyCorrection) {
    *angle = 0;
    mode = resolvedMode(image, mode);
    if (mode == kOutOfMemory) return kDeskewFailed;
    const int measured = measureSkew(image, 1, angle, mode, direction);
    if (measured == kDeskewFailed) return kDeskewFailed;
    if (measured == 0) return kDeskewStraight;
    const int judged = judgeAngle(*angle, mode);
    if (judged == kDeskewFound && applyCorrection && rotateImageByAngle(image, *angle, 1) != kSuccess)
        return kDeskewFailed;
    return judged;
}

int deskewRegion(double* angle, CPICT_INFO* image, const LayoutRect& rect, int mode, int direction,
                 bool applyCorrection) {
    *angle = 0;
    mode = resolvedMode(image, mode);
    if (mode == kOutOfMemory) return kDeskewFailed;
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    CPICT_INFO piece{};
    const int cut = MakeSubPictImageFromPict(image, &r, &piece);
    if (cut != kIdravaOk) return cut == kIdravaOutOfMemory ? kDeskewFailed : kDeskewNothingMeasured;
    piece.xDpi = image->xDpi;
    piece.yDpi = image->yDpi;
    piece.effectiveDpi = image->effectiveDpi;
    int result = kDeskewNothingMeasured;
    const int measured = measureSkew(&piece, 1, angle, mode, direction);
    if (measured == kDeskewFailed) {
        result = kDeskewFailed;
    } else if (measured == 1) {
        result = judgeAngle(*angle, mode);
        if (result == kDeskewFound && applyCorrection) {
            if (rotateImageByAngle(&piece, *angle, 0) != kSuccess) {
                result = kDeskewFailed;
            } else if (CreateBlendImage(image, &r, &piece, 0, 0) != kIdravaOk) {
                result = kDeskewNoBits;
            }
        }
    }
    ClearCPictInfo(&piece);
    return result;
}

int deskewTwoPages(double* angleLeft, double* angleRight, LayoutRect* rectLeft, LayoutRect* rectRight,
                   CPICT_INFO* image, int mode, int direction, bool applyCorrection) {
    *angleLeft = 0;
    *angleRight = 0;
    const LayoutRect region{kSpreadMargin, kSpreadMargin, 8 * image->bytesPerRow - kSpreadMargin,
                            image->height - kSpreadMargin};
    const int split = splitTwoPages(region, rectLeft, rectRight, image);
    if (split == kOutOfMemory) return kDeskewFailed;
    if (split == 0) return kDeskewStraight;
    const int left = deskewRegion(angleLeft, image, *rectLeft, mode, direction, applyCorrection);
    if (left == kDeskewFailed || left == kDeskewNothingMeasured || left == kDeskewTooSteep) return left;
    const int right = deskewRegion(angleRight, image, *rectRight, mode, direction, applyCorrection);
    if (right == kDeskewFailed || right == kDeskewNothingMeasured || right == kDeskewTooSteep) return right;
    return left == kDeskewStraight && right == kDeskewStraight ? kDeskewStraight : kDeskewFound;
}

int deskewImage(double* angle1, double* angle2, LayoutRect* rect1, LayoutRect* rect2, CPICT_INFO* image, int mode,
                int direction, bool twoPages, bool applyCorrection) {
    if (image->bits == nullptr) return kDeskewNoBits;
    if (twoPages) return deskewTwoPages(angle1, angle2, rect1, rect2, image, mode, direction, applyCorrection);
    return deskewWholeImage(angle1, image, mode, direction, applyCorrection);
}

namespace {

// The images one trial layout works on, owned: copies, so that the page
// keeps its noise and its lines.
struct TrialImages {
    CPICT_INFO image{};
    CPICT_INFO lineFree{};
    CPICT_INFO reduced{};
    ~TrialImages() {
        ClearCPictInfo(&image);
        ClearCPictInfo(&lineFree);
        ClearCPictInfo(&reduced);
    }
};

// The union of the laid-out fields that are not figures and are at least
// minSize wide and high. Returns false when there is none.
bool fieldsBoundingBox(const LayoutResult& result, int minSize, LayoutRect* box) {
    bool found = false;
    const Fld* head = result.blockFlds;
    if (head == nullptr) return false;
    for (const Fld* f = head->next; f != head; f = f->next) {
        if (f->attr.classCode == kClassFigure || widthOf(*f) < minSize || heightOf(*f) < minSize) continue;
        if (!found) {
            *box = {f->left, f->top, f->right, f->bottom};
            found = true;
        } else {
            box->left = std::min(box->left, f->left);
            box->top = std::min(box->top, f->top);
            box->right = std::max(box->right, f->right);
            box->bottom = std::max(box->bottom, f->bottom);
        }
    }
    return found;
}

}  // namespace

int splitTwoPages(const LayoutRect& region, LayoutRect* left, LayoutRect* right, CPICT_INFO* image) {
    TrialImages trial;
    if (duplicateImage(image, &trial.image) != kSuccess || duplicateImage(image, &trial.lineFree) != kSuccess)
        return kOutOfMemory;
    trial.reduced = describeImage(*image, nullptr, 0, 0, 0, 1);
    // One automatic text area in vertical-capable decide mode, blocks only.
    FldAttr attr{};
    attr.areaType = kAreaTextWithFigures;
    attr.direction = 3;
    attr.layoutOpt1 = attr.layoutOpt2 = attr.layoutOpt3 = 1;
    attr.hDottedCellLines = attr.vDottedCellLines = 1;
    LayoutResult result{};
    if (setOneField(&result.inputFlds, region.left, region.top, region.right, region.bottom, attr, &trial.image) !=
        kSuccess) {
        freeLayoutResult(result);
        return kOutOfMemory;
    }
    RuledLineSet noRules{};
    const LayoutImages images{&trial.image, &trial.lineFree, nullptr, &trial.reduced};
    const int laidOut = layoutUserFlds(result, images, &noRules, kLayoutBlocksOnly);
    if (laidOut == kOutOfMemory) {
        freeLayoutResult(result);
        return kOutOfMemory;
    }
    if (result.blockFlds == nullptr || result.blockFlds->next == result.blockFlds) {
        freeLayoutResult(result);
        return 0;
    }
    const int minSize = static_cast<int>(pageResolution(image) * kMinSpreadFieldMm * 4.0 / 100.0);
    LayoutRect box = region;
    fieldsBoundingBox(result, minSize, &box);
    freeLayoutResult(result);
    const int fold = (box.left + box.right) / 2;
    *left = {region.left, region.top, fold, region.bottom};
    *right = {fold, region.top, region.right, region.bottom};
    return kSuccess;
}

}  // namespace ostrane
