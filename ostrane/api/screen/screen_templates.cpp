#include "api/screen/screen_templates.h"

#include <algorithm>

#include "afxmsgmap.h"
#include "afxwin.h"
#include "controls.h"  // for CEdit, CComboBox, CListBox
#include "folderbrowser.h"
#include "res/ostrane_resources.h"

namespace ostrane::onscreen {

namespace {

// Titles of the folder browser of the template dialog and of the export dialog.
constexpr char kTemplateFolderTitle[] = "Directory";
constexpr char kExportFolderTitle[] = "テンプレートフォルダ選択:";

// The folder the user chooses in the folder browser, starting at start;
// empty when cancelled.
std::string browseFolder(HWND owner, const char* title, const std::string& start) {
    char chosen[4096] = {};
    if (AfxBrowseForFolder(owner, title, nullptr, start.c_str(), chosen, sizeof chosen) != kFolderChosen) return {};
    return chosen;
}

// OK's text and the action button's per mode (none: the button is hidden).
struct ModeLook {
    TemplateDialogMode mode;
    const char* ok;
    const char* action;
};
constexpr ModeLook kLooks[] = {
    {TemplateDialogMode::Read, "OK", "画像に表示"}, {TemplateDialogMode::Register, "登録", nullptr},
    {TemplateDialogMode::Delete, "削除", nullptr},  {TemplateDialogMode::Modify, "終了", nullptr},
    {TemplateDialogMode::Match, "OK", "照合"},
};

class TemplateBox : public CDialog {
public:
    TemplateBox(CWnd* parent, TemplateForm& form) : CDialog(res::templateBox(), parent), m_form(form) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const ModeLook& look = *std::find_if(std::begin(kLooks), std::end(kLooks),
                                             [&](const ModeLook& l) { return l.mode == m_form.mode; });
        SetWindowText(m_form.caption.c_str());
        SetDlgItemText(res::kTemplateFolderId, m_form.folder.c_str());
        SetDlgItemText(IDOK, look.ok);
        const bool registering = m_form.mode == TemplateDialogMode::Register;
        const bool matching = m_form.mode == TemplateDialogMode::Match;
        // Matching picks the template itself; its next button steps to the next candidate.
        for (const UINT id : {res::kTemplateNamesId, res::kTemplateNamesId + 1, res::kTemplatePreviousId})
            show(id, !registering && !matching);
        show(res::kTemplateNextId, !registering);
        if (matching) SetDlgItemText(res::kTemplateNextId, "次候補");
        show(res::kTemplateActionId, look.action != nullptr);
        if (look.action != nullptr) SetDlgItemText(res::kTemplateActionId, look.action);
        // Modify ends with its one button: the changes are written as they are made.
        show(IDCANCEL, m_form.mode != TemplateDialogMode::Modify);
        const bool editable = registering || m_form.mode == TemplateDialogMode::Modify;
        for (const UINT id : {res::kTemplateNameId, res::kTemplateExcludedId, res::kTemplateUseLinesId,
                              res::kTemplateNoAdjustId})
            enable(id, editable && (registering || !m_form.names.empty()));
        if (auto* name = static_cast<CEdit*>(GetDlgItem(res::kTemplateNameId))) name->SetLimitText(res::kTemplateNameChars);
        fillNames();
        refresh();
        if (registering || (m_form.mode == TemplateDialogMode::Modify && !m_form.names.empty())) {
            if (auto* name = static_cast<CEdit*>(GetDlgItem(res::kTemplateNameId))) {
                name->SetSel(0, -1);
                name->SetFocus();
            }
        } else if (CWnd* first = GetDlgItem(look.action != nullptr ? res::kTemplateActionId : IDOK)) {
            first->SetFocus();
        }
        return FALSE;
    }
    void OnOK() override {
        take();
        if (m_form.accept == nullptr || m_form.accept(m_form, GetSafeHwnd())) CDialog::OnOK();
        else refresh();
    }

