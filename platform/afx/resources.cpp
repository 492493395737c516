/*
 * Keeps one process-wide set of id maps, one map per resource kind, which the register functions
 * fill and the find functions read under a single lock. Since the kinds have separate maps, a menu
 * and an accelerator table can share an id. The maps hold pointers and spans to the caller's data,
 * not copies.
 */
#include "resources.h"

#include <map>
#include <mutex>

namespace {

struct ResourceTables {
    std::mutex lock;
    std::map<UINT, const char*> strings;
    std::map<UINT, std::span<const AFX_MENU_ITEM>> menus;
    std::map<UINT, std::span<const ACCEL>> accelerators;
    std::map<UINT, const DialogTemplate*> dialogs;
};

ResourceTables& tables()
{
    // Built on first use, so a registration that runs from another file's static initialiser still
    // finds a constructed table.
    static ResourceTables instance;
    return instance;
}

template <typename Map, typename Value>
void addFirst(Map& map, UINT id, Value value)
{
    // try_emplace leaves an existing entry alone; this is what makes the first registration win.
    map.try_emplace(id, value);
}

template <typename Map>
auto find(Map& map, UINT id) -> typename Map::mapped_type
{
    const auto it = map.find(id);
    // A missing id yields a value-initialised result: nullptr for strings and dialogs, an empty
    // span for menus and accelerators.
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

void AfxRegisterStringTable(std::span<const AFX_STRING_ENTRY> table)
{
    ResourceTables& t = tables();
    // Held for the whole loop, so a lookup on another thread sees either none or all of this
    // table's new strings.
    std::lock_guard guard(t.lock);
    for (const AFX_STRING_ENTRY& entry : table)
        addFirst(t.strings, entry.id, entry.text);
}

LPCTSTR AfxFindStringResource(UINT id)
{
    ResourceTables& t = tables();
    std::lock_guard guard(t.lock);
    return find(t.strings, id);
}

void AfxRegisterMenu(UINT id, std::span<const AFX_MENU_ITEM> items)
{
    ResourceTables& t = tables();
    std::lock_guard guard(t.lock);
    addFirst(t.menus, id, items);
}

std::span<const AFX_MENU_ITEM> AfxFindMenuResource(UINT id)
{
    ResourceTables& t = tables();
    std::lock_guard guard(t.lock);
    return find(t.menus, id);
}

void AfxRegisterAccelerators(UINT id, std::span<const ACCEL> table)
{
    ResourceTables& t = tables();
    std::lock_guard guard(t.lock);
    addFirst(t.accelerators, id, table);
}

std::span<const ACCEL> AfxFindAcceleratorResource(UINT id)
{
    ResourceTables& t = tables();
    std::lock_guard guard(t.lock);
    return find(t.accelerators, id);
}

void AfxRegisterDialogTemplate(UINT id, const DialogTemplate& dialog)
{
    ResourceTables& t = tables();
    std::lock_guard guard(t.lock);
    addFirst(t.dialogs, id, &dialog);
}

const DialogTemplate* AfxFindDialogResource(UINT id)
{
    ResourceTables& t = tables();
    std::lock_guard guard(t.lock);
    return find(t.dialogs, id);
}
