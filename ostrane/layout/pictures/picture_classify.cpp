// The last word on each picture candidate: kept as a picture, made a table
// region, or dropped, with the components and separators it covers.
#include <algorithm>

#include "layout/pictures/area_classifier.h"
#include "layout/components/pixel_count.h"  // for countBlackPixelsInRect
#include "cpict_info.h"
#include "layout/pictures/picture_separation.h"
#include "layout/pictures/picture_separation_support.h"
#include "layout/resolution_scale.h"  // for millimetresToPixels
#include "layout/ruled_lines/ruled_separators.h"  // for holdsDottedGrid

namespace ostrane {

using namespace pictures_detail;

namespace {

enum PictureCase { kPicture = 1, kTable = 2, kNeither = 3, kMixedPicture = 4 };

// While the classifier is unsure a dense picture is kept and anything else
// goes to the recogniser; dense: black pixels fill at least 1/4 of its area.
constexpr int kDenseAreaDivisor = 4;
// Separators framing a picture: within this many pixels inside an edge, and
// covering over this share of the edge's length.
constexpr std::int32_t kFrameDepth = 150;
constexpr double kFrameCoverShare = 0.4;
// A framed box is text when either classifier score stays below this.
constexpr double kFramedTextScore = 0.6;
// Table regions this close (millimetres across, down) are merged.
constexpr double kTableMergeReachXMm = 5;
constexpr double kTableMergeReachYMm = 3;
// Pictures within this margin of a table region (millimetres across, down) go.
constexpr double kTableMarginXMm = 2.5;
constexpr double kTableMarginYMm = 1.5;
// A kept picture is at most this share of the image, or these millimetres
// when they are more; a larger one is dropped.
constexpr int kLargestPicturePercent = 80;
constexpr double kLargestPictureWidthMm = 40;
constexpr double kLargestPictureHeightMm = 20;
// Score A above this is sure of a picture: the components it covers go.
constexpr double kSurePictureScore = 0.85;

bool strictlyInside(const Outline& inner, const Outline& outer) {
    return inner.left > outer.left && inner.right < outer.right && inner.top > outer.top &&
           inner.bottom < outer.bottom;
}

bool overlapsRecord(const Outline& a, const Outline& b) { return overlaps(rectOf(a), b); }

// Larger pictures go behind the smaller ones they contain or overlap.
void orderSmallerFirst(Outline* head) {
    const int n = list::count(head);
    Outline* p = head->next;
    for (int i = 0; i < n; ++i) {
        Outline* next = p->next;
        for (const Outline* q = head->next; q != head; q = q->next) {
            if (q == p) continue;
            if (liesInside(*q, *p) || (overlapsRecord(*p, *q) && areaOf(*p) > areaOf(*q))) {
                list::unlink(p);
                list::linkBefore(head, p);
                break;
            }
        }
        p = next;
    }
}

void removeSeparatorsCentredIn(const Outline& p, LayoutContext& context) {
    removeCentredIn(p, context.outlineLists[hSeparators]);
    removeCentredIn(p, context.outlineLists[vSeparators]);
}

// Case of one picture and its score A; a table region gets its form as mark.
int classifyPictureRegion(int* pictureCase, double* scoreA, Outline& p, LayoutContext& context) {
    std::int16_t kind = kAreaKindTextLines;
    double scoreB = 1;
    *scoreA = 0;
    const FldAttr& a = context.attr;
    if (a.areaType != kAreaTable || a.layoutOpt1 == 1) {
        if (classifyArea(&kind, context.image, rectOf(p), scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
        // A ruled grid goes to the table test whatever its characters read
        // like one by one: taken for a picture, its text would be lost with it.
        if (*scoreA > kUnsureScoreLow && *scoreA < kUnsureScoreHigh && !isRuledGrid(rectOf(p), context)) {
            if (kind == kAreaKindPicture && p.pixelCount >= areaOf(p) / kDenseAreaDivisor) {
                *pictureCase = kPicture;
                return kSuccess;
            }
            std::int16_t answer = 0;
            if (textOrPictureByRecognition(&answer, context, rectOf(p)) == kOutOfMemory) return kOutOfMemory;
            if (answer == kAreaKindPicture) {
                *scoreA = 1;
                *pictureCase = kPicture;
                return kSuccess;
            }
            if (kind == kAreaKindPicture && answer == kAreaKindText) {
                kind = kAreaKindPictureLines;
            } else {
                *scoreA = 0;
            }
        }
        if (kind == kAreaKindPicture) {
            *pictureCase = kPicture;
            return kSuccess;
        }
    }
    std::int16_t tableKind = kAreaKindText, form = 0;
    std::uint8_t direction = context.attr.direction;
    if (decideTable(&tableKind, &form, rectOf(p), context, &direction) == kOutOfMemory) return kOutOfMemory;
    if (tableKind == kAreaKindTextLines) {
        *pictureCase = kTable;
        p.mark = form;
        p.flag = direction;  // the table's measured writing direction
    } else {
        *pictureCase = kind == kAreaKindPictureLines ? kMixedPicture : kNeither;
    }
    return kSuccess;
}

// A component whose ink fills this little of its box (percent) is strokes
// across blank paper: rules crossing (a rule beside a column running into the
// rule between two tiers), not a picture holding text. Its box spans text
// that would be lost with it.
constexpr double kEmptyBoxInkPercent = 1.5;

bool nearlyEmpty(const Outline& p) {
    return p.pixelCount * 100.0 < kEmptyBoxInkPercent * static_cast<double>(areaOf(p));
}

// Whether separator s lies near the given edge of p, inside it.
bool nearEdge(const Outline& s, const Outline& p, bool vertical, bool farEdge) {
    const std::int32_t edge = vertical ? (farEdge ? p.right : p.left) : (farEdge ? p.bottom : p.top);
    const std::int32_t lo = vertical ? s.left : s.top, hi = vertical ? s.right : s.bottom;
    return farEdge ? (hi <= edge && hi >= edge - kFrameDepth) : (lo >= edge && lo <= edge + kFrameDepth);
}

// Separators near one horizontal and one vertical edge cover enough of them.
bool framedBySeparators(const Outline& p, const LayoutContext& context) {
    auto covered = [&p](const Outline* head, bool vertical, bool farEdge) {
        if (list::isEmpty(head)) return false;
        std::int64_t sum = 0;
        for (const Outline* s = head->next; s != head; s = s->next) {
            if (!nearEdge(*s, p, vertical, farEdge)) continue;
            sum += vertical ? std::max(0, std::min(s->bottom, p.bottom) - std::max(s->top, p.top) + 1)
                            : std::max(0, std::min(s->right, p.right) - std::max(s->left, p.left) + 1);
        }
        return sum > kFrameCoverShare * (vertical ? heightOf(p) : widthOf(p));
    };
    const Outline* h = context.outlineLists[hSeparators];
    const Outline* v = context.outlineLists[vSeparators];
    return (covered(h, false, false) || covered(h, false, true)) && (covered(v, true, false) || covered(v, true, true));
}

// The box inside the separators along p's edges (p's own edge where none lies).
Outline insideFrameLines(const Outline& p, const LayoutContext& context) {
    Outline inside = p;
    for (const bool vertical : {false, true}) {
        const Outline* head = context.outlineLists[vertical ? vSeparators : hSeparators];
        if (list::isEmpty(head)) continue;
        for (const Outline* s = head->next; s != head; s = s->next) {
            if (!overlapsRecord(p, *s)) continue;
            if (nearEdge(*s, p, vertical, false)) {
                if (vertical) inside.left = std::max(inside.left, s->right + 1);
                else inside.top = std::max(inside.top, s->bottom + 1);
            } else if (nearEdge(*s, p, vertical, true)) {
                if (vertical) inside.right = std::min(inside.right, s->left - 1);
                else inside.bottom = std::min(inside.bottom, s->top - 1);
            }
        }
    }
    return inside;
}

// A mixed picture framed by separators is text in a box when the components
// inside its frame outweigh the pictures there, or when the box they fill
// reads like text and the picture's ink is all frame and text. The frame is
// whatever ink lies around that box, however thick or doubled its lines are.
int framedTextBox(bool* isText, const Outline& p, const LayoutContext& context) {
    *isText = false;
    const Outline frame = insideFrameLines(p, context);
    std::int64_t textArea = 0, textPixels = 0, pictureArea = 0;
    LayoutRect content{frame.right, frame.bottom, frame.left, frame.top};
    const Outline* c = context.outlineLists[outlines];
    if (!list::isEmpty(c)) {
        for (const Outline* r = c->next; r != c; r = r->next) {
            if (!strictlyInside(*r, frame)) continue;
            textArea += areaOf(*r);
            textPixels += r->pixelCount;
            content = unite(content, *r);
        }
    }
    const Outline* pics = context.outlineLists[pictures];
    for (const Outline* r = pics->next; r != pics; r = r->next)
        if (r != &p && strictlyInside(*r, frame)) pictureArea += areaOf(*r);
    if (pictureArea > 0) {
        *isText = pictureArea < textArea;
    } else if (textArea > 0) {
        std::int16_t kind = 0;
        double scoreA = 0, scoreB = 0;
        if (classifyArea(&kind, context.image, content, &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
        int boxInk = 0, contentInk = 0;
        if (countBlackPixelsInRect(&boxInk, context.image, rectOf(p), 0, 1) == kOutOfMemory ||
            countBlackPixelsInRect(&contentInk, context.image, content, 0, 1) == kOutOfMemory) {
            return kOutOfMemory;
        }
        // The picture's ink left when its frame and the components are taken away.
        const std::int64_t rest = p.pixelCount - (std::int64_t{boxInk} - contentInk) - textPixels;
        *isText = (scoreA < kFramedTextScore || scoreB < kFramedTextScore) && rest < 0;
    }
    return kSuccess;
}

// Removes a table region's components, small components and the separators
// overlapping it.
void clearUnderTable(const Outline& t, LayoutContext& context) {
    removeCentredIn(t, context.outlineLists[outlines]);
    removeCentredIn(t, context.outlineLists[smallOutlines]);
    for (int id : {hSeparators, vSeparators}) {
        if (!list::isEmpty(context.outlineLists[id]))
            removeOutlinesOverlapping({t.left, t.top, t.right, t.bottom}, context.outlineLists[id]);
    }
}

int addTableRegion(const Outline& p, LayoutContext& context) {
    Outline* t = createOutline(&context.outlineLists[tables]);
    if (t == nullptr) return kOutOfMemory;
    setRect(*t, rectOf(p));
    t->classCode = kAreaKindTextLines;
    t->mark = p.mark;
    t->pixelCount = p.pixelCount;
    t->flag = p.flag;
    clearUnderTable(*t, context);
    return kSuccess;
}

void mergeTableRegions(LayoutContext& context) {
    Outline* head = context.outlineLists[tables];
    if (list::isEmpty(head)) return;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t dx = millimetresToPixels(dpi, kTableMergeReachXMm), dy = millimetresToPixels(dpi, kTableMergeReachYMm);
    for (Outline* a = head->next; a != head; a = a->next) {
        for (Outline* b = a->next; b != head; b = b->next) {
            if (b->left > a->right + dx || b->right < a->left - dx || b->top > a->bottom + dy ||
                b->bottom < a->top - dy) {
                continue;
            }
            if (areaOf(*b) > areaOf(*a)) {
                a->mark = b->mark;
                a->flag = b->flag;
            }
            setRect(*a, unite(rectOf(*a), *b));
            a->pixelCount += b->pixelCount;
            removeOutline(b);
            clearUnderTable(*a, context);
            b = a;  // the union may reach regions already passed
        }
    }
}

void removePicturesNearTables(LayoutContext& context) {
    Outline* t = context.outlineLists[tables];
    Outline* pics = context.outlineLists[pictures];
    if (list::isEmpty(t) || list::isEmpty(pics)) return;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t dx = millimetresToPixels(dpi, kTableMarginXMm), dy = millimetresToPixels(dpi, kTableMarginYMm);
    for (const Outline* r = t->next; r != t; r = r->next)
        removeOutlinesOverlapping({r->left - dx, r->top - dy, r->right + dx, r->bottom + dy}, pics);
}

}  // namespace

int classifyPictures(LayoutContext& context) {
    Outline* head = context.outlineLists[pictures];
    if (list::isEmpty(head) || context.image == nullptr) return kSuccess;
    orderSmallerFirst(head);
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t maxWidth =
        std::max(context.image->width * kLargestPicturePercent / 100, millimetresToPixels(dpi, kLargestPictureWidthMm));
    const std::int32_t maxHeight = std::max(context.image->height * kLargestPicturePercent / 100,
                                            millimetresToPixels(dpi, kLargestPictureHeightMm));
    const bool tablesAllowed = context.attr.areaType == kAreaAuto || context.attr.areaType == kAreaTable;
    for (Outline* p = head->next; p != head; p = p->next) {
        if (p->mark == kPictureConfirmed) {
            removeCentredIn(*p, context.outlineLists[outlines]);
            removeSeparatorsCentredIn(*p, context);
            continue;
        }
        int pictureCase = kNeither;
        double scoreA = 0;
        if (classifyPictureRegion(&pictureCase, &scoreA, *p, context) == kOutOfMemory) return kOutOfMemory;
        if (pictureCase == kTable) {
            for (const Outline* q = head->next; q != head; q = q->next) {
                if (q != p && isPictureClass(*q) && strictlyInside(*q, *p)) {
                    pictureCase = kNeither;
                    break;
                }
            }
        }
        // A ruled frame whose inner rules are dotted holds a table: its
        // dotted rules were no separators of the area, so that the table
        // test saw text in a box.
        if (pictureCase == kMixedPicture && tablesAllowed && framedBySeparators(*p, context) &&
            holdsDottedGrid(context, rectOf(insideFrameLines(*p, context)))) {
            pictureCase = kTable;
            p->mark = kLinedByDottedRules;
            p->flag = context.attr.direction;
        }
        bool keep = false;
        if (pictureCase == kPicture) {
            p->classCode = kAreaKindPicture;
            keep = true;
        } else if (pictureCase == kMixedPicture) {
            p->classCode = kAreaKindPictureLines;
            bool isText = false;
            if (framedBySeparators(*p, context) && framedTextBox(&isText, *p, context) == kOutOfMemory)
                return kOutOfMemory;
            keep = !isText && !nearlyEmpty(*p);
            if (keep) p->mark = kPictureConfirmed;
        } else if (pictureCase == kTable && tablesAllowed) {
            if (addTableRegion(*p, context) == kOutOfMemory) return kOutOfMemory;
        }
        if (keep && widthOf(*p) <= maxWidth && heightOf(*p) <= maxHeight) {
            removeSeparatorsCentredIn(*p, context);
            if (scoreA > kSurePictureScore) removeCentredIn(*p, context.outlineLists[outlines]);
            continue;
        }
        p = removeOutline(p);
    }
    mergeTableRegions(context);
    removePicturesNearTables(context);
    return kSuccess;
}

}  // namespace ostrane
