#include "api/screen/screen_templates.h"

#include "afxwin.h"
#include "controls.h"  // for CEdit
#include "res/ostrane_resources.h"

namespace ostrane::onscreen {

namespace {

class TemplateRegisterBox : public CDialog {
public:
    TemplateRegisterBox(CWnd* parent, TemplateRegisterForm& form)
        : CDialog(res::templateRegisterBox(), parent), m_form(form) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowText(m_form.caption.c_str());
        SetDlgItemText(res::kTemplateFolderId, m_form.folder.c_str());
        SetDlgItemText(res::kTemplateCountId, std::to_string(m_form.liveCount).c_str());
        SetDlgItemText(res::kTemplateNameId, m_form.name.c_str());
        CheckDlgButton(res::kTemplateExcludedId, m_form.excluded ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(res::kTemplateUseLinesId, m_form.useTemplateLines ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(res::kTemplateNoAdjustId, m_form.noAdjustment ? BST_CHECKED : BST_UNCHECKED);
        if (auto* name = static_cast<CEdit*>(GetDlgItem(res::kTemplateNameId))) {
            name->SetLimitText(res::kTemplateNameChars);
            name->SetSel(0, -1);
            name->SetFocus();
        }
        // The focus is on the name, with its text selected for typing over.
        return FALSE;
    }
    void OnOK() override {
        CString name;
        GetDlgItemText(res::kTemplateNameId, name);
        m_form.name = static_cast<const char*>(name);
        m_form.excluded = IsDlgButtonChecked(res::kTemplateExcludedId) == BST_CHECKED;
        m_form.useTemplateLines = IsDlgButtonChecked(res::kTemplateUseLinesId) == BST_CHECKED;
        m_form.noAdjustment = IsDlgButtonChecked(res::kTemplateNoAdjustId) == BST_CHECKED;
        if (m_form.accept == nullptr || m_form.accept(m_form, GetSafeHwnd())) CDialog::OnOK();
    }

private:
    TemplateRegisterForm& m_form;
};

}  // namespace

int runTemplateRegisterBox(HWND parent, TemplateRegisterForm* form) {
    TemplateRegisterBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

}  // namespace ostrane::onscreen