    afx_msg void OnNameChosen() {
        auto* list = static_cast<CComboBox*>(GetDlgItem(res::kTemplateNamesId));
        if (list != nullptr) choose(list->GetCurSel());
    }
    afx_msg void OnPrevious() { choose(position() - 1); }
    afx_msg void OnNext() {
        if (m_form.mode != TemplateDialogMode::Match) {
            choose(position() + 1);
            return;
        }
        if (m_form.nextCandidate != nullptr) m_form.nextCandidate(m_form, GetSafeHwnd());
        fillNames();
        refresh();
    }
    afx_msg void OnChangeFolder() {
        take();
        // Pending changes of the template shown are written first.
        if (m_form.mode == TemplateDialogMode::Modify && m_form.accept != nullptr && !m_form.names.empty() &&
            !m_form.accept(m_form, GetSafeHwnd())) {
            refresh();
            return;
        }
        const std::string chosen = browseFolder(GetSafeHwnd(), kTemplateFolderTitle, m_form.folder);
        if (chosen.empty() || m_form.changeFolder == nullptr || !m_form.changeFolder(m_form, GetSafeHwnd(), chosen.c_str()))
            return;
        SetWindowText(m_form.caption.c_str());
        SetDlgItemText(res::kTemplateFolderId, m_form.folder.c_str());
        const bool editable = m_form.mode == TemplateDialogMode::Register || m_form.mode == TemplateDialogMode::Modify;
        for (const UINT id : {res::kTemplateNameId, res::kTemplateExcludedId, res::kTemplateUseLinesId,
                              res::kTemplateNoAdjustId})
            enable(id, editable);
        fillNames();
        refresh();
    }
    afx_msg void OnAction() {
        take();
        if (m_form.act != nullptr) m_form.act(m_form, GetSafeHwnd());
        fillNames();
        refresh();
    }

