/*
 * Implements the classic control classes on top of Qt widgets. Each method casts the attached
 * widget to the Qt class it needs and returns a failure or neutral value when there is none or it
 * is of another kind. The WindowProc overrides unpack a few control messages into the same methods
 * and pass the rest to CWnd. Many methods that change contents or selection hold a QSignalBlocker,
 * because the widget's signals are wired to parent notifications meant for user input. Settings
 * that Qt has no place for, such as the progress step or the buddy, are dynamic properties of the
 * widget.
 */
#include "controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include "buttonstate.h"
#include "cstring.h"

namespace {

// Gives nullptr when the widget is of another class, which callers must check. A CButton made for
// a group box is such a case: its widget is no QAbstractButton, so GetCheck answers BST_UNCHECKED
// and SetCheck does nothing.
template <typename Widget>
Widget* as(const CWnd* wnd)
{
    return qobject_cast<Widget*>(wnd->widget());
}

// Item data rides in a role of its own.
constexpr int kItemDataRole = Qt::UserRole + 1;

// A tree handle is the item's address, so it is valid only as long as the item exists. TVI_ROOT,
// TVI_FIRST and TVI_LAST are markers, not addresses, and must be sorted out before the result is
// dereferenced.
QTreeWidgetItem* treeItem(HTREEITEM item)
{
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

HTREEITEM treeHandle(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// With a count of 3 the valid indexes are 0 to 2. A UINT argument made from -1 becomes negative
// again in the callers' cast to int and is refused here.
bool validIndex(int index, int count)
{
    return index >= 0 && index < count;
}

}  // namespace

// Buttons ---------------------------------------------------------------

int CButton::GetCheck() const
{
    const auto* b = as<QAbstractButton>(this);
    if (!b || !b->isCheckable())
        return BST_UNCHECKED;
    // The third state is tested first because Qt's isChecked is also true for a partially checked
    // box, which would then be reported as BST_CHECKED.
    if (const auto* box = qobject_cast<const QCheckBox*>(b); box && box->checkState() == Qt::PartiallyChecked)
        return BST_INDETERMINATE;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    auto* b = as<QAbstractButton>(this);
    if (!b || !b->isCheckable())
        return;
    // Only a check box can show the third state. A radio button given BST_INDETERMINATE takes the
    // other branch and becomes checked, as for any value but BST_UNCHECKED.
    if (auto* box = qobject_cast<QCheckBox*>(b); box && check == BST_INDETERMINATE) {
        const QSignalBlocker blocker(b);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        setButtonChecked(b, check != BST_UNCHECKED);
    }
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK:
        return GetCheck();
    case BM_SETCHECK:
        SetCheck(static_cast<int>(wParam));
        return 0;
    case BM_CLICK:
        // click() acts like the user's mouse: it toggles the button and emits clicked, so the
        // parent gets BN_CLICKED. Qt ignores it on a disabled button.
        if (auto* b = as<QAbstractButton>(this))
            b->click();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// Edits -----------------------------------------------------------------

void CEdit::SetLimitText(UINT maxChars)
{
    // 0 means the largest limit, as the original.
    if (auto* e = as<QLineEdit>(this))
        e->setMaxLength(maxChars == 0 ? 32767 : static_cast<int>(std::min<UINT>(maxChars, 0x7FFFFFFF)));
}

// Works for both edit widgets; FALSE means that neither kind is attached.
BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* e = as<QLineEdit>(this))
        e->setReadOnly(readOnly);
    else if (auto* p = as<QPlainTextEdit>(this))
        p->setReadOnly(readOnly);
    else
        return FALSE;
    return TRUE;
}

void CEdit::SetSel(int start, int end)
{
    if (auto* e = as<QLineEdit>(this)) {
        // A negative start or end stands for the end of the text, and larger values are cut to it.
        // With 5 characters, (0, -1) selects all of them, (2, 4) selects two from position 2, and
        // (-1, -1) selects nothing and puts the cursor at 5. Positions count QString units, not
        // UTF-8 bytes.
        const int length = e->text().size();
        const int from = start < 0 ? length : std::min(start, length);
        const int to = (end < 0 || end > length) ? length : end;
        // The length is negative when the end lies before the start: (4, 1) selects the same three
        // characters as (1, 4), with the cursor at the front.
        e->setSelection(from, to - from);
    }
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_LIMITTEXT:
        SetLimitText(static_cast<UINT>(wParam));
        return 0;
    case EM_SETREADONLY:
        return SetReadOnly(static_cast<BOOL>(wParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// Combo boxes -----------------------------------------------------------

int CComboBox::AddString(LPCTSTR text)
{
    auto* c = as<QComboBox>(this);
    if (!c)
        return CB_ERR;
    const QSignalBlocker blocker(c);
    c->addItem(QString::fromUtf8(text));
    // A sorted combo box puts the string where it belongs.
    return c->findText(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int CComboBox::InsertString(int index, LPCTSTR text)
{
    auto* c = as<QComboBox>(this);
    // An index equal to the count is allowed and appends, as does a negative one; anything larger
    // is refused rather than leaving a gap.
    if (!c || index > c->count())
        return CB_ERR;
    const QSignalBlocker blocker(c);
    const int at = index < 0 ? c->count() : index;
    c->insertItem(at, QString::fromUtf8(text));
    return at;
}

int CComboBox::DeleteString(UINT index)
{
    auto* c = as<QComboBox>(this);
    if (!c || !validIndex(static_cast<int>(index), c->count()))
        return CB_ERR;
    const QSignalBlocker blocker(c);
    c->removeItem(static_cast<int>(index));
    // Returns how many strings remain, not the index removed.
    return c->count();
}

void CComboBox::ResetContent()
{
    if (auto* c = as<QComboBox>(this)) {
        const QSignalBlocker blocker(c);
        c->clear();
    }
}

int CComboBox::GetCount() const
{
    const auto* c = as<QComboBox>(this);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    const auto* c = as<QComboBox>(this);
    // Qt reports no selection as -1, which is also the value of CB_ERR, so the index needs no
    // translation.
    return c ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    auto* c = as<QComboBox>(this);
    if (!c)
        return CB_ERR;
    const QSignalBlocker blocker(c);
    // An invalid index, -1 included, clears the selection and still returns CB_ERR. A caller that
    // passes -1 on purpose must not take that result for a failure.
    if (!validIndex(index, c->count())) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

void CComboBox::GetLBText(int index, CString& text) const
{
    const auto* c = as<QComboBox>(this);
    // An invalid index empties text instead of leaving the caller's old value in it.
    text = (c && validIndex(index, c->count())) ? CString(c->itemText(index).toStdString()) : CString();
}

int CComboBox::GetLBTextLen(int index) const
{
    const auto* c = as<QComboBox>(this);
    if (!c || !validIndex(index, c->count()))
        return CB_ERR;
    // Measured on the converted string that GetLBText delivers, so that the two methods agree.
    CString text;
    GetLBText(index, text);
    return text.GetLength();
}

int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    const auto* c = as<QComboBox>(this);
    if (!c)
        return CB_ERR;
    const QString wanted = QString::fromUtf8(text);
    // Searches the whole list, starting after startAfter and wrapping round.
    const int count = c->count();
    // With 4 items and startAfter 1 the order is 2, 3, 0, 1, so the starting item is looked at
    // last; with -1 it is 0, 1, 2, 3. An empty list skips the loop, so the remainder by count is
    // never taken with 0.
    for (int k = 1; k <= count; ++k) {
        const int i = ((startAfter < 0 ? -1 : startAfter) + k) % count;
        if (c->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return CB_ERR;
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    auto* c = as<QComboBox>(this);
    if (!c || !validIndex(index, c->count()))
        return CB_ERR;
    // Stored as a 64-bit number under a role of its own, apart from the item's text and from data
    // kept in Qt::UserRole.
    c->setItemData(index, QVariant::fromValue(static_cast<qulonglong>(data)), kItemDataRole);
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    const auto* c = as<QComboBox>(this);
    // The error is CB_ERR converted to an unsigned value, which cannot be told from a stored value
    // of -1. A valid item that was never given data returns 0.
    if (!c || !validIndex(index, c->count()))
        return static_cast<DWORD_PTR>(CB_ERR);
    return c->itemData(index, kItemDataRole).value<qulonglong>();
}

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
        return AddString(reinterpret_cast<LPCTSTR>(lParam));
    case CB_GETCOUNT:
        return GetCount();
    case CB_GETCURSEL:
        return GetCurSel();
    case CB_SETCURSEL:
        return SetCurSel(static_cast<int>(wParam));
    case CB_RESETCONTENT:
        ResetContent();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// List boxes ------------------------------------------------------------

int CListBox::AddString(LPCTSTR text)
{
    auto* l = as<QListWidget>(this);
    if (!l)
        return LB_ERR;
    const QSignalBlocker blocker(l);
    auto* item = new QListWidgetItem(QString::fromUtf8(text));
    l->addItem(item);
    // The row is asked for after adding, because a list with LBS_SORT places the item itself:
    // "banana" added to "apple" and "cherry" returns 1.
    return l->row(item);
}

int CListBox::InsertString(int index, LPCTSTR text)
{
    auto* l = as<QListWidget>(this);
    if (!l || index > l->count())
        return LB_ERR;
    const QSignalBlocker blocker(l);
    const int at = index < 0 ? l->count() : index;
    l->insertItem(at, QString::fromUtf8(text));
    return at;
}

int CListBox::DeleteString(UINT index)
{
    auto* l = as<QListWidget>(this);
    if (!l || !validIndex(static_cast<int>(index), l->count()))
        return LB_ERR;
    const QSignalBlocker blocker(l);
    // takeItem only detaches the item and hands over its ownership, so it has to be deleted here.
    delete l->takeItem(static_cast<int>(index));
    return l->count();
}

void CListBox::ResetContent()
{
    if (auto* l = as<QListWidget>(this)) {
        const QSignalBlocker blocker(l);
        l->clear();
    }
}

int CListBox::GetCount() const
{
    const auto* l = as<QListWidget>(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    const auto* l = as<QListWidget>(this);
    if (!l)
        return LB_ERR;
    // Reads the selection and not Qt's current row, since a row can be current, holding the
    // keyboard focus, without being selected. With several rows selected, the first in Qt's list
    // is returned.
    const auto selected = l->selectedItems();
    return selected.isEmpty() ? LB_ERR : l->row(selected.first());
}

int CListBox::SetCurSel(int index)
{
    auto* l = as<QListWidget>(this);
    if (!l)
        return LB_ERR;
    const QSignalBlocker blocker(l);
    // As in the combo box, -1 clears the selection and returns LB_ERR. The current row is left
    // alone, which GetCurSel does not mind.
    if (!validIndex(index, l->count())) {
        l->clearSelection();
        return LB_ERR;
    }
    // ClearAndSelect drops the other selected rows, so exactly one remains in the
    // multiple-selection modes too.
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::GetText(int index, CString& text) const
{
    const auto* l = as<QListWidget>(this);
    if (!l || !validIndex(index, l->count()))
        return LB_ERR;
    text = CString(l->item(index)->text().toStdString());
    // Returns the length of the text, so 0 is an empty string and not an error.
    return text.GetLength();
}

int CListBox::GetSelCount() const
{
    const auto* l = as<QListWidget>(this);
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSel(int index) const
{
    const auto* l = as<QListWidget>(this);
    if (!l || !validIndex(index, l->count()))
        return LB_ERR;
    return l->item(index)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int index, BOOL select)
{
    auto* l = as<QListWidget>(this);
    if (!l)
        return LB_ERR;
    const QSignalBlocker blocker(l);
    // -1 stands for every item.
    for (int i = 0; i < l->count(); ++i)
        if (index == -1 || i == index)
            l->item(i)->setSelected(select != FALSE);
    // The condition covers both tests: a valid index or -1 gives 0. Any other index matched no row
    // in the loop and gives LB_ERR; -1 on an empty list still succeeds.
    return validIndex(index, l->count()) || index == -1 ? 0 : LB_ERR;
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    auto* l = as<QListWidget>(this);
    if (!l || !validIndex(index, l->count()))
        return LB_ERR;
    l->item(index)->setData(kItemDataRole, QVariant::fromValue(static_cast<qulonglong>(data)));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    const auto* l = as<QListWidget>(this);
    if (!l || !validIndex(index, l->count()))
        return static_cast<DWORD_PTR>(LB_ERR);
    return l->item(index)->data(kItemDataRole).value<qulonglong>();
}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_ADDSTRING:
        return AddString(reinterpret_cast<LPCTSTR>(lParam));
    case LB_GETCOUNT:
        return GetCount();
    case LB_GETCURSEL:
        return GetCurSel();
    case LB_SETCURSEL:
        return SetCurSel(static_cast<int>(wParam));
    case LB_RESETCONTENT:
        ResetContent();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// List views ------------------------------------------------------------

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int)
{
    auto* t = as<QTreeWidget>(this);
    if (!t || column < 0)
        return -1;
    // A new list view shows no columns until the first is inserted.
    const int count = t->property("afxColumnCount").toInt();
    // A column number past the end is cut to the next free position, and the position really used
    // is returned.
    const int at = std::min(column, count);
    QStringList headings;
    for (int i = 0; i < count; ++i)
        headings << t->headerItem()->text(i);
    // The headings are rebuilt as a whole because setHeaderLabels assigns them by position.
    // Inserting "Type" at 1 into "Name", "Size" gives "Name", "Type", "Size".
    headings.insert(at, QString::fromUtf8(heading));
    t->setColumnCount(static_cast<int>(headings.size()));
    t->setHeaderLabels(headings);
    // The number of inserted columns is kept here, and the next call reads it back to know which
    // headings exist. It must grow by one with each insertion.
    t->setProperty("afxColumnCount", count + 1);
    const Qt::Alignment align = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    t->headerItem()->setTextAlignment(at, align | Qt::AlignVCenter);
    // A negative width leaves the column at the width Qt gave it.
    if (width >= 0)
        t->setColumnWidth(at, width);
    return at;
}

int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    auto* t = as<QTreeWidget>(this);
    if (!t || item < 0)
        return -1;
    const QSignalBlocker blocker(t);
    // An index past the last row appends, so callers should go on with the returned index and not
    // the one they passed. The text goes into column 0; SetItemText fills the others.
    const int at = std::min(item, t->topLevelItemCount());
    t->insertTopLevelItem(at, new QTreeWidgetItem(QStringList(QString::fromUtf8(text))));
    return at;
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    auto* t = as<QTreeWidget>(this);
    if (!t || !validIndex(item, t->topLevelItemCount()) || !validIndex(subItem, t->columnCount()))
        return FALSE;
    t->topLevelItem(item)->setText(subItem, QString::fromUtf8(text));
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    const auto* t = as<QTreeWidget>(this);
    // An empty result can mean an invalid row or column as well as an empty cell.
    if (!t || !validIndex(item, t->topLevelItemCount()) || !validIndex(subItem, t->columnCount()))
        return CString();
    return CString(t->topLevelItem(item)->text(subItem).toStdString());
}

int CListCtrl::GetItemCount() const
{
    const auto* t = as<QTreeWidget>(this);
    return t ? t->topLevelItemCount() : 0;
}

BOOL CListCtrl::DeleteItem(int item)
{
    auto* t = as<QTreeWidget>(this);
    if (!t || !validIndex(item, t->topLevelItemCount()))
        return FALSE;
    const QSignalBlocker blocker(t);
    // Taking the row out passes its ownership to this method, which must then delete it.
    delete t->takeTopLevelItem(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    auto* t = as<QTreeWidget>(this);
    if (!t)
        return FALSE;
    const QSignalBlocker blocker(t);
    t->clear();
    return TRUE;
}

UINT CListCtrl::GetSelectedCount() const
{
    const auto* t = as<QTreeWidget>(this);
    return t ? static_cast<UINT>(t->selectedItems().size()) : 0;
}

int CListCtrl::GetNextItem(int start, int flags) const
{
    const auto* t = as<QTreeWidget>(this);
    if (!t)
        return -1;
    // The search begins after start, so -1 includes row 0. With rows 1 and 3 selected and
    // LVNI_SELECTED set, passing each result back in gives 1, 3 and then -1. Without that flag
    // each row matches.
    for (int i = start + 1; i < t->topLevelItemCount(); ++i)
        if (!(flags & LVNI_SELECTED) || t->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    auto* t = as<QTreeWidget>(this);
    // Selection is the one state handled here. A mask without LVIS_SELECTED returns FALSE and
    // changes nothing, while a mask with it and a state without it deselects.
    if (!t || !(mask & LVIS_SELECTED))
        return FALSE;
    const QSignalBlocker blocker(t);
    // -1 stands for every item.
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (item == -1 || i == item)
            t->topLevelItem(i)->setSelected((state & LVIS_SELECTED) != 0);
    return item == -1 || validIndex(item, t->topLevelItemCount());
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    auto* t = as<QTreeWidget>(this);
    if (!t || !validIndex(item, t->topLevelItemCount()))
        return FALSE;
    // Data belongs to the row, so it is kept on column 0 whatever columns the list has;
    // GetItemData reads the same place.
    t->topLevelItem(item)->setData(0, kItemDataRole, QVariant::fromValue(static_cast<qulonglong>(data)));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    const auto* t = as<QTreeWidget>(this);
    if (!t || !validIndex(item, t->topLevelItemCount()))
        return 0;
    return t->topLevelItem(item)->data(0, kItemDataRole).value<qulonglong>();
}

// Tree views ------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    auto* t = as<QTreeWidget>(this);
    if (!t)
        return nullptr;
    const QSignalBlocker blocker(t);
    // TVI_ROOT and null both mean the top level. Qt keeps top-level items under an invisible root,
    // which lets the insertion below treat all levels alike.
    QTreeWidgetItem* holder = (parent == TVI_ROOT || !parent) ? t->invisibleRootItem() : treeItem(parent);
    auto* item = new QTreeWidgetItem(QStringList(QString::fromUtf8(text)));
    // The markers are compared before after is used as an item. An after that is not a child of
    // this holder makes the new item the last one. With children A and B, inserting after A gives
    // index 0 + 1, between the two.
    if (after == TVI_FIRST)
        holder->insertChild(0, item);
    else if (after == TVI_LAST || !after || holder->indexOfChild(treeItem(after)) < 0)
        holder->addChild(item);
    else
        holder->insertChild(holder->indexOfChild(treeItem(after)) + 1, item);
    return treeHandle(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    auto* t = as<QTreeWidget>(this);
    if (!t || !item)
        return FALSE;
    const QSignalBlocker blocker(t);
    // The root marker empties the whole tree, which is how DeleteAllItems works. Deleting a single
    // item also removes it from the tree and destroys its children, so handles to any of them must
    // not be used afterwards.
    if (item == TVI_ROOT)
        t->clear();
    else
        delete treeItem(item);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    return DeleteItem(TVI_ROOT);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    const auto* t = as<QTreeWidget>(this);
    if (!t)
        return nullptr;
    const auto selected = t->selectedItems();
    return selected.isEmpty() ? nullptr : treeHandle(selected.first());
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    auto* t = as<QTreeWidget>(this);
    if (!t)
        return FALSE;
    const QSignalBlocker blocker(t);
    // Null clears the selection but leaves Qt's current item in place. GetSelectedItem reads the
    // selection, so it then returns null.
    if (!item) {
        t->clearSelection();
        return TRUE;
    }
    t->setCurrentItem(treeItem(item));
    return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return item ? CString(treeItem(item)->text(0).toStdString()) : CString();
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    // A top-level item has no parent in Qt, so the result is null and not TVI_ROOT.
    return item ? treeHandle(treeItem(item)->parent()) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    const auto* t = as<QTreeWidget>(this);
    if (!t)
        return nullptr;
    // TVI_ROOT or null asks for the first top-level item, which is where a walk over the tree
    // starts before it goes on with GetNextSiblingItem.
    QTreeWidgetItem* holder = (item == TVI_ROOT || !item) ? t->invisibleRootItem() : treeItem(item);
    return holder->childCount() > 0 ? treeHandle(holder->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    const auto* t = as<QTreeWidget>(this);
    if (!t || !item)
        return nullptr;
    QTreeWidgetItem* i = treeItem(item);
    // parent() is null for a top-level item, whose siblings are then found under the invisible
    // root.
    QTreeWidgetItem* holder = i->parent() ? i->parent() : t->invisibleRootItem();
    const int next = holder->indexOfChild(i) + 1;
    // For the last child next equals the child count, so null ends the walk.
    return next < holder->childCount() ? treeHandle(holder->child(next)) : nullptr;
}

UINT CTreeCtrl::GetCount() const
{
    const auto* t = as<QTreeWidget>(this);
    if (!t)
        return 0;
    UINT count = 0;
    // The iterator visits items at every depth, collapsed branches included, so the cost grows
    // with the size of the tree. It accepts only a non-const widget; nothing is changed through
    // it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(t)); *it; ++it)
        ++count;
    return count;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    if (!item)
        return FALSE;
    treeItem(item)->setData(0, kItemDataRole, QVariant::fromValue(static_cast<qulonglong>(data)));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    return item ? treeItem(item)->data(0, kItemDataRole).value<qulonglong>() : 0;
}

// Tabs ------------------------------------------------------------------

LONG CTabCtrl::InsertItem(int item, LPCTSTR text)
{
    auto* t = as<QTabBar>(this);
    if (!t || item < 0)
        return -1;
    const QSignalBlocker blocker(t);
    // An index beyond the last tab appends, and the result is the index where the tab was placed.
    return t->insertTab(std::min(item, t->count()), QString::fromUtf8(text));
}

int CTabCtrl::GetItemCount() const
{
    const auto* t = as<QTabBar>(this);
    return t ? t->count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    const auto* t = as<QTabBar>(this);
    return t ? t->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int item)
{
    auto* t = as<QTabBar>(this);
    if (!t || !validIndex(item, t->count()))
        return -1;
    const QSignalBlocker blocker(t);
    // Read before the change, because the caller gets the tab that was selected until now. An
    // invalid index returns -1 and leaves the selection alone, unlike in the list and combo boxes.
    const int previous = t->currentIndex();
    t->setCurrentIndex(item);
    return previous;
}

BOOL CTabCtrl::DeleteAllItems()
{
    auto* t = as<QTabBar>(this);
    if (!t)
        return FALSE;
    const QSignalBlocker blocker(t);
    while (t->count() > 0)
        t->removeTab(0);
    return TRUE;
}

// Progress bars ---------------------------------------------------------

void CProgressCtrl::SetRange(short lower, short upper)
{
    SetRange32(lower, upper);
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    // An upper bound below the lower one is raised to it: (50, 10) becomes 50 to 50. Qt shows a
    // busy indicator when both bounds are 0.
    if (auto* p = as<QProgressBar>(this))
        p->setRange(lower, std::max(lower, upper));
}

int CProgressCtrl::SetPos(int pos)
{
    auto* p = as<QProgressBar>(this);
    if (!p)
        return 0;
    const int previous = GetPos();
    // Clamped because QProgressBar ignores a value outside its range: with 0 to 100, a position of
    // 150 fills the bar instead of having no effect.
    p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    return previous;
}

int CProgressCtrl::GetPos() const
{
    const auto* p = as<QProgressBar>(this);
    // After a reset Qt's value lies below the minimum; callers see the minimum instead.
    return p ? std::max(p->value(), p->minimum()) : 0;
}

int CProgressCtrl::SetStep(int step)
{
    auto* p = as<QProgressBar>(this);
    if (!p)
        return 0;
    // The step is 10 until one is set. StepIt uses the same default, so the two must be changed
    // together.
    const int previous = p->property("afxStep").isValid() ? p->property("afxStep").toInt() : 10;
    p->setProperty("afxStep", step);
    return previous;
}

int CProgressCtrl::StepIt()
{
    auto* p = as<QProgressBar>(this);
    if (!p)
        return 0;
    const int step = p->property("afxStep").isValid() ? p->property("afxStep").toInt() : 10;
    const int previous = GetPos();
    int next = previous + step;
    // A step that leaves the range starts again at the minimum. With 0 to 100 and step 10, 90 goes
    // to 100, and the next step to 110 becomes 0. A negative step that passes the minimum ends
    // there too.
    if (next > p->maximum() || next < p->minimum())
        next = p->minimum();
    p->setValue(next);
    return previous;
}

LRESULT CProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE:
        // The low word holds the lower bound and the high word the upper one. The cast to short
        // restores the sign, so 0xFFFF is read as -1.
        SetRange(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                 static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam))));
        return 0;
    case PBM_SETPOS:
        return SetPos(static_cast<int>(wParam));
    case PBM_STEPIT:
        return StepIt();
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// Sliders ---------------------------------------------------------------

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    if (auto* s = as<QSlider>(this)) {
        // Narrowing the range can move the slider's value, and the signal for that would reach the
        // parent as a scroll message from the user.
        const QSignalBlocker blocker(s);
        s->setRange(minimum, maximum);
    }
}

int CSliderCtrl::GetRangeMin() const
{
    const auto* s = as<QSlider>(this);
    return s ? s->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    const auto* s = as<QSlider>(this);
    return s ? s->maximum() : 0;
}

void CSliderCtrl::SetPos(int pos)
{
    if (auto* s = as<QSlider>(this)) {
        const QSignalBlocker blocker(s);
        // Unlike the progress bar, a slider cuts an outside value to its range by itself, so no
        // clamping is needed.
        s->setValue(pos);
    }
}

int CSliderCtrl::GetPos() const
{
    const auto* s = as<QSlider>(this);
    return s ? s->value() : 0;
}

// Up-down controls ------------------------------------------------------
// A small vertical scroll bar whose arrows step the position; the bar is
// drawn inverted when lower < upper so that the up arrow counts up.

void CSpinButtonCtrl::SetRange(short lower, short upper)
{
    SetRange32(lower, upper);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    if (auto* s = as<QScrollBar>(this)) {
        const QSignalBlocker blocker(s);
        // A Qt range must run upwards, so the bounds are put in order and the direction is kept in
        // the inversion flags. (0, 100) sets them and the up arrow raises the value; (100, 0)
        // gives the same range with the flags off and the up arrow lowers it.
        s->setRange(std::min(lower, upper), std::max(lower, upper));
        s->setInvertedAppearance(lower < upper);
        s->setInvertedControls(lower < upper);
    }
}

int CSpinButtonCtrl::SetPos(int pos)
{
    auto* s = as<QScrollBar>(this);
    if (!s)
        return 0;
    const int previous = s->value();
    const QSignalBlocker blocker(s);
    s->setValue(pos);
    return previous;
}

int CSpinButtonCtrl::GetPos() const
{
    const auto* s = as<QScrollBar>(this);
    return s ? s->value() : 0;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    auto* s = as<QScrollBar>(this);
    if (!s)
        return nullptr;
    // The buddy is kept as a handle and looked up again on use, so no pointer to the window object
    // is held. The property is the one that UDS_AUTOBUDDY fills at creation and that the
    // value-change handler reads, so a new buddy counts from the next change on.
    CWnd* previous = CWnd::FromHandle(reinterpret_cast<HWND>(s->property("afxBuddy").value<qulonglong>()));
    s->setProperty("afxBuddy", QVariant::fromValue(reinterpret_cast<qulonglong>(buddy ? buddy->m_hWnd : nullptr)));
    return previous;
}

// Animation -------------------------------------------------------------

BOOL CAnimateCtrl::Open(UINT)
{
    return widget() != nullptr;
}

BOOL CAnimateCtrl::Play(UINT, UINT, UINT)
{
    return FALSE;
}

BOOL CAnimateCtrl::Stop()
{
    return widget() != nullptr;
}
