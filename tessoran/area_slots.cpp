/*
 * Numbers the areas of a linked field list in one pass and finds an area by its zone number. The
 * slots point at the caller's fields, which must outlive them.
 */
#include "area_slots.h"

namespace tessoran {

bool isTableField(const Fld& field) { return field.attr.classCode == kClassGroup; }
bool isFigure(const Fld& field) { return field.attr.classCode == kClassFigure || field.attr.areaType == kAreaFigure; }

std::vector<AreaSlot> areaSlots(Fld* first, int count) {
    std::vector<AreaSlot> slots;
    int position = 0, zone = 0;
    Fld* field = first;
    for (int i = 0; i < count && field != nullptr; ++i, field = field->next) {
        if (isTableField(*field)) {
            Fld* cells = field->cells;
            if (cells == nullptr) continue;
            // The cells form a ring: its head gets no slot and ends the walk.
            for (Fld* cell = cells->next; cell != cells; cell = cell->next)
                slots.push_back({cell, field, ++position, ++zone});
        } else {
            // A text field, a figure and a table of two cells get positions 1, 2, 3, 4 and zones
            // 1, 0, 2, 3.
            slots.push_back({field, nullptr, ++position, isFigure(*field) ? 0 : ++zone});
        }
    }
    return slots;
}

const AreaSlot* slotOfZone(const std::vector<AreaSlot>& slots, int zone) {
    for (const AreaSlot& slot : slots)
        if (slot.zone == zone) return &slot;
    return nullptr;
}

}  // namespace tessoran