    DECLARE_MESSAGE_MAP()

private:
    void show(UINT id, bool visible) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
    void enable(UINT id, bool enabled) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enabled ? TRUE : FALSE);
    }
    int position() const {
        const auto at = std::find_if(m_form.names.begin(), m_form.names.end(),
                                     [&](const auto& n) { return n.first == m_form.slot; });
        return at == m_form.names.end() ? -1 : static_cast<int>(at - m_form.names.begin());
    }
    void fillNames() {
        auto* list = static_cast<CComboBox*>(GetDlgItem(res::kTemplateNamesId));
        if (list == nullptr) return;
        list->ResetContent();
        for (const auto& [slot, name] : m_form.names) list->AddString(name.c_str());
        list->SetCurSel(position());
    }
    // Makes the template at list position index current, writing pending
    // changes of the one shown first in modify mode.
    void choose(int index) {
        if (index < 0 || index >= static_cast<int>(m_form.names.size()) || index == position()) {
            refresh();
            return;
        }
        take();
        if (m_form.mode == TemplateDialogMode::Modify && m_form.accept != nullptr &&
            !m_form.accept(m_form, GetSafeHwnd())) {
            refresh();
            return;
        }
        m_form.slot = m_form.names[static_cast<std::size_t>(index)].first;
        if (m_form.show != nullptr) m_form.show(m_form, GetSafeHwnd());
        fillNames();
        refresh();
    }
    // The form's state into the controls.
    void refresh() {
        SetDlgItemText(res::kTemplateCountId, std::to_string(m_form.liveCount).c_str());
        SetDlgItemText(res::kTemplateNameId, m_form.name.c_str());
        CheckDlgButton(res::kTemplateExcludedId, m_form.excluded ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(res::kTemplateUseLinesId, m_form.useTemplateLines ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(res::kTemplateNoAdjustId, m_form.noAdjustment ? BST_CHECKED : BST_UNCHECKED);
        const int at = position();
        const bool any = !m_form.names.empty();
        enable(res::kTemplateNamesId, any && m_form.mode != TemplateDialogMode::Match);
        enable(res::kTemplatePreviousId, any && at > 0 && m_form.mode != TemplateDialogMode::Match);
        // "次候補" once a template has been matched.
        enable(res::kTemplateNextId, m_form.mode == TemplateDialogMode::Match
                                         ? m_form.confirmable
                                         : any && at + 1 < static_cast<int>(m_form.names.size()));
        enable(res::kTemplateActionId, any);
        enable(IDOK, m_form.confirmable);
    }
    // The controls into the form.
    void take() {
        CString name;
        GetDlgItemText(res::kTemplateNameId, name);
        m_form.name = static_cast<const char*>(name);
        m_form.excluded = IsDlgButtonChecked(res::kTemplateExcludedId) == BST_CHECKED;
        m_form.useTemplateLines = IsDlgButtonChecked(res::kTemplateUseLinesId) == BST_CHECKED;
        m_form.noAdjustment = IsDlgButtonChecked(res::kTemplateNoAdjustId) == BST_CHECKED;
    }

    TemplateForm& m_form;
};

BEGIN_MESSAGE_MAP(TemplateBox, CDialog)
    ON_CBN_SELCHANGE(res::kTemplateNamesId, OnNameChosen)
    ON_BN_CLICKED(res::kTemplatePreviousId, OnPrevious)
    ON_BN_CLICKED(res::kTemplateNextId, OnNext)
    ON_BN_CLICKED(res::kTemplateActionId, OnAction)
    ON_BN_CLICKED(res::kTemplateChangeFolderId, OnChangeFolder)
END_MESSAGE_MAP()

class TemplateExportBox : public CDialog {
public:
    TemplateExportBox(CWnd* parent, TemplateExportForm& form)
        : CDialog(res::templateExportBox(), parent), m_form(form) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        showSource();
        return TRUE;
    }
    void OnOK() override {
        take();
        if (m_form.accept == nullptr || m_form.accept(m_form, GetSafeHwnd())) CDialog::OnOK();
    }
    // OK is possible while a destination is named and a template chosen.
    afx_msg void update() {
        take();
        if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!m_form.destination.empty() && !m_form.chosen.empty());
    }

    afx_msg void OnBrowseSource() {
        std::string folder = m_form.source;
        if (const auto cut = folder.find_last_of('/'); cut != std::string::npos) folder.resize(cut);
        const std::string chosen = browseFolder(GetSafeHwnd(), kExportFolderTitle, folder);
        if (chosen.empty() || m_form.changeSource == nullptr || !m_form.changeSource(m_form, GetSafeHwnd(), chosen.c_str()))
            return;
        showSource();
    }
    afx_msg void OnBrowseDestination() {
        const std::string chosen = browseFolder(GetSafeHwnd(), kExportFolderTitle, {});
        if (!chosen.empty() && m_form.chooseDestination != nullptr &&
            m_form.chooseDestination(m_form, GetSafeHwnd(), chosen.c_str()))
            SetDlgItemText(res::kExportDestinationId, m_form.destination.c_str());
        update();
    }

    DECLARE_MESSAGE_MAP()

private:
    // The source store's index and its templates, none chosen.
    void showSource() {
        SetDlgItemText(res::kExportSourceId, m_form.source.c_str());
        if (auto* list = static_cast<CListBox*>(GetDlgItem(res::kExportNamesId))) {
            list->ResetContent();
            for (const auto& [slot, name] : m_form.names) list->AddString(name.c_str());
        }
        update();
    }
    void take() {
        CString destination;
        GetDlgItemText(res::kExportDestinationId, destination);
        m_form.destination = static_cast<const char*>(destination);
        m_form.chosen.clear();
        if (auto* list = static_cast<CListBox*>(GetDlgItem(res::kExportNamesId)))
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetSel(i) > 0) m_form.chosen.push_back(i);
    }

    TemplateExportForm& m_form;
};

BEGIN_MESSAGE_MAP(TemplateExportBox, CDialog)
    ON_LBN_SELCHANGE(res::kExportNamesId, update)
    ON_EN_CHANGE(res::kExportDestinationId, update)
    ON_BN_CLICKED(res::kExportBrowseSourceId, OnBrowseSource)
    ON_BN_CLICKED(res::kExportBrowseDestinationId, OnBrowseDestination)
END_MESSAGE_MAP()

}  // namespace

int runTemplateBox(HWND parent, TemplateForm* form) {
    TemplateBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

int runTemplateExportBox(HWND parent, TemplateExportForm* form) {
    TemplateExportBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

}  // namespace ostrane::onscreen
