// CWnd's access to the controls of a dialog by control id.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "controls.h"
#include "cstring.h"
#include "windowregistry.h"
#include "wndstate.h"

DWORD CWnd::GetStyle() const
{
    return d->style;
}

// Returns 0 when the dialog has no control with this id, which a caller can't tell from a control
// that answers 0.
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so that a missing control gives an empty text and length 0 instead of the
    // caller's earlier text.
    text.Empty();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPTSTR buffer, int maxCount) const
{
    CWnd* item = GetDlgItem(id);
    if (!item) {
        // The caller's buffer becomes an empty string even without a control; the test keeps a
        // zero-length buffer from being written.
        if (buffer && maxCount > 0)
            buffer[0] = '\0';
        return 0;
    }
    return item->GetWindowText(buffer, maxCount);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    // Set before any parsing, so that each early return below reports failure; a result of 0 alone
    // may also be a real zero.
    if (translated)
        *translated = FALSE;
    CString text;
    GetDlgItemText(id, text);
    text.Trim();
    const char* begin = text;
    // A minus sign is refused here for unsigned reads, since "-0" would parse to 0 and pass the
    // range test.
    if (*begin == '\0' || (!isSigned && *begin == '-'))
        return 0;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // Parsing in 64 bits lets one call serve both ranges: "4294967295" passes as unsigned and
    // fails as signed. Text without digits leaves end at its first character and so fails below,
    // as does "12abc".
    const bool inRange = isSigned ? (value >= INT32_MIN && value <= INT32_MAX) : (value >= 0 && value <= UINT32_MAX);
    if (*end != '\0' || errno == ERANGE || !inRange)
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The longest result, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(id, text);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    SendDlgItemMessage(id, BM_SETCHECK, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? static_cast<UINT>(item->SendMessage(BM_GETCHECK)) : 0;
}

void CWnd::CheckRadioButton(int first, int last, int check)
{
    // Ids in the range without a control are skipped. A check outside first to last clears the
    // whole group.
    for (int id = first; id <= last; ++id)
        if (GetDlgItem(id))
            CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    // A repeated call finds this object already bound and succeeds; a null parent or a missing
    // control gives FALSE.
    if (!item || item == this)
        return item == this;
    if (m_hWnd) {
        qWarning("CWnd::SubclassDlgItem: the object already has a window");
        return FALSE;
    }
    m_hWnd = item->m_hWnd;
    d->widget = item->widget();
    d->controlId = static_cast<int>(id);
    d->style = item->GetStyle();
    rebindWindowHandle(m_hWnd, this);
    return TRUE;
}
