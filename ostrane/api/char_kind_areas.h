// The character-kind dialogs of one template field: the kinds of an area
// (dialog 107), and those of every cell of a table (dialog 106).
#pragma once

#include <cstdint>

#include "windef.h"  // for HWND

struct Fld;

namespace ostrane {

class TemplateStore;

// The area kind dialog over owner for the two kind words; caption replaces
// its title when not null. 1 after OK (the words are updated), 0 after
// Cancel, -1 when nothing can be shown.
int openAreaKindDialog(HWND owner, std::int16_t& kinds, std::int16_t& table, const char* caption);

// The kinds of the cells of a table field, the ordinal-th table field of its
// template (counting from 0). While registering (store null) the cells are
// those of userFields, otherwise the table section of the slot's data file;
// either gets the cells back after "終了". A table without cells opens the
// area dialog for the field's own words, titled "表領域の文字種".
// 1 after "終了" or OK, 0 after Escape or Cancel, -1 when nothing can be
// shown, or a store code when the cells could not be written back.
int openTableKindDialog(HWND owner, const TemplateStore* store, int slot, int ordinal, Fld* userFields, Fld& field);

}  // namespace ostrane
