/*
 * Turns menu and accelerator resources into Qt actions and shortcuts that end as WM_COMMAND for an
 * owner window. addItems walks the flat item array and recurses for popups, both for a loaded
 * CMenu and for a menu bar. The owner travels as a window handle: a menu bar's items get it when
 * they are built, while a loaded menu gets it only when TrackPopupMenu shows it. CMenu wraps the
 * built QMenu in a tree of places, one for each item, of which only the root deletes anything.
 */
#include "menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QString>
#include <span>

#include "commandactions.h"
#include "keymap.h"
#include "messagepump.h"
#include "resources.h"
#include "wnd.h"

namespace {

const char* const kMenuOwner = "afxOwner";

// The window whose update handlers run when menu (or a submenu) shows.
void setMenuOwner(QMenu* menu, HWND owner)
{
    // The handle is kept as a number in a dynamic property, so a menu that is already built can be
    // given another owner later.
    menu->setProperty(kMenuOwner, QVariant::fromValue(reinterpret_cast<qulonglong>(owner)));
    for (QAction* action : menu->actions())
        if (action->menu())
            setMenuOwner(action->menu(), owner);
}

HWND menuOwner(const QMenu* menu)
{
    return reinterpret_cast<HWND>(menu->property(kMenuOwner).value<qulonglong>());
}

// Adds items up to the EndPopup that closes the current level; returns the
// position after it. With owner 0 (a loaded CMenu) the items send nothing
// themselves: TrackPopupMenu hands on the chosen command.
size_t addItems(QWidget* target, std::span<const AFX_MENU_ITEM> items, size_t position, HWND owner)
{
    // The nesting is in the order of the array. For Popup, Item, EndPopup, Item, the call for the
    // popup starts at position 1 and returns 3, so the last item lands in the outer target again.
    while (position < items.size()) {
        const AFX_MENU_ITEM& item = items[position++];
        switch (item.kind) {
        case AfxMenuItemKind::EndPopup:
            return position;
        case AfxMenuItemKind::Separator: {
            auto* separator = new QAction(target);
            separator->setSeparator(true);
            target->addAction(separator);
            break;
        }
        case AfxMenuItemKind::Popup: {
            auto* popup = new QMenu(QString::fromUtf8(item.text), target);
            // The owner is read when the popup opens, not captured here, because a loaded menu is
            // built with a null owner and learns the real one in TrackPopupMenu.
            QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] { updateMenuCommands(popup, menuOwner(popup)); });
            setMenuOwner(popup, owner);
            position = addItems(popup, items, position, owner);
            target->addAction(popup->menuAction());
            break;
        }
        case AfxMenuItemKind::Item: {
            QAction* action = createCommandAction(target, item.id, QString::fromUtf8(item.text), owner);
            action->setEnabled(!(item.flags & MF_GRAYED));
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            target->addAction(action);
            break;
        }
        }
    }
    return position;
}

QKeySequence keyOf(const ACCEL& accel)
{
    // Qt's key codes for letters are those of the capitals, so a character entry is raised to
    // upper case first: 'a' and 'A' both give 0x41. With FCONTROL added, either one means Ctrl+A.
    int key = (accel.fVirt & FVIRTKEY) ? qtKeyFromVirtualKey(accel.key) : QChar(accel.key).toUpper().unicode();
    if (accel.fVirt & FCONTROL)
        key |= Qt::ControlModifier;
    if (accel.fVirt & FSHIFT)
        key |= Qt::ShiftModifier;
    if (accel.fVirt & FALT)
        key |= Qt::AltModifier;
    return QKeySequence(key);
}

}  // namespace

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT id)
{
    const std::span<const AFX_MENU_ITEM> items = AfxFindMenuResource(id);
    if (items.empty())
        return FALSE;
    // The old menu goes only once the new one is found, so a failed load leaves the current menu
    // usable.
    DestroyMenu();
    m_menu = new QMenu;
    m_ownsMenu = true;
    addItems(m_menu, items, 0, nullptr);
    wrapSubMenus();
    return TRUE;
}

