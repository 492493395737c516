// Removing and cutting the fields of a laid-out page that a drawn region
// replaces or covers.
#include <cstdlib>

#include "layout/driver/drawn_region.h"
#include "records/circular_list.h"  // for list::isEmpty
#include "records/layout_lists.h"
#include "records/status.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/layout_context.h"  // for LayoutRect
#include "recg.h"
#include "layout/cleanup/result_cleanup.h"  // for kSeparatorUserLine
#include "layout/cleanup/result_cleanup_support.h"
#include "layout/lines/strings_separator_contact.h"  // for segmentMeetsRectH, segmentMeetsRectV

namespace ostrane {

namespace {

// A table group replaced by a table rectangle covers less than this share of it.
constexpr double kReplacedTableShare = 0.7;

// The sides are converted to double before multiplying, so the product of two large int extents
// can't overflow.
double areaOf(const Fld& f) {
    return static_cast<double>(widthOf(f)) * static_cast<double>(heightOf(f));
}

// The loop steps on from whatever freeRecgBp returns, so that must be the record before the
// released one; returning the successor would leave it untested. A null list is skipped.
void cutRecgsByRect(const Fld& drawn, Recg* recgs) {
    for (Recg* r = recgs ? recgs->next : nullptr; r && r != recgs; r = r->next)
        if (rectsMeet(*r, drawn)) r = freeRecgBp(r);
}

// Runs the predicate on each field before freeing it and resumes from the node removeFld hands
// back. The result is a 0 or 1 flag, not a count, and a null list gives 0.
template <class Remove>
int removeWhere(Fld* list, Remove remove) {
    int removed = 0;
    for (Fld* f = list ? list->next : nullptr; f && f != list; f = f->next) {
        if (!remove(*f)) continue;
        f = removeFld(f);
        removed = 1;
    }
    return removed;
}

}  // namespace

bool segmentMeetsFld(const Fld& segment, const Fld& rect) {
    const LayoutRect r{rect.left, rect.top, rect.right, rect.bottom};
    // The comparison is strict, so a segment with equal extents, a single point included, is
    // tested as horizontal. From (10, 10) to (14, 40) the extents are 4 and 30, hence vertical.
    const bool vertical = std::abs(segment.right - segment.left) < std::abs(segment.bottom - segment.top);
    const int contact = vertical ? segmentMeetsRectV(segment.left, segment.top, segment.right, segment.bottom, r)
                                 : segmentMeetsRectH(segment.left, segment.top, segment.right, segment.bottom, r);
    return contact == 1;
}

int removeFldsInsideRect(const Fld* drawn, Fld* list, std::uint8_t classLetter) {
    if (drawn == nullptr) return kSuccess;
    removeWhere(list, [&](const Fld& f) {
        // With a nonzero letter, table groups are settled here and never reach the inside test:
        // another class's letter spares them even when they lie wholly inside. A group of 100 by
        // 100 gives 0.7 * 10000 = 7000, so an overlapping drawn field must cover more than 7000 to
        // replace it.
        if (f.attr.classCode == kClassGroup && classLetter != 0) {
            return classLetter == kClassGroup && rectsMeet(f, *drawn) &&
                   kReplacedTableShare * areaOf(f) < areaOf(*drawn);
        }
        return (classLetter == 0 || classLetter == f.attr.classCode) && rectInside(f, *drawn);
    });
    return kSuccess;
}

int removeFldsMeetingRect(const Fld* drawn, Fld* list, std::uint8_t classLetter) {
    if (drawn == nullptr) return 0;
    return removeWhere(list, [&](const Fld& f) {
        if (classLetter == 0) return segmentMeetsFld(f, *drawn);
        return f.attr.classCode == classLetter && rectsMeet(f, *drawn);
    });
}

int removeSeparatorsMeetingRect(const Fld* drawn, Fld* list, int userLines) {
    if (drawn == nullptr) return 0;
    return removeWhere(list, [&](const Fld& s) {
        const bool userLine = (s.attr.classCode & kSeparatorUserLine) != 0;
        return userLine == (userLines == 1) && segmentMeetsFld(s, *drawn);
    });
}

Fld* cutFldByRect(const Fld* drawn, Fld* field) {
    if (field == nullptr || drawn == nullptr) return field;
    FldLine* lines = field->lines;
    for (FldLine* line = lines ? lines->next : nullptr; line && line != lines; line = line->next) {
        // Each line holds two record lists, text and chars, and both are cut so that they stay in
        // step with the drawn field.
        cutRecgsByRect(*drawn, line->text);
        refitLineToRecgs(line);
        cutRecgsByRect(*drawn, line->chars);
        refitLineToRecgs(line);
    }
    // Comes last because the field's extent follows from the lines already refitted.
    refitFldToLines(field);
    return field;
}

void cutFldListByRect(const Fld& drawn, Fld* list) {
    for (Fld* f = list ? list->next : nullptr; f && f != list; f = f->next) {
        if (f->attr.classCode != kClassGroup) {
            cutFldByRect(&drawn, f);
            continue;
        }
        // Only the cells are cut; the group stays in the list even if they all lose their lines.
        for (Fld* cell = f->cells ? f->cells->next : nullptr; cell && cell != f->cells; cell = cell->next)
            cutFldByRect(&drawn, cell);
    }
}

int removeEmptyFlds(Fld** list) {
    removeWhere(*list, [](const Fld& f) {
        const std::uint8_t c = f.attr.classCode;
        // Text areas survive without lines.
        if (c == kClassText || c == kClassLineOrCell) return list::isEmpty(f.lines) && f.attr.areaType != kAreaText;
        return c == kClassGroup && list::isEmpty(f.cells);
    });
    freeIfEmpty(list);
    return kSuccess;
}

}  // namespace ostrane
