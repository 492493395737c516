// One code path for both directions of ruled lines: a vertical segment is
// read as a horizontal one with x and y exchanged. "Along" runs with the
// line (x for horizontal lines), "across" over it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpict_info.h"
#include "layout/lines/strings_separator_contact.h"  // for segmentMeetsRectH, segmentMeetsRectV
#include "records/outline.h"
#include "records/rect.h"
#include "records/ruled_line.h"

namespace ostrane {

struct SegmentAxis {
    bool vertical;
    std::int32_t& a1(RuledLineSegment& s) const { return vertical ? s.y1 : s.x1; }
    std::int32_t& a2(RuledLineSegment& s) const { return vertical ? s.y2 : s.x2; }
    std::int32_t& c1(RuledLineSegment& s) const { return vertical ? s.x1 : s.y1; }
    std::int32_t& c2(RuledLineSegment& s) const { return vertical ? s.x2 : s.y2; }
    int along1(const Outline& o) const { return vertical ? o.top : o.left; }
    int along2(const Outline& o) const { return vertical ? o.bottom : o.right; }
    int across1(const Outline& o) const { return vertical ? o.left : o.top; }
    int across2(const Outline& o) const { return vertical ? o.right : o.bottom; }
    int rectAlong1(const LayoutRect& r) const { return vertical ? r.top : r.left; }
    int rectAlong2(const LayoutRect& r) const { return vertical ? r.bottom : r.right; }
    // The contact test of the segment's own direction.
    int meets(const RuledLineSegment& s, const LayoutRect& r) const {
        return vertical ? segmentMeetsRectV(s.x1, s.y1, s.x2, s.y2, r) : segmentMeetsRectH(s.x1, s.y1, s.x2, s.y2, r);
    }
    // Normalises and sorts a list of the direction.
    void sort(RuledLineSegment* head) const { vertical ? sortVerticalRuledLines(head) : sortHorizontalRuledLines(head); }
};

// Whether pixel (x, y) of a 1-bit image is black; the caller keeps it inside the image.
inline bool isBlackPixel(const CPICT_INFO& image, int x, int y) {
    return (image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0;
}

}  // namespace ostrane
