/*
 * Shows the delimiting settings as check boxes and a pair of radio buttons, and keeps their
 * enabled states in step with the area kind and with one another. The caller fills the public
 * members before the run; OnInitDialog puts them into the controls, and a click on a setting runs
 * readBack and then applyRules, so the rules work on members that match the screen. OK starts
 * disabled and is enabled by a click on a setting or by an accepted edit of the auxiliary lines.
 * The members change on clicks, before OK, so a caller should take them over after IDOK alone.
 */
#include "ui/dialogs/delimiting_dialog.h"

#include "res/program_resources.h"

namespace varnel {

namespace {

enum DelimitingControl : int {
    kIdcRowLines = 1001,
    kIdcColumnLines = 1002,
    kIdcRemoveHorzDots = 1003,
    kIdcRemoveVertDots = 1004,
    kIdcAuxiliaryLines = 1320,
    kIdcManual = 1325,
    kIdcRemoveTouching = 1514,
    kIdcSplitAtHorzDots = 1515,
    kIdcSplitAtVertDots = 1516,
    kIdcRemoveUnderlines = 1517,
    kIdcMergeCells = 1599,
    kIdcAutomatic = 51655,
};

}  // namespace

// ON_COMMAND_RANGE takes whole runs of ids, so 1001 to 1004 and 1514 to 1517 must stay unbroken.
// Lone ids are given as ranges of one, which lets them share the handler that takes a UINT.
BEGIN_MESSAGE_MAP(CDataKugiriDlg, CDialog)
    ON_COMMAND_RANGE(kIdcRowLines, kIdcRemoveVertDots, OnControlClicked)
    ON_COMMAND_RANGE(kIdcManual, kIdcManual, OnControlClicked)
    ON_COMMAND_RANGE(kIdcRemoveTouching, kIdcRemoveUnderlines, OnControlClicked)
    ON_COMMAND_RANGE(kIdcMergeCells, kIdcMergeCells, OnControlClicked)
    ON_COMMAND_RANGE(kIdcAutomatic, kIdcAutomatic, OnControlClicked)
    ON_BN_CLICKED(kIdcAuxiliaryLines, OnAuxiliaryLines)
END_MESSAGE_MAP()

CDataKugiriDlg::CDataKugiriDlg(CWnd* parent) : CDialog(kIddDataDelimiting, parent) {}

BOOL CDataKugiriDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const struct {
        int id;
        int value;
    } boxes[] = {{kIdcRowLines, m_bRowLines},
                 {kIdcColumnLines, m_bColumnLines},
                 {kIdcRemoveHorzDots, m_bRemoveHorzDots},
                 {kIdcRemoveVertDots, m_bRemoveVertDots},
                 {kIdcSplitAtHorzDots, m_bSplitAtHorzDots},
                 {kIdcSplitAtVertDots, m_bSplitAtVertDots},
                 {kIdcRemoveTouching, m_bRemoveTouchingLines},
                 {kIdcMergeCells, m_bMergeCells},
                 {kIdcRemoveUnderlines, m_bRemoveUnderlines}};
    for (const auto& b : boxes) CheckDlgButton(b.id, b.value != 0 ? BST_CHECKED : BST_UNCHECKED);
    // The lines are drawn on the picture window's selected area; the rules
    // below may still take the button away.
    if (CWnd* auxiliary = GetDlgItem(kIdcAuxiliaryLines))
        auxiliary->EnableWindow(m_editAuxiliaryLines ? TRUE : FALSE);
    // Must run before the radio buttons are checked, because it can change m_nLineMode. With
    // m_bAutoAllowed 0 and a stored mode of 0 it sets the mode to 1, and the manual button is then
    // the one checked.
    applyRules();
    // The pair's ids are not in order: each is checked on its own.
    CheckDlgButton(kIdcAutomatic, m_nLineMode == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcManual, m_nLineMode == 0 ? BST_UNCHECKED : BST_CHECKED);
    // Nothing to set until something changes.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    return TRUE;
}

// Copies the controls into the members as plain 0 or 1. A disabled box keeps its check mark, so
// its value is still read as it was.
void CDataKugiriDlg::readBack() {
    const auto checked = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; };
    // A text area has both mode buttons disabled, so the caller's mode is left as it came.
    if (m_nAreaKind != kCmdAreaText) m_nLineMode = checked(kIdcManual) ? 1 : 0;
    m_bRowLines = checked(kIdcRowLines);
    m_bColumnLines = checked(kIdcColumnLines);
    m_bRemoveHorzDots = checked(kIdcRemoveHorzDots);
    m_bRemoveVertDots = checked(kIdcRemoveVertDots);
    m_bSplitAtHorzDots = checked(kIdcSplitAtHorzDots);
    m_bSplitAtVertDots = checked(kIdcSplitAtVertDots);
    m_bRemoveTouchingLines = checked(kIdcRemoveTouching);
    m_bMergeCells = checked(kIdcMergeCells);
    m_bRemoveUnderlines = checked(kIdcRemoveUnderlines);
}

// Decides from the members, not from the controls, so after a click readBack has to come first.
void CDataKugiriDlg::applyRules() {
    const auto enable = [this](int id, bool on) {
        if (CWnd* item = GetDlgItem(id)) item->EnableWindow(on ? TRUE : FALSE);
    };
    if (m_nAreaKind == kCmdAreaText) {
        // A text area has only its underlines.
        for (const int id : {kIdcAutomatic, kIdcManual, kIdcRowLines, kIdcColumnLines, kIdcRemoveTouching,
                             kIdcRemoveHorzDots, kIdcSplitAtHorzDots, kIdcRemoveVertDots, kIdcSplitAtVertDots,
                             kIdcMergeCells, kIdcAuxiliaryLines})
            enable(id, false);
        return;
    }
    enable(kIdcAutomatic, m_bAutoAllowed != 0);
    // With the automatic choice barred the mode is forced to manual, before the tests below use
    // it. A text area has returned by now and keeps its mode.
    if (m_bAutoAllowed == 0) m_nLineMode = 1;
    enable(kIdcManual, true);
    const bool manual = m_nLineMode == 1;
    enable(kIdcRowLines, manual);
    enable(kIdcColumnLines, manual);
    enable(kIdcRemoveTouching, true);
    enable(kIdcRemoveHorzDots, true);
    enable(kIdcRemoveVertDots, true);
    enable(kIdcSplitAtVertDots, m_bRemoveVertDots == 1);
    enable(kIdcSplitAtHorzDots, m_bRemoveHorzDots == 1);
    // Merging needs lines to work with: automatic mode allows it, manual mode does so when row or
    // column lines are on. Manual with both at 0 disables the box; setting either to 1 enables it.
    enable(kIdcMergeCells, !manual || m_bRowLines == 1 || m_bColumnLines == 1);
    enable(kIdcRemoveUnderlines, m_nAreaKind == kCmdAreaAuto);
}

void CDataKugiriDlg::OnControlClicked(UINT) {
    readBack();
    applyRules();
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
}

void CDataKugiriDlg::OnAuxiliaryLines() {
    // An editor that is empty or returns false leaves the OK button as it was.
    if (!m_editAuxiliaryLines || !m_editAuxiliaryLines(widget())) return;
    // The page's lines changed: the settings are worth setting again.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
}

void CDataKugiriDlg::OnOK() {
    // The settings have no data exchange in this class, so they are read by hand while the
    // controls still exist.
    readBack();
    CDialog::OnOK();
}

}  // namespace varnel
