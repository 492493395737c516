// Checks of raw segments against the image and the page's characters, and
// the joins that turn broken runs into whole lines. Horizontal and vertical
// steps are one code path: a vertical segment is handled as a horizontal one
// with x and y exchanged (SegmentAxis).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "cpict_info.h"
#include "layout/components/pixel_count.h"  // for getBlackDensityInRect
#include "layout/image/bitimage.h"          // for pageResolution
#include "layout/lines/strings_separator_contact.h"
#include "layout/resolution_scale.h"
#include "layout/ruled_line_params.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "layout/ruled_lines/segment_axis.h"
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Margin of the band density, percent of each side.
constexpr int kBandDensityMargin = 5;
// Largest share of black pixels of a short segment's band, percent.
constexpr double kShortBandMaxDensity = 80.0;
// Largest share of black pixels of a gap's band, percent.
constexpr double kGapBandMaxDensity = 50.0;
// Segments up to 4 mm are verified against the image.
constexpr double kShortSegmentTenthMm = 40.0;
// Half height of a short segment's band (0.4 mm).
constexpr double kBandHalfTenthMm = 4.0;
// Each crossing line may add this much (0.5 mm) to every row count of a band.
constexpr double kCrossingAllowanceTenthMm = 5.0;
// An outline at least 0.4 mm high and at most 5 mm wide is a character in the band.
constexpr double kBandCharMinHeightTenthMm = 4.0;
constexpr double kBandCharMaxWidthTenthMm = 50.0;
// Rows around the best row that count as the line (pixels).
constexpr int kLineRows = 2;
// Rows outside them count five times against it.
constexpr double kOffLinePenalty = 5.0;
// A band holds a line when its score per row exceeds this.
constexpr double kLineScorePerRow = 3.0;
// An outline this far (pixels) beyond a line no longer meets it.
constexpr int kContactMargin = 10;
// Join partners lie within this multiple of the join distance in the sum of heights.
constexpr int kJoinWindowFactor = 6;
// First value of the partner search's best distance.
constexpr double kNoPartner = 100000.0;
// A segment this many times shorter than its partner takes over its slope.
constexpr int kTakeEndsFactor = 20;
// Widening of a gap's band (0.5 mm), largest gap (6 mm), slope difference.
constexpr double kGapBandTenthMm = 5.0;
constexpr double kMaxGapTenthMm = 60.0;
constexpr double kMaxSlopeDifference = 0.5;

int roundedTenthMm(std::int16_t dpi, double n) { return static_cast<int>(resolutionFactor(dpi) * n + 0.5); }



