// Clean-up passes over the separator lists of a layout result.
#include <cstdint>
#include <initializer_list>

#include "cpict_info.h"
#include "records/status.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/layout_context.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"
#include "layout/cleanup/result_cleanup_support.h"

namespace ostrane {

namespace {

// Flags that either of two equal separators passes on to the one kept.
constexpr std::uint8_t kSharedFlags = kSeparatorNearTable | kSeparatorDotted | kSeparatorDouble;
constexpr std::uint8_t kOriginFlags = kSeparatorFromRuledLine | kSeparatorUserLine | kSeparatorOtherOrigin;
// Bits of the kept separator that stay its own.
constexpr std::uint8_t kOwnFlags = 0xC0;
// A text line is widened by this many pixels on each side before separators are tested against it.
constexpr int kTextLineMargin = 2;
// A table group is widened by this many pixels on each side for the near-table mark.
constexpr int kTableReach = 24;
// A detected line that runs on at least this many pixels beyond a figure at
// both ends (5 mm at 300 dpi) is a rule drawn across the figure, not one of
// its strokes or its edge, which end within it.
constexpr int kAcrossFigureOverhang = 60;
// Separators this close to the image border (rows or columns 0..3 from either edge) are the border.
constexpr int kBorderReach = 3;

std::uint8_t mergedFlags(std::uint8_t kept, std::uint8_t removed) {
    const std::uint8_t either = kept | removed;
    std::uint8_t origin = kSeparatorOtherOrigin;
    if (either & kSeparatorFromRuledLine) {
        origin = kSeparatorFromRuledLine;
    } else if (either & kSeparatorUserLine) {
        origin = kSeparatorUserLine;
    }
    return static_cast<std::uint8_t>((kept & kOwnFlags) | (either & kSharedFlags) | origin);
}

bool sameEdges(const Fld& a, const Fld& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct Widened {
    std::int32_t left, top, right, bottom;
};

template <class Box>
Widened widened(const Box& box, int margin) {
    return {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

bool meetsTextLine(const Fld& separator, const Fld& field) {
    const FldLine* lines = field.lines;
    for (const FldLine* line = lines ? lines->next : nullptr; line && line != lines; line = line->next)
        if (rectsMeet(separator, widened(*line, kTextLineMargin))) return true;
    return false;
}

template <class Remove>
void removeWhere(Fld** separators, Remove remove) {
    Fld* head = *separators;
    for (Fld* s = head ? head->next : nullptr; s && s != head; s = s->next)
        if (remove(*s)) s = removeFld(s);
    freeIfEmpty(separators);
}

}  // namespace

int removeDuplicateSeparators(Fld** separators) {
    Fld* head = *separators;
    for (Fld* r = head ? head->next : nullptr; r && r != head; r = r->next) {
        Fld* q = head->next;
        while (q != head && (q == r || !sameEdges(*q, *r))) q = q->next;
        if (q == head) continue;
        q->attr.classCode = mergedFlags(q->attr.classCode, r->attr.classCode);
        r = removeFld(r);
    }
    freeIfEmpty(separators);
    return kSuccess;
}

int removeSeparatorsOnFigures(Fld** separators, const Fld* fields) {
    const auto runsAcross = [](const Fld& s, const Fld& figure) {
        const bool horizontal = s.right - s.left >= s.bottom - s.top;
        return horizontal ? s.left <= figure.left - kAcrossFigureOverhang && s.right >= figure.right + kAcrossFigureOverhang
                          : s.top <= figure.top - kAcrossFigureOverhang && s.bottom >= figure.bottom + kAcrossFigureOverhang;
    };
    removeWhere(separators, [fields, &runsAcross](const Fld& s) {
        if (s.attr.classCode & kSeparatorUserLine) return false;
        for (const Fld* f = fields ? fields->next : nullptr; f && f != fields; f = f->next)
            if (f->attr.classCode == kClassFigure && rectsMeet(s, *f) && !runsAcross(s, *f)) return true;
        return false;
    });
    return kSuccess;
}

int removeSeparatorsInExclusions(Fld** separators, const Fld* exclusions) {
    removeWhere(separators, [exclusions](const Fld& s) {
        for (const Fld* e = exclusions ? exclusions->next : nullptr; e && e != exclusions; e = e->next)
            if (rectInside(s, *e)) return true;
        return false;
    });
    return kSuccess;
}

int checkSeparatorsAgainstFields(Fld** separators, const Fld* fields) {
    for (const Fld* f = fields ? fields->next : nullptr; f && f != fields; f = f->next) {
        if (f->attr.classCode == kClassGroup) {
            for (Fld* s = *separators ? (*separators)->next : nullptr; s && s != *separators; s = s->next)
                if (rectsMeet(*s, *f)) s->attr.classCode |= kSeparatorNearTable;
        } else if (f->attr.classCode == kClassText) {
            Fld* head = *separators;
            for (Fld* s = head ? head->next : nullptr; s && s != head; s = s->next)
                if (meetsTextLine(*s, *f)) s = removeFld(s);
        }
    }
    freeIfEmpty(separators);
    return kSuccess;
}

int removeBorderSeparators(LayoutResult& result, const LayoutContext& context) {
    if (context.image == nullptr) return kSuccess;
    const std::int32_t height = context.image->height;
    const std::int32_t width = 8 * context.image->bytesPerRow;
    const auto alongBorder = [](std::int32_t low, std::int32_t high, std::int32_t size) {
        return (low <= kBorderReach && high >= 0) || (low <= size - 1 && high >= size - 1 - kBorderReach);
    };
    removeWhere(&result.horzSeparators, [&](const Fld& s) { return alongBorder(s.top, s.bottom, height); });
    removeWhere(&result.vertSeparators, [&](const Fld& s) { return alongBorder(s.left, s.right, width); });
    return kSuccess;
}

int markSeparatorsNearTables(Fld* separators, const Fld* fields) {
    for (const Fld* f = fields ? fields->next : nullptr; f && f != fields; f = f->next) {
        if (f->attr.classCode != kClassGroup) continue;
        const Widened reach = widened(*f, kTableReach);
        for (Fld* s = separators ? separators->next : nullptr; s && s != separators; s = s->next)
            if (rectsMeet(*s, reach)) s->attr.classCode |= kSeparatorNearTable;
    }
    return kSuccess;
}

int userOriginForOtherRules(Fld* horzSeparators, Fld* vertSeparators) {
    for (Fld* list : {horzSeparators, vertSeparators}) {
        for (Fld* s = list ? list->next : nullptr; s && s != list; s = s->next) {
            if ((s->attr.classCode & kSeparatorOtherOrigin) == 0) continue;
            s->attr.classCode = static_cast<std::uint8_t>(
                (s->attr.classCode & ~(kSeparatorFromRuledLine | kSeparatorOtherOrigin)) | kSeparatorUserLine);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
