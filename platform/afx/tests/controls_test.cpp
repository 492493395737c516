/*
 * Tests the common control wrappers against the Qt widgets behind them, through a dialog built
 * from a template with one control of each kind. Most tests get a fresh dialog from the fixture,
 * fetch a control by id as its wrapper class and check return values, ranges and out-of-range
 * arguments. The scroll test uses its own dialog class, because it has to record the messages the
 * controls send to their parent.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTreeWidget>

#include "afxwin.h"

namespace {

constexpr UINT IDC_LIST = 1201;
constexpr UINT IDC_TREE = 1202;
constexpr UINT IDC_TABS = 1203;
constexpr UINT IDC_PROGRESS = 1204;
constexpr UINT IDC_SLIDER = 1205;
constexpr UINT IDC_VALUE = 1206;
constexpr UINT IDC_SPIN = 1207;
constexpr UINT IDC_NAMES = 1208;
constexpr UINT IDC_ANIMATION = 1209;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Order matters: UDS_AUTOBUDDY pairs the up-down control with the control just before it, so the
// IDC_VALUE edit must stay directly ahead of IDC_SPIN.
const DialogItemTemplate kItems[] = {
    {WC_LISTVIEW, IDC_LIST, "", kChild | LVS_REPORT, 5, 5, 150, 60},
    {WC_TREEVIEW, IDC_TREE, "", kChild, 160, 5, 80, 60},
    {WC_TABCONTROL, IDC_TABS, "", kChild, 5, 70, 150, 14},
    {PROGRESS_CLASS, IDC_PROGRESS, "Progress1", kChild, 5, 90, 150, 12},
    {TRACKBAR_CLASS, IDC_SLIDER, "", kChild, 5, 105, 150, 15},
    {WC_EDIT, IDC_VALUE, "", kChild | ES_NUMBER, 5, 125, 40, 14},
    {UPDOWN_CLASS, IDC_SPIN, "", kChild | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 45, 125, 11, 14},
    {WC_LISTBOX, IDC_NAMES, "", kChild | LBS_NOTIFY | WS_VSCROLL, 160, 70, 80, 50},
    {ANIMATE_CLASS, IDC_ANIMATION, "Animate1", kChild, 160, 125, 32, 32},
};

const DialogTemplate kTemplate = {WS_POPUP, "", "ＭＳ Ｐゴシック", 9, 0, 0, 250, 165, kItems};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.CreateIndirect(kTemplate)); }

    template <typename Control>
    Control& item(UINT id)
    {
        // The cast also checks that the dialog made the right wrapper class for the window class
        // named in the template.
        auto* control = dynamic_cast<Control*>(dialog.GetDlgItem(static_cast<int>(id)));
        EXPECT_NE(control, nullptr);
        return *control;
    }

    CDialog dialog;
};

TEST_F(ControlsTest, ListViewHoldsRowsOfColumnsAndASelection)
{
    auto& list = item<CListCtrl>(IDC_LIST);
    EXPECT_EQ(list.InsertColumn(0, "名前", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list.InsertColumn(1, "size", LVCFMT_RIGHT, 40), 1);
    EXPECT_EQ(static_cast<QTreeWidget*>(list.widget())->columnCount(), 2);
    EXPECT_EQ(static_cast<QTreeWidget*>(list.widget())->headerItem()->text(0), QStringLiteral("名前"));
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    // Inserting at 0 pushes "b" down to row 1. The index 99 below is past the end and is cut to
    // the next free row, 2, so the order is a, b, c.
    EXPECT_EQ(list.InsertItem(0, "a"), 0);
    EXPECT_EQ(list.InsertItem(99, "c"), 2);
    EXPECT_TRUE(list.SetItemText(1, 1, "12"));
    // Column 5 does not exist, as only two were inserted, nor does row 7 below; both calls must
    // fail without adding anything.
    EXPECT_FALSE(list.SetItemText(1, 5, "x"));
    EXPECT_FALSE(list.SetItemText(7, 0, "x"));
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_STREQ(list.GetItemText(0, 0), "a");
    EXPECT_STREQ(list.GetItemText(1, 1), "12");
    // A missing row reads as an empty string, not as null.
    EXPECT_STREQ(list.GetItemText(9, 0), "");

    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    // The last argument is the mask of the state bits to change. The second call adds row 2 and
    // leaves row 0 selected.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // The search begins after the given row, so -1 includes row 0, and passing each result back in
    // walks the selection: 0, 2, then -1.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
    // LVNI_ALL ignores the selection and gives the next row, 1, which is not selected.
    EXPECT_EQ(list.GetNextItem(0, LVNI_ALL), 1);

    EXPECT_TRUE(list.SetItemData(1, 0xDEADBEEF));
    EXPECT_EQ(list.GetItemData(1), 0xDEADBEEFu);
    EXPECT_TRUE(list.DeleteItem(0));
    // Rows move up after a deletion, so "b" is now row 0.
    EXPECT_STREQ(list.GetItemText(0, 0), "b");
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ControlsTest, TreeViewKeepsItsHierarchy)
{
    auto& tree = item<CTreeCtrl>(IDC_TREE);
    HTREEITEM root = tree.InsertItem("root");
    HTREEITEM second = tree.InsertItem("second", root);
    // TVI_FIRST puts this ahead of "second", and the next call inserts right after it. The
    // children end up as first, middle, second, whatever the order of creation.
    HTREEITEM first = tree.InsertItem("first", root, TVI_FIRST);
    HTREEITEM middle = tree.InsertItem("middle", root, first);
    EXPECT_EQ(tree.GetCount(), 4u);
    // TVI_ROOT stands for the invisible parent of the top-level items, while GetParentItem of a
    // top-level item gives nullptr.
    EXPECT_EQ(tree.GetChildItem(TVI_ROOT), root);
    EXPECT_EQ(tree.GetChildItem(root), first);
    EXPECT_EQ(tree.GetNextSiblingItem(first), middle);
    EXPECT_EQ(tree.GetNextSiblingItem(middle), second);
    EXPECT_EQ(tree.GetNextSiblingItem(second), nullptr);
    EXPECT_EQ(tree.GetParentItem(second), root);
    EXPECT_EQ(tree.GetParentItem(root), nullptr);
    EXPECT_STREQ(tree.GetItemText(middle), "middle");

    // Inserting items does not select one.
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(tree.SelectItem(second));
    EXPECT_EQ(tree.GetSelectedItem(), second);
    EXPECT_TRUE(tree.SetItemData(second, 42));
    EXPECT_EQ(tree.GetItemData(second), 42u);

    // Deleting an item takes its whole subtree along, so the count falls from 4 to 0.
    EXPECT_TRUE(tree.DeleteItem(root));
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(ControlsTest, TabsAndListBox)
{
    auto& tabs = item<CTabCtrl>(IDC_TABS);
    EXPECT_EQ(tabs.InsertItem(0, "one"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "two"), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // Returns the previous selection. It is 0 although nothing was chosen yet, so the first tab
    // inserted becomes the current one.
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // An index without a tab gives -1.
    EXPECT_EQ(tabs.SetCurSel(5), -1);
    EXPECT_TRUE(tabs.DeleteAllItems());
    EXPECT_EQ(tabs.GetItemCount(), 0);

    auto& names = item<CListBox>(IDC_NAMES);
    EXPECT_EQ(names.AddString("x"), 0);
    EXPECT_EQ(names.AddString("y"), 1);
    // Inserting at the front shifts the others, giving w, x, y; index 2 below is therefore "y".
    EXPECT_EQ(names.InsertString(0, "w"), 0);
    EXPECT_EQ(names.GetCurSel(), LB_ERR);
    EXPECT_EQ(names.SetCurSel(2), 2);
    EXPECT_EQ(names.GetCurSel(), 2);
    CString text;
    // The result is the length of the text, not a success flag.
    EXPECT_EQ(names.GetText(2, text), 1);
    EXPECT_STREQ(text, "y");
    EXPECT_EQ(names.GetText(3, text), LB_ERR);
    // Returns the number of strings left.
    EXPECT_EQ(names.DeleteString(0), 2);
    // The same count through the message, to show that both ways reach one control.
    EXPECT_EQ(dialog.SendDlgItemMessage(IDC_NAMES, LB_GETCOUNT), 2);
}

TEST_F(ControlsTest, ProgressBarStepsAndWrapsAtTheEnd)
{
    auto& progress = item<CProgressCtrl>(IDC_PROGRESS);
    progress.SetRange(0, 30);
    // SetPos, SetStep and StepIt return the value from before the call, so each expected number
    // below is the previous one.
    EXPECT_EQ(progress.SetPos(5), 0);
    EXPECT_EQ(progress.GetPos(), 5);
    EXPECT_EQ(progress.SetStep(10), 10);
    EXPECT_EQ(progress.StepIt(), 5);
    EXPECT_EQ(progress.StepIt(), 15);
    EXPECT_EQ(progress.GetPos(), 25);
    // 25 + 10 is 35, beyond 30; the position goes to the lower limit, and the excess of 5 is not
    // carried over.
    progress.StepIt();  // past the end: starts over
    EXPECT_EQ(progress.GetPos(), 0);
    // SetPos limits instead of wrapping: 99 becomes 30.
    EXPECT_EQ(progress.SetPos(99), 0);
    EXPECT_EQ(progress.GetPos(), 30);
    dialog.SendDlgItemMessage(IDC_PROGRESS, PBM_SETPOS, 7);
    EXPECT_EQ(progress.GetPos(), 7);
}

// Records the scroll messages of the dialog's slider and up-down control.
class ScrollDialog : public CDialog {
public:
    std::vector<std::string> log;

protected:
    // The high word of wParam carries the position, so the log shows both the direction and the
    // new value.
    afx_msg LRESULT OnHScroll(WPARAM w, LPARAM) { log.push_back("h " + std::to_string(HIWORD(w))); return 0; }
    afx_msg LRESULT OnVScroll(WPARAM w, LPARAM) { log.push_back("v " + std::to_string(HIWORD(w))); return 0; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScrollDialog, CDialog)
    ON_MESSAGE(WM_HSCROLL, OnHScroll)
    ON_MESSAGE(WM_VSCROLL, OnVScroll)
END_MESSAGE_MAP()

TEST(ScrollControlsTest, SliderAndUpDownReportUserChangesOnly)
{
    ScrollDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(kTemplate));
    auto* slider = dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(IDC_SLIDER));
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(IDC_SPIN));
    ASSERT_TRUE(slider && spin);

    slider->SetRange(0, 10);
    slider->SetPos(4);
    spin->SetRange(0, 20);
    spin->SetPos(3);
    EXPECT_EQ(slider->GetPos(), 4);
    EXPECT_EQ(slider->GetRangeMax(), 10);
    EXPECT_EQ(spin->GetPos(), 3);
    // Ranges and positions set through the wrappers must not notify the parent, or a dialog
    // filling in its controls would react to itself.
    EXPECT_TRUE(dialog.log.empty());

    // Changing the Qt widget directly, past the wrapper, stands in for the user's drag and counts
    // as a user change.
    static_cast<QSlider*>(slider->widget())->setValue(6);
    // One step up from 3 gives 4, reported as a vertical scroll.
    static_cast<QScrollBar*>(spin->widget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"h 6", "v 4"}));
    // The up-down control's buddy is the edit before it and shows its position.
    EXPECT_EQ(dialog.GetDlgItemInt(IDC_VALUE), 4u);

    // Returns the old position, 4, and limits 50 to the upper end of the range, 20.
    EXPECT_EQ(spin->SetPos(50), 4);
    EXPECT_EQ(spin->GetPos(), 20);
}

TEST_F(ControlsTest, AnimationIsAStillPlaceholder)
{
    auto& animation = item<CAnimateCtrl>(IDC_ANIMATION);
    // Opening and stopping report success while playing reports failure, so a caller that tests
    // Play sees that nothing moves.
    EXPECT_TRUE(animation.Open(468));
    EXPECT_FALSE(animation.Play(0, 0xFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(animation.Stop());
}

}  // namespace