// The band test for both directions: rows of a horizontal band, columns of a vertical one.
int checkBand(const LayoutRect& band, double slope, const RuledLineSegment* crossing, const Outline* outlines,
              const CPICT_INFO& image, double maxDensity, bool vertical) {
    if (band.left < 0 || band.top < 0 || band.right >= 8 * image.bytesPerRow || band.bottom >= image.height ||
        band.left > band.right || band.top > band.bottom || image.bits == nullptr) {
        return 0;
    }
    double density = 0.0;
    if (getBlackDensityInRect(&density, &image, band, kBandDensityMargin, 1) == kOutOfMemory) return kOutOfMemory;
    if (density > maxDensity) return 0;

    const std::int16_t dpi = pageResolution(&image);
    int crossings = 0;
    if (crossing != nullptr) {
        for (const RuledLineSegment* s = crossing->next; s != crossing; s = s->next) {
            const int c = vertical ? segmentMeetsRectH(s->x1, s->y1, s->x2, s->y2, band)
                                   : segmentMeetsRectV(s->x1, s->y1, s->x2, s->y2, band);
            if (c == 1) ++crossings;
            if (c == (vertical ? kRectAboveSegment : kRectLeftOfSegment)) break;
        }
    }
    const int allowance = crossings * roundedTenthMm(dpi, kCrossingAllowanceTenthMm);

    if (outlines != nullptr) {
        const int minHeight = roundedTenthMm(dpi, kBandCharMinHeightTenthMm);
        const int maxWidth = roundedTenthMm(dpi, kBandCharMaxWidthTenthMm);
        for (const Outline* o = outlines->next; o != outlines && o->top <= band.bottom; o = o->next) {
            if (o->right >= band.left && o->left <= band.right && o->bottom >= band.top && heightOf(*o) >= minHeight &&
                widthOf(*o) <= maxWidth)
                return 0;
        }
    }

    // Black pixels of every row (column) of the band, followed along the slope.
    const int across = vertical ? widthOf(band) : heightOf(band);
    const int along = vertical ? heightOf(band) : widthOf(band);
    std::vector<long long> counts(across, 0);
    for (int j = 0; j < across; ++j) {
        for (int k = 0; k < along; ++k) {
            const int offset = static_cast<int>(j + slope * k);
            if (offset < 0 || offset >= across) continue;
            const int x = vertical ? band.left + offset : band.left + k;
            const int y = vertical ? band.top + k : band.top + offset;
            if (isBlackPixel(image, x, y)) ++counts[j];
        }
        if (counts[j] <= allowance) counts[j] = 0;
    }
    const int best = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const int from = std::max(0, best - kLineRows), to = std::min(across, best + kLineRows);
    double score = 0.0;
    for (int j = 0; j < across; ++j) {
        const double square = static_cast<double>(counts[j]) * counts[j];
        score += (j >= from && j <= to) ? square : -kOffLinePenalty * square;
    }
    return score / across > kLineScorePerRow ? 1 : 0;
}

