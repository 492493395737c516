// CDialog: a dialog built from a dialog template, modal (DoModal) or
// modeless (Create), with the framework's data exchange between member
// variables and controls (DoDataExchange, UpdateData).
#pragma once

#include <memory>

#include "msgbox.h"  // for IDOK, IDCANCEL
#include "wnd.h"     // for CWnd

class CDataExchange;
class CString;
class QWidget;
struct DialogTemplate;
struct DialogState;

class CDialog : public CWnd {
public:
    CDialog();
    // The template registered under templateId.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    // A template given directly; it must outlive the dialog.
    explicit CDialog(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    // Builds the dialog, runs OnInitDialog and its event loop until
    // EndDialog; returns EndDialog's result, -1 when the dialog could not
    // be built.
    virtual INT_PTR DoModal();
    // Builds the dialog modeless; it shows when its template is WS_VISIBLE.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    // Builds the dialog of its template as a child widget of host (a page
    // inside another window), runs OnInitDialog and shows it.
    BOOL CreateInside(QWidget* host);
    // Ends a modal dialog with result; hides a modeless one.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // saveAndValidate TRUE: controls to members; FALSE: members to controls.
    // FALSE when a control holds an invalid value (focus goes to it).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void MapDialogRect(LPRECT rect) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    BOOL build(CWnd* parent);

    std::unique_ptr<DialogState> m_dialog;
};

// Data exchange between a dialog's members and its controls. After the first
// failure the remaining exchanges of the pass do nothing, so that no member
// takes a value past an invalid one; no exception leaves the library.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // The control with id, remembered as the one to focus when a value
    // fails; nullptr once the exchange has failed or without such a control.
    CWnd* PrepareCtrl(int id);
    // Marks the exchange failed (UpdateData returns FALSE) and focuses the
    // control last prepared.
    void Fail();
    bool hasFailed() const { return m_failed; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    CWnd* m_pLastControl = nullptr;

private:
    bool m_failed = false;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// id is the first radio button of a group; value is the index of the checked
// one in the group, -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Index of a combo box's selection, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);
// Binds control, an object of the control's class, to the dialog's control.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Limits the text; a longer value fails on saving.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
