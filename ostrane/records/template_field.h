// The field record of a template data file: a field's rectangle, its
// registered character boxes, its excluded rectangles, its numbers and its
// attribute block, and its 1730-byte stored form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fld_attr.h"  // for FldAttr, held by value

struct Fld;

namespace ostrane {

class ByteReader;
class ByteWriter;

struct TemplateFieldBox {
    std::int32_t left, top, right, bottom;
};

struct TemplateField {
    static constexpr int kMaxBoxes = 50;

    std::int32_t left, top, right, bottom;
    TemplateFieldBox charBoxes[kMaxBoxes];   // of a fixed-character area, else zero
    std::int16_t charBoxCount;               // 0..50
    TemplateFieldBox exclusions[kMaxBoxes];  // rectangles excluded from recognition
    std::int16_t exclusionCount;             // 0..50
    std::int16_t order, column;
    FldAttr attr;
};

inline constexpr std::size_t kTemplateFieldFormSize = 1730;

// Fills record from field: the rectangle; the first 50 boxes of recgs when
// fixedChars is 1 (none otherwise); the first 50 exclusion rectangles;
// order and column cut to 16 bits; the attribute block with its first two
// bytes set to 1 and the language-detection byte cleared. Unused box slots
// are zero. Returns 1.
int fldToTemplateField(const Fld* field, TemplateField* record);

// Writes the stored form: rectangle at 0, character boxes at 16, their
// count at 816, exclusions at 818, their count at 1618, order and column
// at 1620 and 1622, the 58-byte attribute block at 1624 and zeros in the
// 48 bytes from 1682 on.
void writeTemplateFieldForm(ByteWriter& out, const TemplateField& record);
// Reads the stored form; false when fewer than 1730 bytes are left. The
// counts are taken as stored: the caller checks them against kMaxBoxes.
bool readTemplateFieldForm(ByteReader& in, TemplateField& record);

}  // namespace ostrane
