/*
 * Finds how far a text line leans, makes an upright copy of it and carries boxes found in that
 * copy back to the page. The estimate shears the line's column profile by each whole degree and
 * picks a peak in the number of blank columns. The copy and the box mapping both shift row i by
 * the same truncated i * tan, one right and one left, so they must be given the same angle.
 */
#include "layout/slant/line_slant.h"
#include "records/rect.h"  // for widthOf, heightOf

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <numbers>
#include <vector>

#include "cpict_info.h"
#include "records/status.h"
#include "fld_line.h"
#include "idrava_image.h"  // for InitCPictInfo, CreateNewImageToCPictInfo
#include "recg.h"

namespace ostrane {

namespace {

// A later peak must rise above the best by more than this share of the dip between them.
constexpr double kPeakRiseShare = 0.2;

// Tangents of the whole-degree slants, computed once.
const std::array<double, kMaxLineSlant + 1>& tangentTable() {
    static const std::array<double, kMaxLineSlant + 1> table = [] {
        std::array<double, kMaxLineSlant + 1> t{};
        for (int a = 0; a <= kMaxLineSlant; ++a) t[a] = std::tan(a * std::numbers::pi / 180.0);
        return t;
    }();
    return table;
}

// There is no range check: the index must lie in 0..kMaxLineSlant, so callers loop within it or
// clamp first.
double tanDegrees(int degrees) { return tangentTable()[degrees]; }

// A point outside the image reads as white, so a line rectangle may overhang the page. The right
// limit is the stored row in bits, not the image width.
bool isBlack(const CPICT_INFO& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.bytesPerRow * 8 || y >= image.height) return false;
    return (image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] & (0x80u >> (x % 8))) != 0;
}

void setBlack(CPICT_INFO& image, int x, int y) {
    image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

// Empty entries of the column profile after shearing by each angle.
std::vector<int> emptyColumnsPerAngle(const FldLine& line, const CPICT_INFO& image) {
    const int height = heightOf(line);
    const int width = widthOf(line);
    // The top row moves furthest left, by trunc((height - 1) * tan 40), and the margin keeps its
    // index from going negative: for height 40 it is 34 against a shift of 32. One profile width
    // for every angle keeps the counts comparable.
    const int margin = static_cast<int>(height * tanDegrees(kMaxLineSlant)) + 1;
    std::vector<std::vector<int>> profiles(kMaxLineSlant + 1, std::vector<int>(static_cast<std::size_t>(margin + width)));
    // Each row's shift per angle is worked out once, not per pixel.
    std::vector<int> shifts(static_cast<std::size_t>(kMaxLineSlant + 1));
    for (int row = 0; row < height; ++row) {
        for (int a = 0; a <= kMaxLineSlant; ++a) shifts[a] = static_cast<int>((height - 1 - row) * tanDegrees(a));
        for (int x = 0; x < width; ++x) {
            if (!isBlack(image, line.left + x, line.top + row)) continue;
            for (int a = 0; a <= kMaxLineSlant; ++a) ++profiles[a][margin + x - shifts[a]];
        }
    }
    std::vector<int> empty;
    for (const std::vector<int>& profile : profiles)
        empty.push_back(static_cast<int>(std::count(profile.begin(), profile.end(), 0)));
    return empty;
}

}  // namespace

int estimateLineSlant(const FldLine* line, const CPICT_INFO* image, int* degrees) {
    if (line == nullptr || image == nullptr || image->bits == nullptr || degrees == nullptr) return kNothingDone;
    if (line->right < line->left || line->bottom < line->top) return kNothingDone;
    std::vector<int> empty;
    try {
        empty = emptyColumnsPerAngle(*line, *image);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    const int least = *std::min_element(empty.begin(), empty.end());
    int best = 0, bestAngle = 0, valley = INT_MAX;
    for (int a = 0; a <= kMaxLineSlant; ++a) {
        // The angle with the fewest blank columns scores 0. An all-white line scores 0 throughout
        // and so keeps 0 degrees.
        const int score = empty[a] - least;
        // INT_MAX means no dip since the best peak, and then any higher score wins. With best 20
        // and valley 10 the required rise is 2, so 22 is refused and 23 accepted.
        if (score > best && (valley == INT_MAX || (best - valley) * kPeakRiseShare < score - best)) {
            best = score;
            bestAngle = a;
            valley = INT_MAX;
        }
        if (score < valley && score < best && bestAngle < a) valley = score;
    }
    *degrees = bestAngle;
    return kSuccess;
}

int shearLineImage(const FldLine* line, int degrees, const CPICT_INFO* image, CPICT_INFO* sheared) {
    if (line == nullptr || image == nullptr || image->bits == nullptr || sheared == nullptr) return kNothingDone;
    const int height = heightOf(*line);
    const double t = tanDegrees(std::clamp(degrees, 0, kMaxLineSlant));
    CPICT_INFO copy;
    InitCPictInfo(&copy);
    // Sized for the largest slant whatever the angle. The last row's shift plus right - left stays
    // below this width, which setBlack relies on because it checks no bounds.
    copy.width = static_cast<int>(height * tanDegrees(kMaxLineSlant)) + (line->right - line->left) + 2;
    copy.height = height;
    copy.bitsPerPixel = 1;
    copy.xDpi = image->xDpi;
    copy.yDpi = image->yDpi;
    copy.effectiveDpi = image->effectiveDpi;
    if (height <= 0 || CreateNewImageToCPictInfo(&copy) != kSuccess) return kNothingDone;
    for (int row = 0; row < height; ++row) {
        const int shift = static_cast<int>(row * t);
        for (int x = line->left; x <= line->right; ++x)
            if (isBlack(*image, x, line->top + row)) setBlack(copy, shift + x - line->left, row);
    }
    *sheared = copy;
    return kSuccess;
}

// Boxes come in with coordinates of the sheared image and leave with page coordinates, so a second
// call would shift them twice. The mapping is exact when left and top are the line corner that
// shearLineImage subtracted.
int shearLineCharRects(FldLine* line, const CPICT_INFO* sheared, int degrees, int left, int top) {
    if (line == nullptr || line->chars == nullptr || sheared == nullptr) return kSuccess;
    const double t = tanDegrees(std::clamp(degrees, 0, kMaxLineSlant));
    auto shift = [t](int row) { return static_cast<int>(row * t); };
    for (Recg* box = line->chars->next; box != line->chars; box = box->next) {
        // Without ink the box's corners are moved back.
        int inkLeft = box->left - shift(box->bottom), inkRight = box->right - shift(box->top);
        bool found = false;
        for (int y = box->top; y <= box->bottom; ++y) {
            for (int x = box->left; x <= box->right; ++x) {
                if (!isBlack(*sheared, x, y)) continue;
                // At 20 degrees row 30 was moved by trunc(10.9) = 10, so ink at x 50 came from
                // column 40 of the line.
                const int page = x - shift(y);
                inkLeft = found ? std::min(inkLeft, page) : page;
                inkRight = found ? std::max(inkRight, page) : page;
                found = true;
            }
        }
        box->left = inkLeft + left;
        box->right = inkRight + left;
        // The shear moves pixels only sideways, so top and bottom need just the offset.
        box->top += top;
        box->bottom += top;
    }
    return kSuccess;
}

}  // namespace ostrane
