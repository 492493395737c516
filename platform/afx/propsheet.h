// Property sheets: a modal box of pages, each page a dialog template shown
// inside the sheet, reached by tabs or by a tree whose nodes come from the
// page captions ("node::leaf"). A page is built when it is first shown; one
// never shown keeps the values its owner wrote into it. Leaving a page or
// pressing OK asks the page first (OnKillActive), so a page can refuse and
// stay on show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialog.h"
#include "dialogtemplate.h"

class CPropertySheet;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QLabel;
class QWidget;

class CPropertyPage : public CDialog {
public:
    // helpTopic: what the sheet's help button names for this page (may be null).
    explicit CPropertyPage(const DialogTemplate& dialogTemplate, const char* helpTopic = nullptr);

    // The caption of the page's template: the tab's text, or "node::leaf"
    // in a tree sheet.
    const char* caption() const { return m_template->caption ? m_template->caption : ""; }
    const char* helpTopic() const { return m_helpTopic; }
    const DialogTemplate& pageTemplate() const { return *m_template; }
    CPropertySheet* GetParentSheet() const { return m_sheet; }
    bool IsBuilt() const { return GetSafeHwnd() != nullptr; }

    // The page is about to be left (another page chosen, or OK): reads the
    // controls back; FALSE keeps the page on show.
    virtual BOOL OnKillActive();
    virtual BOOL OnSetActive();
    // The sheet closed with OK: called for every page that was built, after
    // the page on show accepted OnKillActive.
    void OnOK() override;
    // Escape inside a page is the sheet's Cancel.
    void OnCancel() override;

private:
    friend class CPropertySheet;
    BOOL buildInside(CPropertySheet* sheet, QWidget* host);

    const DialogTemplate* m_template;
    const char* m_helpTopic;
    CPropertySheet* m_sheet = nullptr;
};

class CPropertySheet : public CDialog {
public:
    enum class Navigation { Tabs, Tree };

    CPropertySheet(const char* caption, CWnd* parent = nullptr, Navigation navigation = Navigation::Tabs);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    int GetActiveIndex() const { return m_active; }
    // The page shown first (before DoModal) or now; FALSE when the page on
    // show refuses to be left.
    BOOL SetActivePage(int index);

    // Tree sheets: the width of the tree in pixels, and the text shown when a
    // node without a page of its own is chosen (%s: the node's name).
    void SetTreeWidth(int pixels) { m_treeWidth = pixels; }
    void SetEmptyPageText(const char* format) { m_emptyPageFormat = format ? format : ""; }

    // What the help button does with the help topic of the page on show; the
    // button is hidden without it.
    std::function<void(const char* topic)> helpHandler;

    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnHelpButton();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void buildNavigation();
    void showPage(int index);
    void showNode(const std::string& node);
    bool leaveActivePage();
    void onTreeChoice();
    void onTabChoice(int index);

    std::string m_caption;
    Navigation m_navigation;
    std::vector<DialogItemTemplate> m_items;
    DialogTemplate m_sheetTemplate;
    std::vector<CPropertyPage*> m_pages;
    std::vector<QWidget*> m_hosts;  // one per page, owned by the sheet's window
    int m_active = 0;
    int m_treeWidth = 200;
    std::string m_emptyPageFormat;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_pageCaption = nullptr;
    QLabel* m_emptyPage = nullptr;
    bool m_navigating = false;
};
