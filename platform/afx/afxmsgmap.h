// Message maps: each class that handles messages or commands declares a
// static table of entries; lookups walk from the most derived class's table
// to its bases', so a derived class's handler wins and a base class's handler
// still serves what the derived class leaves out.
//
// Use in the class:        DECLARE_MESSAGE_MAP()
// and in its source file:  BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//                              ON_WM_PAINT()
//                              ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
//                              ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
//                              ON_MESSAGE(WM_APP + 1, OnMyMessage)
//                              ON_REGISTERED_MESSAGE(g_myRegisteredMessage, OnMyMessage)
//                          END_MESSAGE_MAP()
// Each entry holds a small thunk that unpacks wParam and lParam into the
// handler's arguments, as the original message crackers do.
#pragma once

#include "afxmsg.h"    // for WM_*, notification codes
#include "afxtypes.h"  // for CPoint, used by the crackers

class CCmdTarget;
class CCmdUI;

using AFX_MSG_THUNK = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;                   // WM_* or AFX_REGISTERED_MESSAGE
    UINT nCode;                      // WM_COMMAND: notification code or CN_UPDATE_COMMAND_UI
    UINT nID;                        // WM_COMMAND: first and last command id served
    UINT nLastID;
    const UINT* pRegisteredMessage;  // AFX_REGISTERED_MESSAGE: the variable holding the id
    AFX_MSG_THUNK pfn;               // nullptr ends a table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // nullptr at the root
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled instead of calling the handler when a caller only asks whether a
// command has one (see CCmdTarget::OnCmdMsg).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
// Stands for "the message whose id the entry's variable holds".
constexpr UINT AFX_REGISTERED_MESSAGE = 0xC000;

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const AFX_MSGMAP* GetThisMessageMap();             \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                     \
    {                                                                                   \
        using ThisClass [[maybe_unused]] = theClass;                                    \
        using TheBaseClass = baseClass;                                                 \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                               \
            {0, 0, 0, 0, nullptr, nullptr}};                                            \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
        return &messageMap;                                                             \
    }

#define AFX_THIS(t) static_cast<ThisClass*>(t)
#define AFX_MSG_ENTRY(message, call) \
    {message, 0, 0, 0, nullptr, [](CCmdTarget* t, [[maybe_unused]] WPARAM w, [[maybe_unused]] LPARAM l) -> LRESULT { call; }},

// Window messages with fixed handler names.
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, AFX_THIS(t)->OnPaint(); return 0)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, AFX_THIS(t)->OnClose(); return 0)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, AFX_THIS(t)->OnDestroy(); return 0)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, AFX_THIS(t)->OnTimer(static_cast<UINT_PTR>(w)); return 0)
#define ON_WM_SIZE() \
    AFX_MSG_ENTRY(WM_SIZE, AFX_THIS(t)->OnSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return 0)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, AFX_THIS(t)->OnMove(GET_X_LPARAM(l), GET_Y_LPARAM(l)); return 0)
#define AFX_MOUSE_ENTRY(message, handler) \
    AFX_MSG_ENTRY(message, AFX_THIS(t)->handler(static_cast<UINT>(w), CPoint(l)); return 0)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEWHEEL()                                                                             \
    AFX_MSG_ENTRY(WM_MOUSEWHEEL, return AFX_THIS(t)->OnMouseWheel(LOWORD(w), static_cast<short>(HIWORD(w)), \
                                                                  CPoint(l)))
#define AFX_KEY_ENTRY(message, handler) \
    AFX_MSG_ENTRY(message, AFX_THIS(t)->handler(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return 0)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_CONTEXTMENU() \
    AFX_MSG_ENTRY(WM_CONTEXTMENU, AFX_THIS(t)->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)), CPoint(l)); return 0)
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, AFX_THIS(t)->OnDropFiles(reinterpret_cast<HDROP>(w)); return 0)

// Any message, registered or not: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, handler) AFX_MSG_ENTRY(message, return AFX_THIS(t)->handler(w, l))
#define ON_REGISTERED_MESSAGE(idVariable, handler)                                            \
    {AFX_REGISTERED_MESSAGE, 0, 0, 0, &idVariable,                                            \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return AFX_THIS(t)->handler(w, l); }},

// Commands and control notifications (WM_COMMAND).
#define AFX_COMMAND_ENTRY(code, first, last, call)                                  \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), nullptr, \
     [](CCmdTarget* t, [[maybe_unused]] WPARAM w, [[maybe_unused]] LPARAM l) -> LRESULT { call; return 0; }},
#define ON_COMMAND(id, handler) AFX_COMMAND_ENTRY(CN_COMMAND, id, id, AFX_THIS(t)->handler())
#define ON_COMMAND_RANGE(first, last, handler) \
    AFX_COMMAND_ENTRY(CN_COMMAND, first, last, AFX_THIS(t)->handler(static_cast<UINT>(w)))
#define ON_UPDATE_COMMAND_UI(id, handler) \
    AFX_COMMAND_ENTRY(CN_UPDATE_COMMAND_UI, id, id, AFX_THIS(t)->handler(reinterpret_cast<CCmdUI*>(l)))
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, handler) \
    AFX_COMMAND_ENTRY(CN_UPDATE_COMMAND_UI, first, last, AFX_THIS(t)->handler(reinterpret_cast<CCmdUI*>(l)))
#define ON_CONTROL(code, id, handler) AFX_COMMAND_ENTRY(code, id, id, AFX_THIS(t)->handler())
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
#define ON_EN_CHANGE(id, handler) ON_CONTROL(EN_CHANGE, id, handler)
#define ON_CBN_SELCHANGE(id, handler) ON_CONTROL(CBN_SELCHANGE, id, handler)
#define ON_LBN_SELCHANGE(id, handler) ON_CONTROL(LBN_SELCHANGE, id, handler)
#define ON_LBN_DBLCLK(id, handler) ON_CONTROL(LBN_DBLCLK, id, handler)
