/*
 * Matches each character record to the recognised box whose rectangle is equal to the record's,
 * and turns that box's classes into typeface words. setTypefaceWords makes one pass over the
 * records and asks boxWithRect, which picks the fields to search and leaves their lines to
 * boxInLines. The line and area classes carry over from record to record, so the result depends on
 * the order of the records.
 */
#include "api/recg_entry_typeface.h"

#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "textchar.h"

namespace ostrane {

namespace {

const Recg* boxInLines(const FldLine* lines, const TextRect& rect) {
    // The lists are circular around a head that holds no data: the walk starts behind the head and
    // stops on reaching it again. A null head counts as an empty list.
    for (const FldLine* l = lines ? lines->next : nullptr; l && l != lines; l = l->next) {
        for (const Recg* r = l->chars ? l->chars->next : nullptr; r && r != l->chars; r = r->next) {
            if (r->left == rect.left && r->top == rect.top && r->right == rect.right && r->bottom == rect.bottom)
                return r;
        }
    }
    return nullptr;
}

const Recg* boxWithRect(const Fld* fields, const TextRect& rect) {
    for (const Fld* f = fields ? fields->next : nullptr; f && f != fields; f = f->next) {
        if (f->attr.areaType == kAreaFigure && f->attr.classCode == kClassFigure) continue;
        if (f->attr.areaType == kAreaTable && f->attr.classCode == kClassGroup) {
            for (const Fld* c = f->cells ? f->cells->next : nullptr; c && c != f->cells; c = c->next)
                if (const Recg* box = boxInLines(c->lines, rect)) return box;
            continue;
        }
        if (const Recg* box = boxInLines(f->lines, rect)) return box;
    }
    return nullptr;
}

}  // namespace

void setTypefaceWords(TextChar* records, int count, const TextRect* rects, int rectCount, const Fld* fields) {
    std::int16_t lineClass = 0;
    std::int16_t areaClass = 0;
    for (int i = 0; i < count; ++i) {
        TextChar& record = records[i];
        if (record.leadByte == 0 && record.codeByte == kTextLineBoundary) {
            record.typeface = lineClass;
        } else if (record.leadByte == 0 && record.codeByte == kTextAreaEnd) {
            record.typeface = areaClass;
        } else if (record.rectIndex > 0 && record.rectIndex <= rectCount) {
            const Recg* box = boxWithRect(fields, rects[record.rectIndex]);
            // The added 1 keeps 0 free for "no box": class 0 is stored as 1.
            record.typeface = box ? static_cast<std::int16_t>(box->charClass + 1) : 0;
            // An unmatched character leaves the running classes alone, so the next mark still
            // takes those of the last matched one.
            if (box == nullptr) continue;
            lineClass = static_cast<std::int16_t>(box->lineClass + 1);
            areaClass = static_cast<std::int16_t>(box->areaClass + 1);
        }
    }
}

}  // namespace ostrane
