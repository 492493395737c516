// The areas of a field group in the order the server reads them: every
// field, and every cell of a table field, takes the next area position;
// every area but a figure also takes the next zone number, which is the
// engine's zone index plus 1 (plus the zones of earlier batches).
#pragma once

#include <vector>

#include "fld.h"

namespace tessoran {

struct AreaSlot {
    Fld* field;   // the field, or the cell of a table
    Fld* table;   // the table field of a cell; null otherwise
    int position; // area position, from 1
    int zone;     // zone number, from 1; 0 for a figure
};

bool isTableField(const Fld& field);
bool isFigure(const Fld& field);
// Slots of count fields from first on.
std::vector<AreaSlot> areaSlots(Fld* first, int count);
// The slot of a zone number; null when no slot has it.
const AreaSlot* slotOfZone(const std::vector<AreaSlot>& slots, int zone);

// Field values as the conversion reads them.
inline bool isAutomaticArea(const Fld& field) { return field.attr.areaType == kAreaTable; }
inline bool isTextArea(const Fld& field) { return field.attr.areaType == kAreaText; }
inline bool isExcludedArea(const Fld& field) { return field.attr.areaType == kAreaExcluded; }
inline bool isVertical(const Fld& field) { return field.attr.direction == 1; }

}  // namespace tessoran
