/*
 * Shows several dialog pages in one sheet, reached by tabs or by a tree, with OK, Cancel and Help
 * below. OnInitDialog lays out the navigation and shows the first page; a page is built only when
 * it is first shown, inside the host with the same index in m_hosts. Each change of page first
 * asks the active page through leaveActivePage, which can refuse, and then goes to showPage.
 * m_navigating is set while the code itself moves the tabs or the tree, so that their signals are
 * not taken for the user's choice. Pages are held as plain pointers and must outlive their use by
 * the sheet.
 */
#include "propsheet.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "afxmsg.h"
#include "msgbox.h"  // for IDOK, IDCANCEL

namespace {

constexpr UINT kIdHelp = 9;  // the sheet's help button
constexpr const char* kSheetFont = "ＭＳ Ｐゴシック";
constexpr WORD kSheetPoints = 9;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Margins around the navigation and between the buttons, in dialog units.
constexpr int kMarginUnits = 4;
constexpr int kButtonWidthUnits = 50;
constexpr int kButtonHeightUnits = 14;
// Parts a caption into tree node and leaf; leafOf relies on its length of 2.
constexpr const char* kNodeSeparator = "::";

std::string nodeOf(const char* caption)
{
    // "View::Font" gives "View". A caption without a separator gives an empty string, which puts
    // its leaf at the top level of the tree.
    const std::string text(caption);
    const size_t at = text.find(kNodeSeparator);
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string leafOf(const char* caption)
{
    // Only the first separator counts: "A::B::C" gives "B::C" under the node "A".
    const std::string text(caption);
    const size_t at = text.find(kNodeSeparator);
    return at == std::string::npos ? text : text.substr(at + 2);
}

// The place of a page in the sheet: as large as the largest page, which it
// tells its layouts through its size hint.
class PageHost : public QWidget {
public:
    explicit PageHost(QSize size) { setFixedSize(size); }
    QSize sizeHint() const override { return minimumSize(); }
};

// The item data of a tree leaf: its page index; nodes carry -1.
constexpr int kPageRole = Qt::UserRole;

}  // namespace

// ---- CPropertyPage ---------------------------------------------------------

CPropertyPage::CPropertyPage(const DialogTemplate& dialogTemplate, const char* helpTopic)
    : CDialog(dialogTemplate), m_template(&dialogTemplate), m_helpTopic(helpTopic)
{
}

BOOL CPropertyPage::buildInside(CPropertySheet* sheet, QWidget* host)
{
    // Set before the window is made, so that page code running during creation can already reach
    // the sheet.
    m_sheet = sheet;
    return CreateInside(host);
}

// Reads the controls into the page's members; a FALSE result keeps the sheet on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnSetActive() { return TRUE; }

// Nothing is left to do here: the values were read by OnKillActive when the page was left or the
// sheet's OK was pressed.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel()
{
    // Cancelling inside a page has to end the whole sheet, so the command is handed up.
    if (m_sheet)
        m_sheet->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

// ---- CPropertySheet --------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
    ON_COMMAND(kIdHelp, OnHelpButton)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, Navigation navigation)
    : CDialog(m_sheetTemplate, parent), m_caption(caption ? caption : ""), m_navigation(navigation)
{
    // The buttons only: the pages and the navigation are laid out when the
    // sheet is built, from the pages' own sizes.
    m_items = {
        {WC_BUTTON, IDOK, "OK", kButtonStyle | BS_DEFPUSHBUTTON, 0, 0, kButtonWidthUnits, kButtonHeightUnits},
        {WC_BUTTON, IDCANCEL, "キャンセル", kButtonStyle, 0, 0, kButtonWidthUnits, kButtonHeightUnits},
        {WC_BUTTON, kIdHelp, "ヘルプ", kButtonStyle, 0, 0, kButtonWidthUnits, kButtonHeightUnits},
    };
    // The template points into m_caption, so that string must stay unchanged while the template is
    // in use. The size given here is provisional; buildNavigation sets the real one.
    m_sheetTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU,
                       m_caption.c_str(),
                       kSheetFont,
                       kSheetPoints,
                       0,
                       0,
                       kButtonWidthUnits,
                       kButtonHeightUnits,
                       m_items};
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // Pages have to be added before the sheet's window is built: the hosts are made once, in
    // buildNavigation, and showPage looks them up by page index.
    if (page)
        m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    // Without a window the index is only noted, and OnInitDialog starts with that page.
    if (!GetSafeHwnd()) {
        m_active = index;
        return TRUE;
    }
    if (index == m_active && GetActivePage()->IsBuilt())
        return TRUE;
    if (!leaveActivePage())
        return FALSE;
    showPage(index);
    return TRUE;
}