void CMenu::wrapSubMenus()
{
    // One place per item, so that positions count separators and commands
    // too; popups at every level are reachable by position.
    for (QAction* action : m_menu->actions()) {
        // A separator or command gets a wrapper whose m_menu is null; it only holds the position.
        // Wrappers keep m_ownsMenu false, because each popup is a Qt child of the menu above it
        // and dies with that menu.
        auto sub = std::make_unique<CMenu>();
        sub->m_menu = action->menu();
        if (sub->m_menu)
            sub->wrapSubMenus();
        m_subMenus.push_back(std::move(sub));
    }
}

BOOL CMenu::DestroyMenu()
{
    if (!m_menu)
        return FALSE;
    // The wrappers point into the tree of QMenus, so they are dropped before the root deletes that
    // tree.
    m_subMenus.clear();
    if (m_ownsMenu)
        delete m_menu;
    m_menu = nullptr;
    m_ownsMenu = false;
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    if (position < 0 || static_cast<size_t>(position) >= m_subMenus.size())
        return nullptr;
    CMenu* sub = m_subMenus[static_cast<size_t>(position)].get();
    return sub->m_menu ? sub : nullptr;
}

UINT CMenu::GetMenuItemCount() const
{
    return m_menu ? static_cast<UINT>(m_menu->actions().size()) : 0xFFFFFFFF;
}

UINT CMenu::GetMenuItemID(int position) const
{
    if (!m_menu || position < 0 || position >= m_menu->actions().size())
        return 0;
    const QAction* action = m_menu->actions().at(position);
    return action->menu() ? 0xFFFFFFFF : commandIdOf(action);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT)
{
    if (!m_menu || !owner)
        return FALSE;
    // The items of a loaded menu belong to no window: the chosen command is
    // taken from exec and reaches the owner once, after the menu closes.
    setMenuOwner(m_menu, owner->m_hWnd);
    // The root made by LoadMenu has no aboutToShow connection, so its items are brought up to date
    // here; nested popups do it as they open.
    updateMenuCommands(m_menu, owner->m_hWnd);
    QAction* chosen = m_menu->exec(QPoint(x, y));
    const UINT id = chosen && !chosen->menu() ? commandIdOf(chosen) : 0;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    // Posting lets this call return before the command's handler runs.
    if (id != 0)
        owner->PostMessage(WM_COMMAND, id, 0);
    return TRUE;
}

BOOL AfxBuildMenuBar(QMenuBar* bar, UINT id, CWnd* owner)
{
    const std::span<const AFX_MENU_ITEM> items = AfxFindMenuResource(id);
    if (items.empty() || !bar || !owner)
        return FALSE;
    addItems(bar, items, 0, owner->m_hWnd);
    return TRUE;
}

// Names the shortcuts that accelerator tables install, so that they can be
// told from a window's other shortcuts.
const char* const kAcceleratorName = "afx-accelerator";

BOOL AfxInstallAccelerators(CWnd* owner, UINT id)
{
    const std::span<const ACCEL> table = AfxFindAcceleratorResource(id);
    if (table.empty() || !owner || !owner->widget())
        return FALSE;
    // The shortcut keeps the handle and looks the window up at each key press, so a window that is
    // gone gets nothing.
    const HWND hwnd = owner->m_hWnd;
    for (const ACCEL& accel : table) {
        auto* shortcut = new QShortcut(keyOf(accel), owner->widget());
        shortcut->setObjectName(kAcceleratorName);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT command = accel.cmd;
        QObject::connect(shortcut, &QShortcut::activated, shortcut, [hwnd, command] {
            // These shortcuts are not made by createCommandAction, so the busy state is tested
            // here at every press.
            if (AfxIsBusy())
                return;
            if (CWnd* wnd = CWnd::FromHandle(hwnd))
                wnd->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(command), 1), 0);
        });
    }
    return TRUE;
}

void AfxRemoveAccelerators(CWnd* owner)
{
    if (!owner || !owner->widget())
        return;
    // Only direct children with the accelerator name are taken: shortcuts of nested widgets and
    // the window's other shortcuts stay.
    const QList<QShortcut*> shortcuts = owner->widget()->findChildren<QShortcut*>(kAcceleratorName, Qt::FindDirectChildrenOnly);
    qDeleteAll(shortcuts);
}
