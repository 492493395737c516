/*
 * Finds laid-out fields and table cells by position or by column and row, gives them character
 * classes, and returns the rectangles to show for them. An area is tied to the layout through
 * laidOutFieldOf, and a table's cells are then walked as a nested list of the same kind. A change
 * goes to the laid-out field, to the area or record, and to the table cells that cellInRange
 * accepts. Laid-out fields whose classes really change lose their reading.
 */
#include "ui/dialogs/char_class_cells.h"

#include "ostrane/ostrane.h"                 // for ForgetFldReading
#include "ui/dialogs/char_class_dialog.h"  // for kClassIndividual, kAllCharClasses

namespace varnel {

namespace {

// The head is only an anchor and is not visited; the walk ends at null or on coming back to it.
// The next link is read after the visit, so visit must leave it intact.
template <typename Visit>
void eachField(Fld* head, Visit&& visit) {
    if (head == nullptr) return;
    for (Fld* f = head->next; f != nullptr && f != head; f = f->next) visit(*f);
}

bool isTable(const Fld& field) { return field.attr.classCode == kClassGroup; }

RECT rectOf(const Fld& f) { return {f.left, f.top, f.right, f.bottom}; }

bool holdsStrictly(const Fld& f, int x, int y) { return f.left < x && x < f.right && f.top < y && y < f.bottom; }

ChosenCell classesOf(const Fld& f, int column, int row) {
    return {column, row, f.attr.charKinds[0] & 0xFF, f.attr.charKinds[1]};
}

// The individual bit is tested in the mask as given, because storing may turn it into 0. Without
// that bit the old charKinds[1] stays.
void give(FldAttr& attr, const ClassChange& change) {
    attr.charKinds[0] = static_cast<std::int16_t>(storedClassMask(change.mask));
    if ((change.mask & kClassIndividual) != 0) attr.charKinds[1] = static_cast<std::int16_t>(change.specNumber);
}

// A laid-out field or cell takes the classes; a reading it had with other
// classes goes, so that the page read again reads it with these.
void giveLaidOut(Fld& field, const ClassChange& change) {
    // Compared in stored form, so giving the same classes again keeps the reading.
    const std::int16_t before[2] = {field.attr.charKinds[0], field.attr.charKinds[1]};
    give(field.attr, change);
    if (field.attr.charKinds[0] != before[0] || field.attr.charKinds[1] != before[1]) ForgetFldReading(&field);
}

}  // namespace

// Ranges include the chosen cell: from column 2, row 3, kColumnDown takes rows 3 and 4 of column 2
// but not row 2.
bool cellInRange(int c, int r, int chosenColumn, int chosenRow, CellRange range) {
    switch (range) {
    case CellRange::kCell: return c == chosenColumn && r == chosenRow;
    case CellRange::kColumn: return c == chosenColumn;
    case CellRange::kColumnDown: return c == chosenColumn && r >= chosenRow;
    case CellRange::kColumnUp: return c == chosenColumn && r <= chosenRow;
    case CellRange::kRow: return r == chosenRow;
    case CellRange::kRowRight: return r == chosenRow && c >= chosenColumn;
    case CellRange::kRowLeft: return r == chosenRow && c <= chosenColumn;
    case CellRange::kAll: return true;
    }
    return false;
}

// The first field whose centre lies in the area, edges included. A field from x 90 to 120 has its
// centre at 105, so an area ending at 100 misses it despite the overlap.
Fld* laidOutFieldOf(Fld* layout, const Fld& area) {
    Fld* found = nullptr;
    eachField(layout, [&](Fld& f) {
        const int x = (f.left + f.right) / 2, y = (f.top + f.bottom) / 2;
        if (found == nullptr && area.left <= x && x <= area.right && area.top <= y && y <= area.bottom) found = &f;
    });
    return found;
}

// Edges don't count, so a point on a border shared by two cells finds neither.
std::optional<ChosenCell> cellAt(Fld* layout, int x, int y) {
    std::optional<ChosenCell> found;
    eachField(layout, [&](Fld& f) {
        if (found) return;
        if (isTable(f)) {
            eachField(f.cells, [&](Fld& cell) {
                if (!found && holdsStrictly(cell, x, y)) found = classesOf(cell, cell.column, cell.order);
            });
        } else if (holdsStrictly(f, x, y)) {
            found = classesOf(f, f.column, f.order);
        }
    });
    return found;
}

std::optional<ChosenCell> tableCell(Fld* layout, const Fld& area, int column, int row) {
    Fld* field = laidOutFieldOf(layout, area);
    if (field == nullptr || !isTable(*field)) return std::nullopt;
    std::optional<ChosenCell> found;
    eachField(field->cells, [&](Fld& cell) {
        if (!found && cell.column == column && cell.order == row) found = classesOf(cell, column, row);
    });
    return found;
}

int storedClassMask(int mask) { return mask == kAllCharClasses ? 0 : mask; }

void applyCellClasses(Fld* layout, Fld* area, FldAttr* record, const ClassChange& change) {
    Fld* field = area != nullptr ? laidOutFieldOf(layout, *area) : nullptr;
    if (field != nullptr) giveLaidOut(*field, change);
    if (area != nullptr) give(area->attr, change);
    else if (record != nullptr) give(*record, change);
    if (field == nullptr || !isTable(*field)) return;
    // A non-null field implies a non-null area. In a text area, a single-cell change stops at the
    // table field and leaves its cells alone.
    if (change.range == CellRange::kCell && area->attr.areaType == kAreaText) return;
    eachField(field->cells, [&](Fld& cell) {
        if (cellInRange(cell.column, cell.order, change.column, change.row, change.range)) giveLaidOut(cell, change);
    });
}

// Without a laid-out table the area's own rectangle stands in, whereas fieldOutline returns
// nothing when no field is found.
std::vector<RECT> rangeRects(Fld* layout, const Fld& area, const ClassChange& change) {
    Fld* field = laidOutFieldOf(layout, area);
    if (field == nullptr || !isTable(*field)) return {rectOf(area)};
    std::vector<RECT> rects;
    eachField(field->cells, [&](Fld& cell) {
        if (cellInRange(cell.column, cell.order, change.column, change.row, change.range)) rects.push_back(rectOf(cell));
    });
    return rects;
}

std::vector<RECT> fieldOutline(Fld* layout, const Fld& area) {
    Fld* field = laidOutFieldOf(layout, area);
    if (field == nullptr) return {};
    if (!isTable(*field)) return {rectOf(*field)};
    std::vector<RECT> rects;
    eachField(field->cells, [&](Fld& cell) { rects.push_back(rectOf(cell)); });
    return rects;
}

}  // namespace varnel
