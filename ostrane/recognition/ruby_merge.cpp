// Ruby lines merged into their base lines: each run of ruby characters goes
// behind the base characters it stands over, framed by the ruby marks, so
// that the text reads "base mark, base, start mark, ruby, end mark".
#include <cstdint>
#include <vector>

#include "records/layout_lists.h"  // for removeLine, freeRecgBp
#include "records/status.h"        // for kOutOfMemory
#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "recognition/ruby_marks.h"
#include "recognition/text_finish.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

bool isKanji(std::uint16_t c) { return (c >= 0x889F && c <= 0x9872) || (c >= 0x989F && c <= 0xEA9F); }

// Along the line: horizontal lines run in x, vertical lines in y.
struct Axis {
    bool horizontal;
    int start(const Recg& r) const { return horizontal ? r.left : r.top; }
    int end(const Recg& r) const { return horizontal ? r.right : r.bottom; }
    bool overlap(const Recg& a, const Recg& b) const { return start(a) <= end(b) && start(b) <= end(a); }
};

bool hasResult(const FldLine& line) { return line.chars != nullptr && line.chars->next != line.chars; }

bool onlySpaces(const FldLine& line) {
    for (const Recg* r = line.chars->next; r != line.chars; r = r->next)
        if (r->codes[0] != kFullwidthSpace) return false;
    return true;
}

void unlink(Recg* r) {
    r->prev->next = r->next;
    r->next->prev = r->prev;
}

void linkAfter(Recg* anchor, Recg* r) {
    r->prev = anchor;
    r->next = anchor->next;
    anchor->next->prev = r;
    anchor->next = r;
}

// Inserted spaces are no ruby.
void removeSpaces(FldLine& ruby) {
    for (Recg* r = ruby.chars->next; r != ruby.chars; r = r->next)
        if (r->codes[0] == kFullwidthSpace && r->scores[0] == 0) r = freeRecgBp(r);
}

struct BaseRun {
    Recg* first;
    Recg* last;
};

// The base characters the ruby character r stands over.
BaseRun findBaseRun(const Recg& r, const FldLine& base, const FldLine& ruby, Axis axis) {
    const Recg* head = base.chars;
    Recg* first = nullptr;
    for (Recg* b = head->next; b != head && first == nullptr; b = b->next)
        if (isKanji(b->codes[0]) && (axis.overlap(*b, r) || axis.start(*b) > axis.start(r))) first = b;
    if (first == nullptr) {
        // No kanji: the last character under the ruby, else the next one.
        for (Recg* b = head->next; b != head; b = b->next)
            if (axis.overlap(*b, r)) first = b;
        for (Recg* b = head->next; b != head && first == nullptr; b = b->next)
            if (axis.start(*b) > axis.start(r)) first = b;
        if (first == nullptr) first = head->prev;
        return {first, first};
    }
    Recg* last = first;
    while (last->next != head && isKanji(last->next->codes[0])) {
        bool covered = false;
        for (const Recg* q = &r; q != ruby.chars && !covered; q = q->next) covered = axis.overlap(*q, *last->next);
        if (!covered) break;
        last = last->next;
    }
    return {first, last};
}

// The last ruby character of the run starting at r over the base run.
Recg* rubyRunEnd(Recg* r, const BaseRun& run, const FldLine& base, const FldLine& ruby, Axis axis) {
    Recg* last = ruby.chars->prev;
    if (run.last->next == base.chars) return last;
    const Recg* after = run.last->next;
    const int edge = isKanji(after->codes[0]) ? axis.end(*run.last) : axis.end(*after);
    Recg* end = r;
    while (end->next != ruby.chars && axis.start(*end->next) <= edge) end = end->next;
    return end;
}

// Mark records before next; false when memory ran out.
bool insertMarks(Recg* next, const std::vector<std::uint16_t>& codes) {
    for (std::uint16_t code : codes)
        if (insertCodeRecord(next, code) == nullptr) return false;
    return true;
}

// Places one ruby run; returns 1, or kOutOfMemory.
int placeRubyRun(Recg* first, Recg* last, const BaseRun& run, const RubyMarks& marks) {
    if (!insertMarks(run.first, marks.base)) return kOutOfMemory;
    Recg* anchor = run.last;
    for (Recg* r = first;;) {
        Recg* following = r->next;
        unlink(r);
        linkAfter(anchor, r);
        anchor = r;
        if (r == last) break;
        r = following;
    }
    if (!insertMarks(first, marks.start) || !insertMarks(last->next, marks.end)) return kOutOfMemory;
    return 1;
}

// Merges ruby line into base; *rubyUsed tells whether the ruby line is to go.
int mergeRubyLine(FldLine& ruby, FldLine& base, const RubyMarks& marks, Axis axis, bool* rubyUsed) {
    *rubyUsed = false;
    removeSpaces(ruby);
    while (ruby.chars->next != ruby.chars) {
        Recg* r = ruby.chars->next;
        const BaseRun run = findBaseRun(*r, base, ruby, axis);
        const bool atBaseEnd = run.last->next == base.chars;
        if (const int result = placeRubyRun(r, rubyRunEnd(r, run, base, ruby, axis), run, marks); result < 1)
            return result;
        if (atBaseEnd) break;
    }
    *rubyUsed = true;
    return 1;
}

}  // namespace

int mergeRubyText(Fld* field) {
    if (field == nullptr || field->attr.insertRuby != 1 || isEuropeanText(*field)) return 1;
    if (field->lines == nullptr || field->lines->next == field->lines || field->lines->next->next == field->lines)
        return 1;
    const RubyMarks marks = loadRubyMarks();
    const Axis axis{isHorizontal(*field)};
    FldLine* head = field->lines;
    for (FldLine* line = head->next; line != head && line->next != head; line = line->next) {
        FldLine* base = line->next;
        if (line->flag != kRubyLine || !hasResult(*line) || !hasResult(*base) || onlySpaces(*base)) continue;
        bool rubyUsed = false;
        if (const int result = mergeRubyLine(*line, *base, marks, axis, &rubyUsed); result < 1) return result;
        if (rubyUsed) line = removeLine(line);
    }
    return 1;
}

}  // namespace ostrane
