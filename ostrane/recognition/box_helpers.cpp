/*
 * Narrows a character rectangle to its ink and fetches the letter colour of a rectangle from the
 * colour page. Both shrinking functions clip the rectangle to the image, have a zeroed profile
 * filled with black-pixel counts, take the span of its non-zero entries and add the clipped edge
 * back. The rectangle is written after ink has been found, so the early returns leave it as it
 * was.
 */
#include "recognition/box_helpers.h"
#include "records/rect.h"  // for widthOf, heightOf

#include <algorithm>
#include <new>
#include <vector>

#include "bezzolt.h"  // for MIGetLetterColorFromCPICT
#include "cpict_info.h"
#include "records/status.h"  // for kOutOfMemory

namespace ostrane {

namespace {

// Edges are inclusive: left == right is one column wide and not empty.
struct Clipped {
    int left, top, right, bottom;
    bool empty() const { return left > right || top > bottom; }
};

// The right limit comes from the row's bytes, so a row of 4 bytes ends at column 31.
Clipped clipToImage(const CPICT_INFO& image, const std::int32_t rect[4]) {
    return {std::max(rect[0], 0), std::max(rect[1], 0), std::min(rect[2], image.bytesPerRow * 8 - 1),
            std::min(rect[3], image.height - 1)};
}

bool usable(const CPICT_INFO* image) { return image != nullptr && image->bits != nullptr; }

// Index of the first and last non-zero entry; first > last when all are zero.
std::pair<int, int> inkSpan(const std::vector<int>& profile) {
    // The profile {0, 0, 3, 0, 5, 0} gives 2 and 4; four zeros give 4 and 3, which callers
    // recognise by first > last.
    int first = 0, last = static_cast<int>(profile.size()) - 1;
    while (first <= last && profile[first] == 0) ++first;
    while (last >= first && profile[last] == 0) --last;
    return {first, last};
}

}  // namespace

std::int32_t getLetterColor(const std::int32_t rect[4], const CPICT_INFO* colourImage, const CPICT_INFO* layoutImage) {
    if (!usable(colourImage) || colourImage->bitsPerPixel == 1) return 0;
    if (rect[0] == 0 && rect[1] == 0 && rect[2] == 0 && rect[3] == 0) return 0;
    RECT r{rect[0], rect[1], rect[2], rect[3]};
    // A page enlarged for layout has its boxes in the enlarged pixels.
    if (layoutImage != nullptr && layoutImage->width > 0 && layoutImage->height > 0 &&
        (layoutImage->width != colourImage->width || layoutImage->height != colourImage->height)) {
        // The cast keeps the ratio from being an integer division. A colour page 1000 wide with a
        // layout page 2000 wide gives 0.5, and a left edge of 301 becomes 150.
        const double sx = static_cast<double>(colourImage->width) / layoutImage->width;
        const double sy = static_cast<double>(colourImage->height) / layoutImage->height;
        r = RECT{static_cast<LONG>(rect[0] * sx), static_cast<LONG>(rect[1] * sy), static_cast<LONG>(rect[2] * sx),
                 static_cast<LONG>(rect[3] * sy)};
    }
    MILetterColor colour{};
    if (MIGetLetterColorFromCPICT(colourImage, nullptr, &r, &colour) != 1) return 0;
    // Components 0x12, 0x34, 0x56 pack to 0x563412.
    return (colour.values[0] & 0xFF) | (colour.values[1] & 0xFF) << 8 | (colour.values[2] & 0xFF) << 16;
}


int shrinkToBlackColumns(std::int32_t rect[4], const CPICT_INFO* image) {
    if (!usable(image)) return kSuccess;
    const Clipped c = clipToImage(*image, rect);
    if (c.empty()) return kSuccess;
    std::vector<int> profile;
    try {
        profile.assign(static_cast<std::size_t>(widthOf(c)), 0);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    // The counter gets the unclipped rectangle but a profile sized for the clipped one, so it has
    // to clip in the same way, with entry 0 standing for column c.left.
    countBlackPixelsPerColumn(profile.data(), image, rect);
    const auto [first, last] = inkSpan(profile);
    if (first > last) return kSuccess;
    // With c.left = 10 and ink in entries 2 to 7 the box becomes 12 to 17.
    rect[0] = c.left + first;
    rect[2] = c.left + last;
    return kSuccess;
}

// Unlike the column version, this reports a missing image or an empty clip as kNoBlackRow, so a
// caller can tell that nothing was measured.
int shrinkToBlackRows(std::int32_t rect[4], const CPICT_INFO* image) {
    if (!usable(image)) return kNoBlackRow;
    const Clipped c = clipToImage(*image, rect);
    if (c.empty()) return kNoBlackRow;
    std::vector<int> profile;
    try {
        profile.assign(static_cast<std::size_t>(heightOf(c)), 0);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    countBlackPixelsPerRow(profile.data(), image, rect);
    const auto [first, last] = inkSpan(profile);
    if (first > last) return kNoBlackRow;
    rect[1] = c.top + first;
    rect[3] = c.top + last;
    return kSuccess;
}

}  // namespace ostrane