double lengthOf(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Distance of point (pa, pc) from the line of s, in the axis's coordinates.
double distanceFromLine(const SegmentAxis& ax, RuledLineSegment& s, double pa, double pc) {
    const double da = ax.a2(s) - ax.a1(s), dc = ax.c2(s) - ax.c1(s);
    const double length = lengthOf(da, dc);
    if (length == 0.0) return lengthOf(pa - ax.a1(s), pc - ax.c1(s));
    return std::abs(dc * (pa - ax.a1(s)) - da * (pc - ax.c1(s))) / length;
}

// The end of a line of the other direction nearest to (a, c) within r; null when none.
const RuledLineSegment* nearestEnd(const SegmentAxis& ax, const RuledLineSegment* others, int a, int c, double r) {
    if (others == nullptr) return nullptr;
    const RuledLineSegment* best = nullptr;
    double bestDistance = r;
    for (const RuledLineSegment* o = others->next; o != others; o = o->next) {
        // In the other direction's terms its "c" is along this line.
        const int oc = ax.vertical ? o->y1 : o->x1;
        if (std::abs(oc - a) > r) continue;
        for (const auto& [ea, ec] : {std::pair{ax.vertical ? o->y1 : o->x1, ax.vertical ? o->x1 : o->y1},
                                    std::pair{ax.vertical ? o->y2 : o->x2, ax.vertical ? o->x2 : o->y2}}) {
            const double d = lengthOf(ea - a, ec - c);
            if (d < bestDistance) {
                bestDistance = d;
                best = o;
            }
        }
    }
    return best;
}

void joinCollinear(const SegmentAxis& ax, RuledLineSegment* head, const RuledLineSegment* others) {
    if (head == nullptr) return;
    const int gap = ruledLineParams[ax.vertical ? vJoinGap : hJoinGap];
    const int distance = ruledLineParams[ax.vertical ? vJoinDistance : hJoinDistance];
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        for (;;) {
            const int sum = ax.c1(*s) + ax.c2(*s);
            RuledLineSegment* partner = nullptr;
            double best = kNoPartner;
            for (RuledLineSegment* d = head->next; d != head; d = d->next) {
                if (d == s) continue;
                const int dSum = ax.c1(*d) + ax.c2(*d);
                if (dSum < sum - kJoinWindowFactor * distance) continue;
                if (dSum > sum + kJoinWindowFactor * distance) break;
                if (ax.a2(*d) < ax.a1(*s) - gap || ax.a1(*d) > ax.a2(*s) + gap) continue;
                // The part of d beside s, or all of d when they do not overlap.
                long long p1 = ax.a1(*d), p2 = ax.a2(*d);
                long long q1 = ax.c1(*d), q2 = ax.c2(*d);
                const long long lo = std::max(ax.a1(*s), ax.a1(*d)), hi = std::min(ax.a2(*s), ax.a2(*d));
                if (lo <= hi) {
                    const long long span = ax.a2(*d) - ax.a1(*d);
                    const long long rise = ax.c2(*d) - ax.c1(*d);
                    q1 = ax.c1(*d) + (span == 0 ? 0 : rise * (lo - ax.a1(*d)) / span);
                    q2 = ax.c1(*d) + (span == 0 ? 0 : rise * (hi - ax.a1(*d)) / span);
                    p1 = lo;
                    p2 = hi;
                }
                const double dist = distanceFromLine(ax, *s, static_cast<double>((p1 + p2) / 2),
                                                     static_cast<double>((q1 + q2) / 2));
                if (dist < best) {
                    best = dist;
                    partner = d;
                }
            }
            if (partner == nullptr || best > distance) break;
            const bool overlap = ax.a1(*partner) <= ax.a2(*s) && ax.a2(*partner) >= ax.a1(*s);
            if (!overlap && others != nullptr && others->next != others) {
                // A different line of the other direction at each facing end separates them.
                const bool partnerAfter = ax.a1(*partner) > ax.a2(*s);
                const int sa = partnerAfter ? ax.a2(*s) : ax.a1(*s);
                const int sc = partnerAfter ? ax.c2(*s) : ax.c1(*s);
                const int pa = partnerAfter ? ax.a1(*partner) : ax.a2(*partner);
                const int pc = partnerAfter ? ax.c1(*partner) : ax.c2(*partner);
                const double r = lengthOf(pa - sa, pc - sc);
                const RuledLineSegment* atS = nearestEnd(ax, others, sa, sc, r);
                const RuledLineSegment* atPartner = atS != nullptr ? nearestEnd(ax, others, pa, pc, r) : nullptr;
                if (atS != nullptr && atPartner != nullptr && atS != atPartner) break;
            }
            const bool takeEnds = ax.a2(*s) - ax.a1(*s) + 1 < (ax.a2(*partner) - ax.a1(*partner)) * kTakeEndsFactor;
            if (ax.a1(*partner) < ax.a1(*s)) {
                ax.a1(*s) = ax.a1(*partner);
                if (takeEnds) ax.c1(*s) = ax.c1(*partner);
            }
            if (ax.a2(*partner) > ax.a2(*s)) {
                ax.a2(*s) = ax.a2(*partner);
                if (takeEnds) ax.c2(*s) = ax.c2(*partner);
            }
            removeRuledLine(partner);
        }
    }
    ax.sort(head);
}

double slopeOf(const SegmentAxis& ax, RuledLineSegment& s) {
    const int da = ax.a2(s) - ax.a1(s);
    return da == 0 ? 0.0 : static_cast<double>(ax.c2(s) - ax.c1(s)) / da;
}

