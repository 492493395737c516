// Dialog data exchange between member variables and controls.
#include <QRadioButton>
#include <QWidget>

#include "buttonstate.h"
#include "controls.h"
#include "cstring.h"
#include "dialog.h"

// A missing control only logs a warning and does not fail the pass, so the DDX_ function that
// asked returns with its value untouched and UpdateData can still succeed. The lookup result
// replaces m_pLastControl even when it is null, which leaves Fail() nothing to focus.
CWnd* CDataExchange::PrepareCtrl(int id)
{
    if (m_failed)
        return nullptr;
    m_pLastControl = m_pDlgWnd->GetDlgItem(id);
    if (!m_pLastControl)
        qWarning("DDX: the dialog has no control %d", id);
    return m_pLastControl;
}

void CDataExchange::Fail()
{
    // Only the first failure moves the focus, so the user lands on the first invalid control.
    if (m_failed)
        return;
    m_failed = true;
    if (m_pLastControl)
        m_pLastControl->SetFocus();
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!m_hWnd)
        return FALSE;
    // The failure flag lives in this object, so each call starts a fresh pass.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.hasFailed();
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    CWnd* control = pDX->PrepareCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    if (!pDX->PrepareCtrl(id))
        return;
    // A negative number survives the trip through UINT: -5 goes out as 4294967291 with the signed
    // flag TRUE, and the cast on saving turns such a value back into -5.
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemInt(id, static_cast<UINT>(value), TRUE);
        return;
    }
    // The member is written only after a successful conversion; otherwise it keeps its old value
    // and the pass fails.
    BOOL translated = FALSE;
    const UINT number = pDX->m_pDlgWnd->GetDlgItemInt(id, &translated, TRUE);
    if (translated)
        value = static_cast<int>(number);
    else
        pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    if (!pDX->PrepareCtrl(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemInt(id, value, FALSE);
        return;
    }
    BOOL translated = FALSE;
    const UINT number = pDX->m_pDlgWnd->GetDlgItemInt(id, &translated, FALSE);
    if (translated)
        value = number;
    else
        pDX->Fail();
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    CWnd* control = pDX->PrepareCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(control->SendMessage(BM_GETCHECK));
    else
        control->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
}

// Collects the group by walking the dialog's child widgets in order, then reads or sets the
// buttons by their index in it. This relies on the children standing in template order.
void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    CWnd* first = pDX->PrepareCtrl(id);
    if (!first || !first->widget())
        return;
    // The group runs from the first button over the following radio buttons
    // in template order, up to the next control that starts a group.
    QList<QRadioButton*> group;
    bool started = false;
    for (QObject* child : pDX->m_pDlgWnd->widget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Children that are not widgets are skipped and do not end the group.
        if (!widget)
            continue;
        if (!started) {
            started = widget == first->widget();
            if (!started)
                continue;
        } else if (widget->property("afxStartsGroup").toBool()) {
            break;
        }
        // Any other kind of widget ends the group too, even without the afxStartsGroup property.
        // If id itself is not a radio button, the group stays empty and saving gives -1.
        auto* radio = qobject_cast<QRadioButton*>(widget);
        if (!radio)
            break;
        group.append(radio);
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (qsizetype i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = static_cast<int>(i);
        return;
    }
    // With value 2 the third button is checked and the others are cleared; -1 matches no index, so
    // it clears the whole group.
    for (qsizetype i = 0; i < group.size(); ++i)
        setButtonChecked(group[i], i == value);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value)
{
    // The cast gives null both for a missing control and for one of another class, and value is
    // then left alone.
    auto* combo = dynamic_cast<CComboBox*>(pDX->PrepareCtrl(id));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate)
        value = combo->GetCurSel();
    else
        combo->SetCurSel(value);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // DoDataExchange runs on every UpdateData, so a control bound by an earlier pass must be
    // skipped here. Binding happens in both directions and bypasses PrepareCtrl, so m_pLastControl
    // does not change.
    if (control.m_hWnd)
        return;
    if (!control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd))
        qWarning("DDX_Control: the dialog has no control %d", id);
}

// Call this right after the DDX_Text of the same control, since both the focus on failure and the
// edit to limit come from m_pLastControl. With maxChars 10, a length of 10 passes and 11 fails.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars)
{
    if (pDX->hasFailed())
        return;
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars)
            pDX->Fail();
    } else if (auto* edit = dynamic_cast<CEdit*>(pDX->m_pLastControl)) {
        edit->SetLimitText(static_cast<UINT>(maxChars));
    }
}
