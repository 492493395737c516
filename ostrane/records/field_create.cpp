#include "records/field_create.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "cpict_info.h"
#include "records/field_create_fixed_chars.h"
#include "records/layout_lists.h"
#include "fld.h"

namespace ostrane {

namespace {

struct Corner {
    int x, y;
};

// A user-drawn line keeps its end points: the leftmost end of a mostly
// horizontal line, the topmost end of a mostly vertical one, comes first.
// Extents are compared without sign so that the drawing direction does not
// decide the orientation.
void placeDrawnLine(Fld& f, Corner a, Corner b) {
    const bool wide = std::abs(b.x - a.x) + 1 >= std::abs(b.y - a.y) + 1;
    if (wide ? b.x < a.x : b.y < a.y) std::swap(a, b);
    f.left = a.x;
    f.top = a.y;
    f.right = b.x;
    f.bottom = b.y;
}

void placeArea(Fld& f, Corner a, Corner b) {
    f.left = std::min(a.x, b.x);
    f.right = std::max(a.x, b.x);
    f.top = std::min(a.y, b.y);
    f.bottom = std::max(a.y, b.y);
}

std::uint8_t classForAreaType(std::uint8_t areaType, std::uint8_t givenClass) {
    switch (areaType) {
        case kAreaFigure: return kClassFigure;
        case kAreaTable: return kClassLineOrCell;
        case kAreaDrawnLine: return kClassDrawnLine;
        default: return givenClass;
    }
}

}  // namespace

int setOneField(Fld** list, int x1, int y1, int x2, int y2, const FldAttr& attributes, CPICT_INFO* pageImage) {
    Fld* field = createFld(list);
    if (field == nullptr) return kOutOfMemory;
    if (attributes.areaType == kAreaDrawnLine) {
        placeDrawnLine(*field, {x1, y1}, {x2, y2});
    } else {
        placeArea(*field, {x1, y1}, {x2, y2});
    }
    field->attr = attributes;
    if (attributes.fixedChars == 1) {
        // Only a short memory stops the area; an area without components is kept.
        if (boxFixedCharsOnRegistration(field, pageImage) == kOutOfMemory) return kOutOfMemory;
        field->attr = attributes;
    }
    field->attr.classCode = classForAreaType(attributes.areaType, attributes.classCode);
    return kSuccess;
}

int setPageFld(Fld** list, const FldAttr& attributes, CPICT_INFO* pageImage) {
    const int result =
        setOneField(list, 0, 0, 8 * pageImage->bytesPerRow - 1, pageImage->height - 1, attributes, pageImage);
    if (result != kSuccess) return result;
    setFieldNum(*list);
    return kSuccess;
}

}  // namespace ostrane