int bridgeGaps(const SegmentAxis& ax, RuledLineSet& set, const Outline* outlines, const CPICT_INFO& image) {
    RuledLineSegment* head = ax.vertical ? set.vertical : set.horizontal;
    const RuledLineSegment* others = ax.vertical ? set.horizontal : set.vertical;
    if (head == nullptr) return kSuccess;
    const std::int16_t dpi = pageResolution(&image);
    const int widen = tenthMillimetresToPixels(dpi, kGapBandTenthMm);
    const int maxGap = tenthMillimetresToPixels(dpi, kMaxGapTenthMm);
    const double nearLine = resolutionFactor(dpi) * kGapBandTenthMm;
    for (RuledLineSegment* s = head->next; s != head;) {
        const double slope = slopeOf(ax, *s);
        RuledLineSegment* candidate = nullptr;
        int bestGap = 0;
        for (RuledLineSegment* d = head->next; d != head; d = d->next) {
            if (d == s || std::abs(slopeOf(ax, *d) - slope) > kMaxSlopeDifference) continue;
            const double ma = (ax.a1(*d) + ax.a2(*d)) / 2.0, mc = (ax.c1(*d) + ax.c2(*d)) / 2.0;
            if (distanceFromLine(ax, *s, ma, mc) >= nearLine) continue;
            int gap;
            if (ax.a2(*d) < ax.a1(*s)) gap = ax.a1(*s) - ax.a2(*d);
            else if (ax.a1(*d) > ax.a2(*s)) gap = ax.a1(*d) - ax.a2(*s);
            else continue;
            if (candidate == nullptr || gap + 1 < bestGap) {
                candidate = d;
                bestGap = gap + 1;
            }
        }
        if (candidate == nullptr || bestGap > maxGap) {
            s = s->next;
            continue;
        }
        const bool before = ax.a2(*candidate) < ax.a1(*s);
        const int fromA = before ? ax.a2(*candidate) : ax.a2(*s);
        const int toA = before ? ax.a1(*s) : ax.a1(*candidate);
        const int ce1 = before ? ax.c2(*candidate) : ax.c2(*s);
        const int ce2 = before ? ax.c1(*s) : ax.c1(*candidate);
        const int lo = std::min(ce1, ce2) - widen, hi = std::max(ce1, ce2) + widen;
        const LayoutRect band = ax.vertical ? LayoutRect{lo, fromA, hi, toA} : LayoutRect{fromA, lo, toA, hi};
        const int line = ax.vertical ? checkVerticalLineBand(band, slope, others, outlines, image, kGapBandMaxDensity)
                                     : checkLineBand(band, slope, others, outlines, image, kGapBandMaxDensity);
        if (line == kOutOfMemory) return kOutOfMemory;
        if (line != 1) {
            s = s->next;
            continue;
        }
        // s reaches to the candidate's far end; the scan begins again.
        if (before) {
            ax.a1(*s) = ax.a1(*candidate);
            ax.c1(*s) = ax.c1(*candidate);
        } else {
            ax.a2(*s) = ax.a2(*candidate);
            ax.c2(*s) = ax.c2(*candidate);
        }
        removeRuledLine(candidate);
        s = head->next;
    }
    ax.sort(head);
    return kSuccess;
}

int verifyShort(const SegmentAxis& ax, RuledLineSet& set, const CPICT_INFO& image) {
    RuledLineSegment* head = ax.vertical ? set.vertical : set.horizontal;
    const RuledLineSegment* others = ax.vertical ? set.horizontal : set.vertical;
    if (head == nullptr) return kSuccess;
    const std::int16_t dpi = pageResolution(&image);
    const int shortLength = roundedTenthMm(dpi, kShortSegmentTenthMm);
    const int half = roundedTenthMm(dpi, kBandHalfTenthMm);
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        if (ax.a2(*s) - ax.a1(*s) + 1 > shortLength) continue;
        const LayoutRect band = ax.vertical ? LayoutRect{s->x1 - half, s->y1, s->x2 + half, s->y2}
                                            : LayoutRect{s->x1, s->y1 - half, s->x2, s->y2 + half};
        const double slope = slopeOf(ax, *s);
        const int line = ax.vertical ? checkVerticalLineBand(band, slope, others, nullptr, image, kShortBandMaxDensity)
                                     : checkLineBand(band, slope, others, nullptr, image, kShortBandMaxDensity);
        if (line == kOutOfMemory) return kOutOfMemory;
        if (line == 0) s = removeRuledLine(s);
    }
    ax.sort(head);
    return kSuccess;
}

