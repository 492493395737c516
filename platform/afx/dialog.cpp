/*
 * Builds Qt dialogs from templates and runs them modal, modeless or embedded in another widget.
 * DoModal, CreateIndirect and CreateInside share build(), which creates the widget and its
 * controls, and then call OnInitDialog to fill the controls. Escape and closing the frame both
 * become the command IDCANCEL, which the message map routes to OnCancel. OnOK and OnCancel finish
 * in EndDialog, which records the result in DialogState, where DoModal picks it up after its event
 * loop.
 */
#include "dialog.h"

#include <QDialog>
#include <QFont>
#include <QSize>
#include <vector>

#include "controlfactory.h"
#include "dialogfont.h"
#include "dialogtemplate.h"
#include "messagewidget.h"
#include "resources.h"
#include "winapp.h"
#include "wndstate.h"

struct DialogState {
    // Not owned; the template has to stay alive as long as the dialog may be built from it.
    const DialogTemplate* dialogTemplate = nullptr;
    CWnd* parent = nullptr;
    QSize baseUnits;
    std::vector<std::unique_ptr<CWnd>> controls;
    bool modal = false;
    // Set by EndDialog and cleared by build(), so that DoModal can tell that OnInitDialog already
    // ended the dialog.
    bool ended = false;
    int result = -1;
};

namespace {

// Escape reaches the dialog as the command IDCANCEL, as the original dialog
// manager sends it (Enter presses the default button, which sends its id).
class DialogWidget : public MessageWidget<QDialog> {
public:
    DialogWidget(CWnd* owner, QWidget* parent) : MessageWidget<QDialog>(owner, parent) {}

    void reject() override
    {
        // QDialog::reject is not called, so Escape closes nothing by itself: an OnCancel override
        // that does not reach EndDialog keeps the dialog open.
        if (m_owner)
            m_owner->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
};

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() : m_dialog(std::make_unique<DialogState>()) {}

CDialog::CDialog(UINT templateId, CWnd* parent) : CDialog()
{
    m_dialog->dialogTemplate = AfxFindDialogResource(templateId);
    m_dialog->parent = parent;
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* parent) : CDialog()
{
    m_dialog->dialogTemplate = &dialogTemplate;
    m_dialog->parent = parent;
}

CDialog::~CDialog()
{
    // The window goes while m_dialog and the control objects still exist; members are destroyed
    // only after this body.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDialog::build(CWnd* parent)
{
    const DialogTemplate* t = m_dialog->dialogTemplate;
    if (!t) {
        qWarning("CDialog: no dialog template");
        return FALSE;
    }
    // One object holds one window at a time; it can be built again once the window is destroyed.
    if (m_hWnd) {
        qWarning("CDialog: the dialog is already built");
        return FALSE;
    }
    auto* widget = new DialogWidget(this, parent ? parent->widget() : nullptr);
    createFromWidget(widget, 0);
    state().style = t->style;
    // The order matters: the font gives the base units, and these scale both the client size and
    // every control. With base units of 6 by 12, a 200 by 100 template becomes 300 by 150 pixels.
    const QFont font = dialogFont(t->fontFace, t->pointSize);
    widget->setFont(font);
    m_dialog->baseUnits = dialogBaseUnits(font);
    CRect client(0, 0, t->cx, t->cy);
    MapDialogRect(client);
    widget->setFixedSize(client.Width(), client.Height());
    widget->setWindowTitle(QString::fromUtf8(t->caption ? t->caption : ""));
    // Drops the control objects left from an earlier build.
    m_dialog->controls.clear();
    for (const DialogItemTemplate& item : t->items)
        m_dialog->controls.push_back(createDialogControl(item, this, m_dialog->baseUnits));
    m_dialog->ended = false;
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!build(m_dialog->parent))
        return -1;
    // Set before OnInitDialog, so that an EndDialog called there takes the modal branch.
    m_dialog->modal = true;
    auto* dialog = static_cast<QDialog*>(widget());
    // Handlers may destroy the window, so the handle is kept and looked up again before the loop
    // starts and before DestroyWindow. The CDialog object itself must outlive the call, because
    // m_dialog is read at the end.
    const HWND hwnd = m_hWnd;
    OnInitDialog();
    // EndDialog may already have been called by OnInitDialog.
    if (!m_dialog->ended && FromHandle(hwnd) == this)
        dialog->exec();
    m_dialog->modal = false;
    if (FromHandle(hwnd) == this)
        DestroyWindow();
    return m_dialog->result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    const DialogTemplate* found = AfxFindDialogResource(templateId);
    if (!found) {
        qWarning("CDialog::Create: no dialog template %u", templateId);
        return FALSE;
    }
    return CreateIndirect(*found, parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent)
{
    m_dialog->dialogTemplate = &dialogTemplate;
    m_dialog->parent = parent;
    if (!build(parent))
        return FALSE;
    // The controls are filled before the window shows. The widget is checked again afterwards
    // because an OnInitDialog override may have destroyed it.
    OnInitDialog();
    if ((dialogTemplate.style & WS_VISIBLE) && widget())
        widget()->show();
    return TRUE;
}

BOOL CDialog::CreateInside(QWidget* host)
{
    if (!build(nullptr))
        return FALSE;
    // Qt::Widget turns the top-level dialog into an embedded child. Changing the parent also hides
    // a widget, hence the explicit show() below.
    widget()->setParent(host, Qt::Widget);
    // At the host's corner; moved, a dialog is not centred when it shows.
    widget()->move(0, 0);
    OnInitDialog();
    widget()->show();
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    // Stored before the widget is checked, so the result is kept even when the window is already
    // gone.
    m_dialog->result = result;
    m_dialog->ended = true;
    auto* dialog = static_cast<QDialog*>(widget());
    if (!dialog)
        return;
    if (m_dialog->modal)
        dialog->done(result);
    else
        dialog->hide();
}

BOOL CDialog::OnInitDialog()
{
    // An override that does not call this version has to load the controls itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // On an invalid value the dialog stays open. OnCancel skips this exchange, so cancelling
    // copies nothing back into the members.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::MapDialogRect(LPRECT rect) const
{
    // Needs a built dialog, as build() sets the base units.
    mapDialogUnits(m_dialog->baseUnits, rect);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands the dialog leaves go to the application last.
    if (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI)
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing a dialog from its frame is pressing Cancel.
    if (message == WM_CLOSE) {
        // OnCancel decides whether the dialog ends; returning here keeps the default handling of
        // WM_CLOSE from running as well.
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
