// Space insertion over a field: which lines get which spaces.
#include <cstdint>

#include "fld.h"
#include "fld_line.h"
#include "layout_result.h"
#include "recognition/spaces_line.h"
#include "recognition/text_finish.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

// Separator flag (kept in the class byte of separator records): a dotted line.
constexpr std::uint8_t kDottedSeparator = 0x10;

bool overlaps(const Fld& a, const Fld& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool dottedSeparatorCrosses(const Fld* separators, const Fld& field) {
    if (separators == nullptr) return false;
    for (const Fld* s = separators->next; s != separators; s = s->next)
        if ((s->attr.classCode & kDottedSeparator) != 0 && overlaps(*s, field)) return true;
    return false;
}

// A dotted line through an automatic area stands for a layout the spaces
// would misread (leaders, tables drawn with dots): such fields get none.
bool spacesSuppressedBySeparators(const Fld& field, const LayoutResult* layout) {
    if (field.attr.areaType != kAreaTable || layout == nullptr) return false;
    if (isHorizontal(field) && field.attr.vDottedLines == 0)
        return dottedSeparatorCrosses(layout->vertSeparators, field);
    if (field.attr.hDottedLines != 0) return false;
    return dottedSeparatorCrosses(layout->horzSeparators, field);
}

int insertLineSpaces(FldLine* line, const Fld& field, const CPICT_INFO* image) {
    const int classCode = field.attr.classCode;
    if (!isHorizontal(field)) {
        if (const int result = insertGapSpacesV(line, classCode); result < 1) return result;
        return insertIndentSpacesV(line, field);
    }
    const int gaps = isEuropeanText(field) ? insertWordSpaces(line, image) : insertGapSpaces(line, image, classCode);
    if (gaps < 1) return gaps;
    return insertIndentSpaces(line, field);
}

}  // namespace

int insertBlancCode(Fld* field, const CPICT_INFO* image, const LayoutResult* layoutResult) {
    if (field == nullptr) return 1;
    releaseSegmentationLists(*field);
    if (field->attr.outputBlanks == 0 || field->lines == nullptr) return 1;
    if (spacesSuppressedBySeparators(*field, layoutResult)) return 1;
    const bool rubyMerged = field->attr.insertRuby == 1;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        if (rubyMerged && line->flag == kRubyLine) continue;
        if (const int result = insertLineSpaces(line, *field, image); result < 1) return result;
    }
    return 1;
}

}  // namespace ostrane