// Marks (class 1) the outlines the line crosses. walk holds the outlines
// sorted across the line's direction from *first on; outlines wholly before
// the line leave the walk for good (the lines come sorted the same way),
// crossed ones are nulled.
void markCrossed(const SegmentAxis& ax, RuledLineSegment& s, std::vector<Outline*>& walk, std::size_t& first) {
    const int beyond = ax.vertical ? kRectRightOfSegment : kRectBelowSegment;
    const int before = ax.vertical ? kRectLeftOfSegment : kRectAboveSegment;
    for (std::size_t i = first; i < walk.size(); ++i) {
        if (walk[i] == nullptr) continue;
        const int c = ax.meets(s, LayoutRect{walk[i]->left, walk[i]->top, walk[i]->right, walk[i]->bottom});
        if (c == beyond) break;
        if (c == 1) walk[i]->classCode = 1;
        if (c == 1 || c == before) walk[i] = nullptr;
        while (first < walk.size() && walk[first] == nullptr) ++first;
    }
}

}  // namespace

int checkLineBand(const LayoutRect& band, double slope, const RuledLineSegment* crossing, const Outline* outlines,
                  const CPICT_INFO& image, double maxDensity) {
    return checkBand(band, slope, crossing, outlines, image, maxDensity, false);
}

int checkVerticalLineBand(const LayoutRect& band, double slope, const RuledLineSegment* crossing,
                          const Outline* outlines, const CPICT_INFO& image, double maxDensity) {
    return checkBand(band, slope, crossing, outlines, image, maxDensity, true);
}

int verifyShortRuledLines(RuledLineSet& set, const CPICT_INFO& image) {
    const int result = verifyShort(SegmentAxis{false}, set, image);
    return result == kOutOfMemory ? result : verifyShort(SegmentAxis{true}, set, image);
}

int removeOutlinesCrossedByRuledLines(const RuledLineSet& set, Outline* outlines) {
    if (outlines == nullptr || outlines->next == outlines) return kSuccess;
    std::vector<std::int16_t> classes;
    for (Outline* o = outlines->next; o != outlines; o = o->next) {
        classes.push_back(o->classCode);
        o->classCode = 0;
    }
    std::vector<Outline*> byTop;
    for (Outline* o = outlines->next; o != outlines; o = o->next) byTop.push_back(o);
    std::vector<Outline*> byLeft = byTop;
    std::stable_sort(byTop.begin(), byTop.end(), [](const Outline* a, const Outline* b) { return a->top < b->top; });
    std::stable_sort(byLeft.begin(), byLeft.end(), [](const Outline* a, const Outline* b) {
        return a->left != b->left ? a->left < b->left : a->top < b->top;
    });
    for (const auto& [head, walk, ax] :
         {std::tuple{set.horizontal, byTop, SegmentAxis{false}}, std::tuple{set.vertical, byLeft, SegmentAxis{true}}}) {
        if (head == nullptr) continue;
        std::vector<Outline*> remaining = walk;
        std::size_t first = 0;
        for (RuledLineSegment* s = head->next; s != head; s = s->next) markCrossed(ax, *s, remaining, first);
    }
    std::size_t i = 0;
    for (Outline* o = outlines->next; o != outlines; o = o->next, ++i) {
        if (o->classCode == 1) {
            o = removeOutline(o);
        } else {
            o->classCode = classes[i];
        }
    }
    return kSuccess;
}

void joinCollinearHorizontal(RuledLineSegment* head, const RuledLineSegment* vertical) {
    joinCollinear(SegmentAxis{false}, head, vertical);
}

void joinCollinearVertical(RuledLineSegment* head, const RuledLineSegment* horizontal) {
    joinCollinear(SegmentAxis{true}, head, horizontal);
}

int bridgeHorizontalGaps(RuledLineSet& set, const Outline* outlines, const CPICT_INFO& image) {
    return bridgeGaps(SegmentAxis{false}, set, outlines, image);
}

int bridgeVerticalGaps(RuledLineSet& set, const Outline* outlines, const CPICT_INFO& image) {
    return bridgeGaps(SegmentAxis{true}, set, outlines, image);
}

}  // namespace ostrane