bool CPropertySheet::leaveActivePage()
{
    CPropertyPage* page = GetActivePage();
    // A page that was never built has no controls to check, so it cannot refuse.
    return !page || !page->IsBuilt() || page->OnKillActive();
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    buildNavigation();
    // A start index that names no page falls back to 0; with no pages at all showPage does
    // nothing. The navigation must exist first, because showPage uses the hosts and the tabs or
    // tree.
    showPage(GetPage(m_active) ? m_active : 0);
    return TRUE;
}

void CPropertySheet::buildNavigation()
{
    QWidget* window = widget();
    // Every page gets room for the largest page.
    QSize pageSize(0, 0);
    for (CPropertyPage* page : m_pages) {
        // Templates are measured in dialog units, so each is converted to pixels before comparing.
        // Width and height grow separately: pages of 200 x 100 and 150 x 120 pixels give room for
        // 200 x 120.
        CRect rect(0, 0, page->pageTemplate().cx, page->pageTemplate().cy);
        MapDialogRect(rect);
        pageSize = pageSize.expandedTo(QSize(rect.Width(), rect.Height()));
    }
    // One conversion serves two values: the width becomes the margin and the height becomes that
    // of the buttons.
    CRect units(0, 0, kMarginUnits, kButtonHeightUnits);
    MapDialogRect(units);
    const int margin = units.Width();
    const int buttonHeight = units.Height();

    QWidget* navigation = nullptr;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_hosts.push_back(new PageHost(pageSize));
    }
    if (m_navigation == Navigation::Tabs) {
        m_tabs = new QTabWidget(window);
        for (size_t i = 0; i < m_pages.size(); ++i)
            m_tabs->addTab(m_hosts[i], QString::fromUtf8(m_pages[i]->caption()));
        // Connected after the tabs are added, because adding the first tab already emits
        // currentChanged.
        QObject::connect(m_tabs, &QTabWidget::currentChanged, m_tabs, [this](int index) { onTabChoice(index); });
        navigation = m_tabs;
    } else {
        auto* right = new QWidget(window);
        auto* column = new QVBoxLayout(right);
        column->setContentsMargins(0, 0, 0, 0);
        m_pageCaption = new QLabel;
        m_pageCaption->setFrameShape(QFrame::StyledPanel);
        m_pageCaption->setMargin(2);
        QFont bold = m_pageCaption->font();
        bold.setBold(true);
        m_pageCaption->setFont(bold);
        column->addWidget(m_pageCaption);
        m_stack = new QStackedWidget;
        column->addWidget(m_stack);
        // Stands in for a page when a tree node is chosen, and has the page size so that the sheet
        // looks the same.
        m_emptyPage = new QLabel;
        m_emptyPage->setWordWrap(true);
        m_emptyPage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        m_emptyPage->setFixedSize(pageSize);
        for (QWidget* host : m_hosts)
            m_stack->addWidget(host);
        m_stack->addWidget(m_emptyPage);
        m_tree = new QTreeWidget(window);
        m_tree->setHeaderHidden(true);
        m_tree->setFixedWidth(m_treeWidth);
        for (size_t i = 0; i < m_pages.size(); ++i) {
            // Pages with the same node text share one node even when they are not neighbours:
            // "View::Font", "Edit", "View::Colour" give the node "View" with two leaves, followed
            // by "Edit".
            const std::string node = nodeOf(m_pages[i]->caption());
            QTreeWidgetItem* parent = nullptr;
            if (!node.empty()) {
                const QString name = QString::fromStdString(node);
                for (int n = 0; n < m_tree->topLevelItemCount() && !parent; ++n)
                    if (m_tree->topLevelItem(n)->text(0) == name)
                        parent = m_tree->topLevelItem(n);
                if (!parent) {
                    parent = new QTreeWidgetItem(m_tree, QStringList(name));
                    parent->setData(0, kPageRole, -1);
                    parent->setExpanded(true);
                }
            }
            auto* leaf = parent ? new QTreeWidgetItem(parent, QStringList(QString::fromStdString(leafOf(m_pages[i]->caption()))))
                                : new QTreeWidgetItem(m_tree, QStringList(QString::fromUtf8(m_pages[i]->caption())));
            leaf->setData(0, kPageRole, static_cast<int>(i));
        }
        m_tree->expandAll();
        QObject::connect(m_tree, &QTreeWidget::currentItemChanged, m_tree, [this] { onTreeChoice(); });
        right->adjustSize();
        // The tree is made as tall as the caption and page area beside it, so both end on the same
        // line above the buttons.
        m_tree->setFixedHeight(right->sizeHint().height());
        m_tree->move(margin, margin);
        right->move(margin * 2 + m_treeWidth, margin);
        right->resize(right->sizeHint());
        navigation = right;
    }
    if (m_tabs) {
        m_tabs->move(margin, margin);
        m_tabs->resize(m_tabs->sizeHint());
    }
    // With a margin of 8, a tree of 150 and a page area of 400 the right edge is 16 + 150 + 400 =
    // 566, and the sheet is 574 wide.
    const int navigationRight = m_tree ? margin * 2 + m_treeWidth + navigation->width() : margin + navigation->width();
    const int width = navigationRight + margin;
    const int buttonsTop = margin + navigation->height() + margin;
    // OK, Cancel and Help at the bottom right, in that order.
    int x = width;
    // Placed from the right edge leftwards. With a width of 574, a margin of 8 and buttons of 75,
    // Help starts at 491, Cancel at 408 and OK at 325.
    for (const UINT id : {kIdHelp, static_cast<UINT>(IDCANCEL), static_cast<UINT>(IDOK)}) {
        CWnd* button = GetDlgItem(static_cast<int>(id));
        if (!button)
            continue;
        // Skipped before x moves, so that Cancel takes the rightmost place when there is no help.
        if (id == kIdHelp && !helpHandler) {
            button->ShowWindow(SW_HIDE);
            continue;
        }
        CRect rect(0, 0, kButtonWidthUnits, kButtonHeightUnits);
        MapDialogRect(rect);
        x -= margin + rect.Width();
        button->MoveWindow(x, buttonsTop, rect.Width(), buttonHeight);
    }
    window->setFixedSize(width, buttonsTop + buttonHeight + margin);
}

