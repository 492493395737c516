// The character-kind dialogs of template fields: what they list and what
// their confirmation writes. The dialogs on the screen edit the forms built
// here.
#include "api/char_kind_areas.h"

#include <cstring>
#include <string>

#include "api/char_kind_files.h"  // for userCharKindIndex, kCharKindEntryBytes
#include "api/screen.h"
#include "api/template_store.h"
#include "codepage.h"  // for win::sjisToUtf8, win::utf8ToSjis
#include "fld.h"
#include "globalmem.h"
#include "ostrane/ostrane.h"  // for GetTitleList, CharSpecset
#include "records/library_state.h"
#include "records/status.h"

namespace ostrane {

namespace {

constexpr char kTableAreaCaption[] = "表領域の文字種";
// The table editor's mode that picks a table for use.
constexpr int kCharKindPickMode = 5;

// The catalogue the dialogs list: the one the library was started with,
// else the one the table editor used last.
std::string charKindIndexPath() {
    const char* kept = libraryState().keptPath;
    return kept[0] != '\0' ? std::string(kept) : userCharKindIndex();
}

// The tables of both catalogues by GetTitleList; none when it fails.
CharKindTitles charKindTitles() {
    CharKindTitles titles;
    HGLOBAL block = nullptr;
    const int count = GetTitleList(charKindIndexPath().c_str(), &block);
    if (count <= 0 || block == nullptr) return titles;
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = bytes + static_cast<std::size_t>(i) * kCharKindEntryBytes;
        const auto number = static_cast<std::int16_t>(entry[0] | entry[1] << 8);
        const auto* title = reinterpret_cast<const char*>(entry + 2);
        titles.emplace_back(number, win::sjisToUtf8(std::string(title, strnlen(title, kCharKindTitleBytes))));
    }
    GlobalUnlock(block);
    GlobalFree(block);
    return titles;
}

// "参照...": the table editor picking a table, starting at title.
std::string pickTable(HWND dialog, const std::string& title) {
    char chosen[kCharKindPathMax + 1] = {};
    const std::string stored = win::utf8ToSjis(title);
    std::strncpy(chosen, stored.c_str(), kCharKindPathMax);
    if (CharSpecset(dialog, charKindIndexPath().c_str(), chosen, kCharKindPickMode) != 1) return {};
    return win::sjisToUtf8(chosen);
}

}  // namespace

int openAreaKindDialog(HWND owner, std::int16_t& kinds, std::int16_t& table, const char* caption) {
    const ScreenCalls* shown = screen();
    if (shown == nullptr || shown->runAreaKindBox == nullptr) return -1;
    AreaKindForm form;
    form.caption = caption != nullptr ? caption : "";
    form.kinds = kinds;
    form.table = table;
    form.tables = charKindTitles();
    form.pick = pickTable;
    if (shown->runAreaKindBox(owner, &form) != 1) return 0;
    kinds = form.kinds;
    table = form.table;
    return 1;
}

int openTableKindDialog(HWND owner, const TemplateStore* store, int slot, int ordinal, Fld* userFields, Fld& field) {
    const ScreenCalls* shown = screen();
    if (shown == nullptr || shown->runTableKindBox == nullptr) return -1;
    TableKindForm form;
    const int found = store == nullptr
                          ? collectCellKinds(userFields, ordinal, form.rows, form.columns, form.cells)
                          : store->readTableSection(slot, ordinal, form.rows, form.columns, form.cells);
    if (found != kSuccess)
        return openAreaKindDialog(owner, field.attr.charKinds[0], field.attr.charKinds[1], kTableAreaCaption);
    form.tables = charKindTitles();
    form.pick = pickTable;
    if (shown->runTableKindBox(owner, &form) != 1) return 0;
    const int written = store == nullptr ? applyCellKinds(userFields, ordinal, form.rows, form.columns, form.cells)
                                         : store->writeTableSection(slot, ordinal, form.cells);
    return written == kSuccess ? 1 : written;
}

}  // namespace ostrane
