// Menus and accelerators built from resource data. Every command item is a
// QAction carrying its command id; before a menu shows, the update handlers
// of its owner window run through CCmdUI.
#pragma once

#include <memory>
#include <vector>

#include "windef.h"

class CWnd;
class QMenu;
class QMenuBar;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Builds the menu registered under id: its top-level popups become this
    // menu's submenus. FALSE when no menu has id.
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    // The submenu at position, owned by this menu, at any level of a loaded
    // menu; nullptr when the item there is not a popup.
    CMenu* GetSubMenu(int position) const;
    UINT GetMenuItemCount() const;
    // 0 for separators, 0xFFFFFFFF for popups, as the original.
    UINT GetMenuItemID(int position) const;
    // Shows the menu at the screen point; the chosen command goes to owner
    // as WM_COMMAND after the menu closes, or with TPM_RETURNCMD is
    // returned instead (0 when nothing was chosen).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT unused = nullptr);

    QMenu* menu() const { return m_menu; }

private:
    // Gives every item of the menu, at every level, its submenu place.
    void wrapSubMenus();

    QMenu* m_menu = nullptr;
    std::vector<std::unique_ptr<CMenu>> m_subMenus;
    bool m_ownsMenu = false;
};

// Fills bar with the popups of the menu registered under id; commands go to
// owner. FALSE when no menu has id.
BOOL AfxBuildMenuBar(QMenuBar* bar, UINT id, CWnd* owner);
// Makes the accelerator table registered under id work in owner's window:
// each key sends WM_COMMAND (code 1) to owner. FALSE when no table has id.
BOOL AfxInstallAccelerators(CWnd* owner, UINT id);
// Takes every accelerator table installed in owner's window away again (a
// window swaps its table by removing the old one and installing the new).
void AfxRemoveAccelerators(CWnd* owner);