void CPropertySheet::showPage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return;
    // Set before the page is built and activated, so that code run by either step already finds it
    // as the active page.
    m_active = index;
    QWidget* host = m_hosts[static_cast<size_t>(index)];
    if (!page->IsBuilt())
        page->buildInside(this, host);
    page->OnSetActive();
    // The calls below emit the same signals as a click and would otherwise lead back into
    // onTabChoice or onTreeChoice.
    m_navigating = true;
    if (m_tabs) {
        m_tabs->setCurrentIndex(index);
    } else if (m_tree) {
        m_stack->setCurrentWidget(host);
        m_pageCaption->setText(QString::fromUtf8(page->caption()).replace(QString::fromUtf8(kNodeSeparator), " - "));
        // Nodes carry -1 and so never match a page index; only the page's leaf is selected.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if ((*it)->data(0, kPageRole).toInt() == index)
                m_tree->setCurrentItem(*it);
    }
    m_navigating = false;
}

void CPropertySheet::showNode(const std::string& node)
{
    // The node's name replaces the first "%s" by plain text replacement, so other percent signs
    // stay as they are. m_active is left alone and still names the page shown last.
    std::string text = m_emptyPageFormat;
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, node);
    m_emptyPage->setText(QString::fromStdString(text));
    m_pageCaption->setText(QString::fromStdString(node));
    m_stack->setCurrentWidget(m_emptyPage);
}

void CPropertySheet::onTabChoice(int index)
{
    if (m_navigating || index == m_active)
        return;
    if (!leaveActivePage()) {
        // The tab widget has already switched when the signal arrives, so a refusal has to move it
        // back.
        m_navigating = true;
        m_tabs->setCurrentIndex(m_active);
        m_navigating = false;
        return;
    }
    showPage(index);
}

void CPropertySheet::onTreeChoice()
{
    if (m_navigating)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const int index = item->data(0, kPageRole).toInt();
    // The index alone is not enough: after a node text m_active still names the last page, and
    // choosing its leaf must bring it back. The index is compared first, so m_hosts is not read
    // with a node's -1.
    if (index == m_active && m_stack->currentWidget() == m_hosts[static_cast<size_t>(index)])
        return;
    if (!leaveActivePage()) {
        // Showing the active page again also moves the tree's selection back to its leaf.
        showPage(m_active);
        return;
    }
    if (index < 0)
        showNode(item->text(0).toStdString());
    else
        showPage(index);
}

void CPropertySheet::OnOK()
{
    // The page on show checks its values first; a page shown only as a node
    // text has nothing to check.
    const bool pageOnShow = !m_stack || !m_emptyPage || m_stack->currentWidget() != m_emptyPage;
    if (pageOnShow && !leaveActivePage())
        return;
    // Reached only when the page on show has accepted its values. Pages never opened were never
    // built and are passed over.
    for (CPropertyPage* page : m_pages)
        if (page->IsBuilt())
            page->OnOK();
    EndDialog(IDOK);
}

void CPropertySheet::OnHelpButton()
{
    // A page without a help topic passes an empty string, so the handler never gets a null
    // pointer.
    if (CPropertyPage* page = GetActivePage(); page && helpHandler)
        helpHandler(page->helpTopic() ? page->helpTopic() : "");
}
