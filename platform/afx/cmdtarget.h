// CCmdTarget, the root of everything that receives commands, and CCmdUI,
// through which update handlers enable, check and relabel a command's menu
// items and buttons.
#pragma once

#include "afxmsgmap.h"  // for AFX_MSGMAP, AFX_CMDHANDLERINFO

class QAction;

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Offers a command (CN_COMMAND, a control notification code, or
    // CN_UPDATE_COMMAND_UI with the CCmdUI in pExtra) to this target's map.
    // Returns TRUE when a handler took it. With pHandlerInfo the handler is
    // only looked up and described there, not called. Classes that route
    // further (dialogs to the application, frames to their view and
    // document) override this and call the base first.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The entry, most derived class first, that serves message (and for
    // WM_COMMAND the code and id); nullptr when none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

// Update state of one command for one user-interface element. Menus and
// toolbars fill m_nID and the action; update handlers call the setters.
class CCmdUI {
public:
    CCmdUI() = default;
    CCmdUI(UINT id, QAction* action) : m_nID(id), m_pAction(action) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate (shown checked).
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    // Text in UTF-8; "\t" separates the accelerator text.
    virtual void SetText(LPCTSTR text);
    // Shows or hides the menu item (a list that grows and shrinks in a
    // menu, such as the recent files, hides its unused items).
    virtual void SetVisible(BOOL visible);

    // Runs target's update handler for m_nID. Without one, and when
    // disableIfNoHandler is set, a command that target cannot carry out is
    // disabled, so that menu items without a handler never look usable.
    // Returns TRUE when a handler ran.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;

protected:
    QAction* m_pAction = nullptr;
    BOOL m_bEnableChanged = FALSE;
};
