/*
 * Finds handlers in the message maps and uses them to run commands and refresh menu or toolbar
 * actions. OnCmdMsg looks an id and code up through FindMessageEntry, then either calls the
 * entry's thunk or just reports it. CCmdUI::DoUpdate sends itself through the same route, so an
 * update handler can change the QAction by way of the setters.
 */
#include "cmdtarget.h"

#include <QAction>


const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The null pfn ends the table at once, and the null base map ends the walk through the
    // classes.
    static const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP rootMap = {nullptr, &noEntries[0]};
    return &rootMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    // GetMessageMap is virtual, so the walk starts at the most derived class, and the first match
    // wins.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage == AFX_REGISTERED_MESSAGE) {
                // A variable still holding 0 must not match message 0 (WM_NULL).
                if (*entry->pRegisteredMessage == message && message != 0)
                    return entry;
                continue;
            }
            if (entry->nMessage != message)
                continue;
            // Only WM_COMMAND looks at code and id range. CN_UPDATE_COMMAND_UI (-1) is cast to
            // UINT both in the table and in OnCmdMsg, so the two compare equal.
            if (message != WM_COMMAND || (entry->nCode == code && id >= entry->nID && id <= entry->nLastID))
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!entry)
        return FALSE;
    // A query only: the handler is not run.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = entry;
        return TRUE;
    }
    entry->pfn(this, nID, reinterpret_cast<LPARAM>(pExtra));
    return TRUE;
}

void CCmdUI::Enable(BOOL on)
{
    if (m_pAction)
        m_pAction->setEnabled(on != FALSE);
    // Set even without an action, as it records that enabling was decided.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (!m_pAction)
        return;
    // Must come first, since only a checkable action can show a check.
    m_pAction->setCheckable(true);
    m_pAction->setChecked(check != 0);
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR text)
{
    if (m_pAction)
        m_pAction->setText(QString::fromUtf8(text));
}

void CCmdUI::SetVisible(BOOL visible)
{
    if (m_pAction)
        m_pAction->setVisible(visible != FALSE);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return FALSE;
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        // No update handler ran, so the item is enabled exactly when a command handler exists;
        // passing info keeps that command from being executed here.
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
