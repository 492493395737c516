/*
 * Runs property sheets of three single-checkbox pages and checks when pages are built, how a page
 * can refuse to be left, and how tabs and a tree present them. Sheet holds the pages and the
 * property sheet; its run() queues the test's action and then blocks in DoModal, so the action
 * works on live widgets and has to end with something that closes the sheet. FlagPage counts what
 * the sheet asks of it, and those counts are compared once DoModal has returned, together with its
 * result.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "afxwin.h"

namespace {

constexpr UINT IDC_FLAG = 2001;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kSmallItems[] = {
    {WC_BUTTON, IDC_FLAG, "旗(&F)", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 7, 60, 10},
};
const DialogItemTemplate kLargeItems[] = {
    {WC_BUTTON, IDC_FLAG, "大きな旗(&L)", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 7, 90, 10},
};
// The part of a caption before "::" becomes the node in a tree sheet and the part after it the
// entry below, while a tab shows the whole caption. Two pages share one node and the third has its
// own, so the tree has two top nodes.
const DialogTemplate kFirst = {WS_CHILD, "表示::第一", "ＭＳ Ｐゴシック", 9, 0, 0, 100, 40, kSmallItems};
// This page is the largest, 180 by 90 dialog units against 100 by 40 for the other two, so it
// decides how much room the sheet needs.
const DialogTemplate kSecond = {WS_CHILD, "表示::第二", "ＭＳ Ｐゴシック", 9, 0, 0, 180, 90, kLargeItems};
const DialogTemplate kThird = {WS_CHILD, "全般::第三", "ＭＳ Ｐゴシック", 9, 0, 0, 100, 40, kSmallItems};

// A page with one check box; it refuses to be left while refuse is set.
class FlagPage : public CPropertyPage {
public:
    // Each page carries the same help topic, which the tree test expects back from helpHandler.
    explicit FlagPage(const DialogTemplate& t) : CPropertyPage(t, "topic") {}
    int m_flag = 0;
    bool refuse = false;
    // Counts requests to leave the page, including refused ones, because it is raised before
    // refuse is looked at.
    int kills = 0;
    int oks = 0;
    // Returning FALSE keeps this page active; otherwise the base class decides.
    BOOL OnKillActive() override
    {
        ++kills;
        return refuse ? FALSE : CPropertyPage::OnKillActive();
    }
    void OnOK() override { ++oks; }

protected:
    // The exchange runs both ways: m_flag sets the box when the page is filled and takes the box's
    // state when data is saved.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, IDC_FLAG, m_flag); }
};

// Works for pages and for the sheet itself, since both are CWnd. The result is nullptr when the id
// is unknown or the item is not a button.
QAbstractButton* button(CWnd& wnd, int id)
{
    CWnd* item = wnd.GetDlgItem(id);
    return item ? qobject_cast<QAbstractButton*>(item->widget()) : nullptr;
}

// The pages are declared before the sheet, so they are destroyed after it; the sheet is given
// their addresses and must not outlive them.
struct Sheet {
    FlagPage first{kFirst};
    FlagPage second{kSecond};
    FlagPage third{kThird};
    CPropertySheet sheet;
    explicit Sheet(CPropertySheet::Navigation navigation) : sheet("設定", nullptr, navigation)
    {
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.AddPage(&third);
    }
    // Runs the sheet; act runs once it is on show.
    INT_PTR run(const std::function<void()>& act)
    {
        // The zero timer fires only once DoModal runs its event loop. Calling act directly would
        // find no sheet widget.
        QTimer::singleShot(0, act);
        return sheet.DoModal();
    }
};

TEST(PropertySheetTest, PagesAreBuiltWhenFirstShownAndOkReadsOnlyThose)
{
    Sheet s(CPropertySheet::Navigation::Tabs);
    s.first.m_flag = 1;
    s.second.m_flag = 1;
    // Starting on the second page leaves the first one unshown for the whole run, which the later
    // checks on it depend on.
    s.sheet.SetActivePage(1);
    const INT_PTR result = s.run([&] {
        EXPECT_FALSE(s.first.IsBuilt());
        ASSERT_TRUE(s.second.IsBuilt());
        EXPECT_EQ(s.second.IsDlgButtonChecked(IDC_FLAG), BST_CHECKED);
        // The page lies inside the sheet, and the sheet has room for it.
        EXPECT_FALSE(s.second.widget()->isWindow());
        EXPECT_EQ(s.second.widget()->window(), s.sheet.widget());
        EXPECT_TRUE(s.second.widget()->isVisible());
        // The page's corner is mapped to sheet coordinates so that both rectangles share one
        // origin.
        const QRect inSheet(s.second.widget()->mapTo(s.sheet.widget(), QPoint(0, 0)), s.second.widget()->size());
        EXPECT_TRUE(s.sheet.widget()->rect().contains(inSheet)) << inSheet.x() << "," << inSheet.y();
        button(s.second, IDC_FLAG)->click();  // unchecks
        // The tab widget is the sheet's only navigation; choosing a tab shows its page.
        auto* tabs = s.sheet.widget()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("全般::第三"));
        // Choosing the tab first asks the second page to be left, which raises its kills to 1, and
        // then builds the third.
        tabs->setCurrentIndex(2);
        EXPECT_TRUE(s.third.IsBuilt());
        // A page smaller than the largest sits at the top left of its place.
        EXPECT_EQ(s.third.widget()->pos(), QPoint(0, 0));
        EXPECT_EQ(s.second.kills, 1);
        button(s.sheet, IDOK)->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(s.first.m_flag, 1);  // never shown: as the owner wrote it
    EXPECT_EQ(s.second.m_flag, 0);
    // OK reaches built pages only: the first was never built and gets no OnOK, the other two get
    // one each.
    EXPECT_EQ(s.first.oks, 0);
    EXPECT_EQ(s.second.oks, 1);
    EXPECT_EQ(s.third.oks, 1);
}

TEST(PropertySheetTest, ARefusingPageStaysOnShowAndKeepsTheSheetOpen)
{
    Sheet s(CPropertySheet::Navigation::Tabs);
    s.first.refuse = true;
    const INT_PTR result = s.run([&] {
        auto* tabs = s.sheet.widget()->findChild<QTabWidget*>();
        // The refusal puts the tab selection back to 0, and the page that was asked for is not
        // even built.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_FALSE(s.second.IsBuilt());
        // OK also asks the active page first, so its refusal stops the sheet before a page gets
        // OnOK.
        button(s.sheet, IDOK)->click();
        EXPECT_NE(s.sheet.GetSafeHwnd(), nullptr);  // still open
        EXPECT_EQ(s.first.oks, 0);
        // Escape inside the page is the sheet's Cancel.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(s.first.widget(), &escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    // One request came from the tab change and one from OK; Cancel does not ask the page.
    EXPECT_EQ(s.first.kills, 2);
}

TEST(PropertySheetTest, TreeSheetGroupsPagesByTheirCaptionNode)
{
    Sheet s(CPropertySheet::Navigation::Tree);
    // The %s is filled with the caption of the selected node.
    s.sheet.SetEmptyPageText("\"%s\" の項目を選択してください。");
    std::string helped;
    s.sheet.helpHandler = [&](const char* topic) { helped = topic; };
    const INT_PTR result = s.run([&] {
        auto* tree = s.sheet.widget()->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("表示"));
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("第二"));
        EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("第三"));
        // A node shows its text; the pages keep room for the largest page.
        tree->setCurrentItem(tree->topLevelItem(1));
        auto* stack = s.sheet.widget()->findChild<QStackedWidget*>();
        // The cast gives nullptr if the stack still shows a page instead of the node's text.
        auto* text = qobject_cast<QLabel*>(stack->currentWidget());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("\"全般\" の項目を選択してください。"));
        CRect large(0, 0, kSecond.cx, kSecond.cy);
        // Converts the rectangle in place from dialog units to pixels, the unit of the stack's
        // size.
        s.sheet.MapDialogRect(large);
        EXPECT_GE(stack->width(), large.Width());
        EXPECT_GE(stack->height(), large.Height());
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        EXPECT_TRUE(s.second.IsBuilt());
        button(s.sheet, 9)->click();  // help
        button(s.sheet, IDCANCEL)->click();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(helped, "topic");
    // The page was built, but Cancel does not send OnOK.
    EXPECT_EQ(s.second.oks, 0);
}

}  // namespace
