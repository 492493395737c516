// Resource data compiled into each deliverable as C++ tables, registered at
// start-up and looked up by numeric id: string tables, menus, accelerator
// tables and dialog templates.
//
// Notes:
//  1. Resource texts are UTF-8, like every char text of the framework, and
//     are handed out as they are.
//  2. Tables are not copied: they must live as long as the process (static
//     const arrays). An id registered twice keeps its first registration, so
//     a later module cannot silently replace the program's resources.
#pragma once

#include <span>

#include "windef.h"  // for UINT, WORD, BYTE, LPCTSTR

struct DialogTemplate;

struct AFX_STRING_ENTRY {
    UINT id;
    const char* text;  // UTF-8
};

enum class AfxMenuItemKind { Item, Separator, Popup, EndPopup };

// A menu is a flat list: a Popup item opens a submenu that the following
// items fill until its EndPopup.
struct AFX_MENU_ITEM {
    AfxMenuItemKind kind;
    UINT id;           // command id of an Item
    const char* text;  // UTF-8, '&' before the mnemonic, "\t" before the accelerator text
    UINT flags;        // MF_GRAYED, MF_CHECKED: the state before any update handler runs
};

#define MENU_POPUP(text) {AfxMenuItemKind::Popup, 0, text, 0}
#define MENU_ITEM(id, text) {AfxMenuItemKind::Item, id, text, 0}
#define MENU_ITEM_FLAGS(id, text, flags) {AfxMenuItemKind::Item, id, text, flags}
#define MENU_SEPARATOR() {AfxMenuItemKind::Separator, 0, nullptr, 0}
#define MENU_END() {AfxMenuItemKind::EndPopup, 0, nullptr, 0}

constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_CHECKED = 0x0008;

// Accelerator table entry, as the resource compiler writes it.
struct ACCEL {
    BYTE fVirt;  // FVIRTKEY and modifiers
    WORD key;    // virtual-key code (with FVIRTKEY) or character
    WORD cmd;    // command id sent with WM_COMMAND
};
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

void AfxRegisterStringTable(std::span<const AFX_STRING_ENTRY> table);
// The string with id; nullptr when none is registered.
LPCTSTR AfxFindStringResource(UINT id);

void AfxRegisterMenu(UINT id, std::span<const AFX_MENU_ITEM> items);
// Empty when no menu has id.
std::span<const AFX_MENU_ITEM> AfxFindMenuResource(UINT id);

void AfxRegisterAccelerators(UINT id, std::span<const ACCEL> table);
std::span<const ACCEL> AfxFindAcceleratorResource(UINT id);

void AfxRegisterDialogTemplate(UINT id, const DialogTemplate& dialog);
const DialogTemplate* AfxFindDialogResource(UINT id);
