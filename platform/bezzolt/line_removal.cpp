// Ruled-line removal: each line's band is measured on the page and erased
// from the line-free image, except where a character's stroke runs through it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "bezzolt.h"

namespace {

constexpr int kBadParameter = -130;
// Thinnest band searched, pixels, and the band's share of a character size.
constexpr int kMinLineThickness = 3;
constexpr int kThicknessShareOfSize = 4;
// A column whose run across the line is at most this much thicker than the
// measured band is the line alone.
constexpr int kBandTolerance = 1;

// Pixels of a 1-bit image seen along a line: `along` runs with the line,
// `across` over it, so one code path serves both directions.
struct View {
    const CPICT_INFO* image;
    bool vertical;
    int alongSize() const { return vertical ? image->height : 8 * image->bytesPerRow; }
    int acrossSize() const { return vertical ? 8 * image->bytesPerRow : image->height; }
    std::uint8_t* byteAt(int along, int across) const {
        const int x = vertical ? across : along, y = vertical ? along : across;
        return image->bits + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow + x / 8;
    }
    std::uint8_t bitAt(int along, int across) const {
        return static_cast<std::uint8_t>(0x80 >> ((vertical ? across : along) % 8));
    }
    bool black(int along, int across) const {
        if (along < 0 || across < 0 || along >= alongSize() || across >= acrossSize()) return false;
        return (*byteAt(along, across) & bitAt(along, across)) != 0;
    }
    void clear(int along, int across) const { *byteAt(along, across) &= static_cast<std::uint8_t>(~bitAt(along, across)); }
};

struct Run {
    int first, last;  // across, inclusive; first > last when the line has no pixel here
};

// The black run across the line at `along` through its centre (or a pixel
// beside it), at most `limit` long on each side.
Run runAt(const View& page, int along, int centre, int limit) {
    int start = centre;
    if (!page.black(along, start)) {
        if (page.black(along, start - 1)) --start;
        else if (page.black(along, start + 1)) ++start;
        else return {1, 0};
    }
    int first = start, last = start;
    while (first > start - limit && page.black(along, first - 1)) --first;
    while (last < start + limit && page.black(along, last + 1)) ++last;
    return {first, last};
}

int centreAt(const BezzoltRuledLine& line, bool vertical, int along) {
    const long long a1 = vertical ? line.y1 : line.x1, a2 = vertical ? line.y2 : line.x2;
    const long long c1 = vertical ? line.x1 : line.y1, c2 = vertical ? line.x2 : line.y2;
    if (a1 == a2) return static_cast<int>(c1);
    return static_cast<int>(c1 + (c2 - c1) * (along - a1) / (a2 - a1));
}

// Along-positions of the line where a line of the other direction crosses it:
// the strokes there are lines too and do not keep the band.
std::vector<bool> crossedAt(const BezzoltRuledLine& line, bool vertical, const BezzoltRuledLine* others, int count,
                            int a1, int a2, int margin) {
    std::vector<bool> crossed(static_cast<std::size_t>(a2 - a1 + 1), false);
    const int at = vertical ? (line.x1 + line.x2) / 2 : (line.y1 + line.y2) / 2;
    for (int i = 0; i < count; ++i) {
        const BezzoltRuledLine& o = others[i];
        // Where the other line lies along this one, and how far it reaches across it.
        const int p1 = vertical ? o.y1 : o.x1, p2 = vertical ? o.y2 : o.x2;
        const int s1 = vertical ? o.x1 : o.y1, s2 = vertical ? o.x2 : o.y2;
        if (at < std::min(s1, s2) - margin || at > std::max(s1, s2) + margin) continue;
        const int from = std::max(a1, std::min(p1, p2) - margin), to = std::min(a2, std::max(p1, p2) + margin);
        for (int a = from; a <= to; ++a) crossed[static_cast<std::size_t>(a - a1)] = true;
    }
    return crossed;
}

struct Lines {
    const BezzoltRuledLine* lines;
    int count;
};

void removeLine(const View& page, const View& lineFree, const BezzoltRuledLine& line, bool vertical, int lo, int hi,
                int acrossLo, int acrossHi, int maxThickness, Lines others) {
    const int a1 = std::max(lo, std::min(vertical ? line.y1 : line.x1, vertical ? line.y2 : line.x2));
    const int a2 = std::min(hi, std::max(vertical ? line.y1 : line.x1, vertical ? line.y2 : line.x2));
    if (a1 > a2) return;
    const std::vector<bool> crossed = crossedAt(line, vertical, others.lines, others.count, a1, a2, maxThickness);
    // The band of the line alone: the median run where nothing touches it.
    std::vector<Run> runs;
    std::vector<int> thickness, offsets;
    for (int a = a1; a <= a2; ++a) {
        const int centre = centreAt(line, vertical, a);
        const Run r = runAt(page, a, centre, maxThickness);
        runs.push_back(r);
        const int t = r.last - r.first + 1;
        if (t > 0 && t <= maxThickness) {
            thickness.push_back(t);
            offsets.push_back(r.first - centre);
        }
    }
    if (thickness.empty()) return;
    const auto median = [](std::vector<int> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const int bandThickness = median(thickness), bandOffset = median(offsets);
    for (int a = a1; a <= a2; ++a) {
        const Run& r = runs[static_cast<std::size_t>(a - a1)];
        const int t = r.last - r.first + 1;
        if (t <= 0) continue;
        int first = r.first, last = r.last;
        if (t > bandThickness + kBandTolerance) {
            // Something touches the line here: only the line's band may go,
            // and not where a stroke continues on both sides of it.
            first = centreAt(line, vertical, a) + bandOffset;
            last = first + bandThickness - 1;
            const bool crossing = crossed[static_cast<std::size_t>(a - a1)];
            if (!crossing && page.black(a, first - 1) && page.black(a, last + 1)) continue;
        }
        for (int c = std::max(first, acrossLo); c <= std::min(last, acrossHi); ++c) lineFree.clear(a, c);
    }
}

bool sameGeometry(const CPICT_INFO* a, const CPICT_INFO* b) {
    return a->bits != nullptr && b->bits != nullptr && a->bitsPerPixel == 1 && b->bitsPerPixel == 1 &&
           a->bytesPerRow == b->bytesPerRow && a->height == b->height;
}

}  // namespace

extern "C" int DeleteLineRestoreTouchedCharacter(const CPICT_INFO* image, const BezzoltRuledLine* horizontal,
                                                 int horizontalCount, const BezzoltRuledLine* vertical,
                                                 int verticalCount, const RECT* rect, CPICT_INFO* lineFree,
                                                 const std::int16_t params[3]) {
    if (image == nullptr || lineFree == nullptr || rect == nullptr || params == nullptr ||
        !sameGeometry(image, lineFree) || (horizontalCount > 0 && horizontal == nullptr) ||
        (verticalCount > 0 && vertical == nullptr)) {
        return kBadParameter;
    }
    const int maxThickness =
        std::max(kMinLineThickness, std::max<int>(params[0], params[1]) / kThicknessShareOfSize);
    const int left = std::max<int>(0, std::min(rect->left, rect->right));
    const int right = std::min<int>(8 * image->bytesPerRow - 1, std::max(rect->left, rect->right));
    const int top = std::max<int>(0, std::min(rect->top, rect->bottom));
    const int bottom = std::min<int>(image->height - 1, std::max(rect->top, rect->bottom));
    if (left > right || top > bottom) return 1;
    for (int i = 0; i < horizontalCount; ++i) {
        removeLine(View{image, false}, View{lineFree, false}, horizontal[i], false, left, right, top, bottom,
                   maxThickness, Lines{vertical, verticalCount});
    }
    for (int i = 0; i < verticalCount; ++i) {
        removeLine(View{image, true}, View{lineFree, true}, vertical[i], true, top, bottom, left, right,
                   maxThickness, Lines{horizontal, horizontalCount});
    }
    return 1;
}
