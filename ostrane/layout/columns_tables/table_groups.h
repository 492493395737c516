// Walks over the table groups of a field list and their cells, and a cell
// looked up by its row and column.
#pragma once

#include <cstdint>
#include <vector>

#include "fld.h"
#include "fld_attr.h"

namespace ostrane {

inline bool hasCells(const Fld& field) { return field.cells != nullptr && field.cells->next != field.cells; }

inline bool isTableGroup(const Fld& field) { return field.attr.classCode == kClassGroup && hasCells(field); }

// Calls visit(group) for every table group of list that has cells, in list order.
template <typename Visit>
void forEachTableGroup(Fld* list, Visit visit) {
    if (list == nullptr) return;
    for (Fld* f = list->next; f != list; f = f->next) {
        if (isTableGroup(*f)) visit(*f);
    }
}

// Calls visit(cell) for every cell of group, in list order.
template <typename Visit>
void forEachCell(Fld& group, Visit visit) {
    if (group.cells == nullptr) return;
    for (Fld* c = group.cells->next; c != group.cells; c = c->next) visit(*c);
}

// The cells of one group by row and column (both from 1); the first cell
// in list order wins a place two cells claim.
class CellIndex {
public:
    explicit CellIndex(Fld& group) {
        forEachCell(group, [&](Fld& c) {
            rows_ = c.order > rows_ ? c.order : rows_;
            columns_ = c.column > columns_ ? c.column : columns_;
        });
        cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), nullptr);
        forEachCell(group, [&](Fld& c) {
            if (c.order < 1 || c.column < 1) return;
            Fld*& slot = cells_[index(c.order, c.column)];
            if (slot == nullptr) slot = &c;
        });
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The cell at row, column, or null outside the grid or where none is.
    Fld* at(int row, int column) const {
        if (row < 1 || column < 1 || row > rows_ || column > columns_) return nullptr;
        return cells_[index(row, column)];
    }

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column - 1);
    }
    int rows_ = 0, columns_ = 0;
    std::vector<Fld*> cells_;
};

}  // namespace ostrane
