/*
 * Runs four warning boxes: each OnInitDialog fills in the text and icon, and the message maps lead
 * the buttons to handlers that mostly end the box. The caller sets m_strMessage before the box
 * opens, as it is read during that set-up. CAlertDlg leaves its answer in m_nResult, while the two
 * judge boxes hand theirs to EndDialog as the dialog's result.
 */
#include "ui/dialogs/confirm_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "msgbox.h"
#include "res/program_resources.h"

namespace varnel {
namespace {

constexpr int kIdcAlertIcon = 1639;
constexpr int kIdcAlertText = 1378;
constexpr int kIdcAlertAdd = 1376;
constexpr int kIdcAlertSkip = 1377;
constexpr int kIdcJudgeIcon = 1624;
constexpr int kIdcJudgeText = 1619;
constexpr int kIdcJudgeYes = 1615;
constexpr int kIdcJudgeOverwriteAll = 1616;
constexpr int kIdcJudgeNo = 1617;
constexpr int kIdcJudgeCancel = 1618;
constexpr int kIdcJudge2IgnoreAll = 1631;
constexpr int kIdcHelpText = 1901;
constexpr int kIdcHelpIcon = 1904;
constexpr int kIdcHelpButton = 1902;
// The short product name these boxes carry as caption.
constexpr const char* kShortProductName = "Varnel";

// Does nothing when the control is missing or is not a QLabel, so the box still opens, only
// without its icon.
void showWarningIcon(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (label == nullptr) return;
    const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    label->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
}

void warningSound() { QApplication::beep(); }

// What both "all" question boxes show: the message, the short product name
// as caption, the warning icon and sound.
void initJudgeBox(CDialog& dialog, const std::string& message) {
    dialog.SetDlgItemText(kIdcJudgeText, message.c_str());
    dialog.SetWindowText(kShortProductName);
    showWarningIcon(dialog, kIdcJudgeIcon);
    warningSound();
}

}  // namespace

// The overwrite button carries IDOK itself, so the entry here replaces the plain OK handling.
// Cancel needs no entry because OnCancel is overridden.
BEGIN_MESSAGE_MAP(CAlertDlg, CDialog)
    ON_COMMAND(IDOK, OnOverwrite)
    ON_COMMAND(kIdcAlertAdd, OnAdd)
    ON_COMMAND(kIdcAlertSkip, OnSkip)
END_MESSAGE_MAP()

CAlertDlg::CAlertDlg(CWnd* parent) : CDialog(kIddAlert, parent) {}

BOOL CAlertDlg::OnInitDialog() {
    // The base class goes first, so that the controls are there before their texts and states are
    // set.
    CDialog::OnInitDialog();
    if (!m_strMessage.empty()) SetDlgItemText(kIdcAlertText, m_strMessage.c_str());
    if (CWnd* skip = GetDlgItem(kIdcAlertSkip)) skip->EnableWindow(m_bAllowSkip ? TRUE : FALSE);
    showWarningIcon(*this, kIdcAlertIcon);
    warningSound();
    return TRUE;
}

// Overwrite, add and skip all end the dialog with IDOK; only m_nResult tells them apart.
void CAlertDlg::finish(int result) {
    m_nResult = result;
    EndDialog(IDOK);
}

void CAlertDlg::OnOverwrite() { finish(kOverwrite); }
void CAlertDlg::OnAdd() { finish(kAdd); }
void CAlertDlg::OnSkip() { finish(kSkip); }

void CAlertDlg::OnCancel() {
    // Set again because the object may be run twice: after an earlier add (2), a cancelled second
    // run must give -1.
    m_nResult = kCancel;
    CDialog::OnCancel();
}

BEGIN_MESSAGE_MAP(CJudgeDlg, CDialog)
    ON_COMMAND(kIdcJudgeYes, OnYes)
    ON_COMMAND(kIdcJudgeOverwriteAll, OnOverwriteAll)
    ON_COMMAND(kIdcJudgeNo, OnNo)
    ON_COMMAND(kIdcJudgeCancel, OnCancelButton)
END_MESSAGE_MAP()

CJudgeDlg::CJudgeDlg(CWnd* parent) : CDialog(kIddJudge, parent) {}

BOOL CJudgeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    initJudgeBox(*this, m_strMessage);
    return TRUE;
}

void CJudgeDlg::OnYes() { EndDialog(IDYES); }
// The value 10 differs from IDYES (6), IDNO (7) and IDCANCEL (2). Nothing is remembered here, so
// the caller has to apply the answer to the remaining files.
void CJudgeDlg::OnOverwriteAll() { EndDialog(kOverwriteAll); }
void CJudgeDlg::OnNo() { EndDialog(IDNO); }
void CJudgeDlg::OnCancelButton() { EndDialog(IDCANCEL); }

// Only the ignore-all button is mapped; OK and Cancel keep the base class's handling.
BEGIN_MESSAGE_MAP(CJudge2Dlg, CDialog)
    ON_COMMAND(kIdcJudge2IgnoreAll, OnIgnoreAll)
END_MESSAGE_MAP()

CJudge2Dlg::CJudge2Dlg(CWnd* parent) : CDialog(kIddJudge2, parent) {}

BOOL CJudge2Dlg::OnInitDialog() {
    CDialog::OnInitDialog();
    initJudgeBox(*this, m_strMessage);
    return TRUE;
}

void CJudge2Dlg::OnIgnoreAll() { EndDialog(kIgnoreAll); }

BEGIN_MESSAGE_MAP(CAlertWithHelp, CDialog)
    ON_COMMAND(kIdcHelpButton, OnHelpButton)
END_MESSAGE_MAP()

CAlertWithHelp::CAlertWithHelp(CWnd* parent) : CDialog(kIddAlertWithHelp, parent) {}

BOOL CAlertWithHelp::OnInitDialog() {
    CDialog::OnInitDialog();
    // Unlike in CAlertDlg, an empty message blanks the text, and no warning sound is played.
    SetDlgItemText(kIdcHelpText, m_strMessage.c_str());
    SetWindowText(kShortProductName);
    showWarningIcon(*this, kIdcHelpIcon);
    return TRUE;
}

void CAlertWithHelp::OnHelpButton() {
    // Keeps the part before "::", so "manual.chm::/scan.htm" gives "manual.chm". Without "::",
    // find returns npos and substr keeps the whole string.
    const std::string helpFile = m_strHelpTopic.substr(0, m_strHelpTopic.find("::"));
    const std::string text = "ヘルプを表示できません。\n" + helpFile;
    win::messageBoxUtf8(GetSafeHwnd(), text.c_str(), kShortProductName, MB_OK | MB_ICONWARNING);
}

}  // namespace varnel
