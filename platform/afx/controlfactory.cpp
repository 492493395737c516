/*
 * Turns one dialog template item into a Qt widget with its CWnd wrapper. createDialogControl picks
 * a maker by window class name, then places the widget, attaches it to the wrapper, links it to
 * its neighbours and connects its signals to messages for the parent. What one control must know
 * of those before it is kept in dynamic properties of the dialog widget: the label waiting for a
 * buddy, the current radio group and the last control's handle. Controls must therefore be created
 * in template order.
 */
#include "controlfactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include "afxstyles.h"
#include "controls.h"
#include "dialogfont.h"
#include "dialogtemplate.h"
#include "wndstate.h"

namespace {

// Window class names compare without regard to case, so "BUTTON" in a template matches "Button".
bool isClass(const char* name, const char* wanted)
{
    return QString::fromLatin1(name).compare(QString::fromLatin1(wanted), Qt::CaseInsensitive) == 0;
}

// Sends a control notification to the parent, looked up by handle each time
// so that a parent that went away is never called.
void notify(HWND parent, HWND control, UINT id, UINT code)
{
    if (CWnd* wnd = CWnd::FromHandle(parent))
        wnd->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code)),
                         reinterpret_cast<LPARAM>(control));
}

// What a maker returns. The wrapper is owned here until createDialogControl hands it on; the
// widget already belongs to its Qt parent, so the plain pointer owns nothing.
struct Built {
    std::unique_ptr<CWnd> wnd;
    QWidget* widget;
};

Built makeButton(const DialogItemTemplate& item, QWidget* parent)
{
    const DWORD type = item.style & BS_TYPEMASK;
    const QString text = QString::fromUtf8(item.text ? item.text : "");
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(text, parent);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        return {std::make_unique<CButton>(), box};
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(text, parent);
        // Groups follow WS_GROUP, not the parent widget.
        radio->setAutoExclusive(false);
        return {std::make_unique<CButton>(), radio};
    }
    case BS_GROUPBOX:
        return {std::make_unique<CButton>(), new QGroupBox(text, parent)};
    // Every button type not named above becomes a push button, and BS_DEFPUSHBUTTON also makes it
    // the one that Enter presses.
    default: {
        auto* push = new QPushButton(text, parent);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        return {std::make_unique<CButton>(), push};
    }
    }
}

Built makeEdit(const DialogItemTemplate& item, QWidget* parent)
{
    const QString text = QString::fromUtf8(item.text ? item.text : "");
    // A multi-line edit takes only its text and ES_READONLY from the template; the password,
    // number and alignment styles below apply to the single-line widget.
    if (item.style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(item.style & ES_READONLY);
        return {std::make_unique<CEdit>(), edit};
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(item.style & ES_READONLY);
    if (item.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // The pattern also accepts an empty field, so the user can delete the last digit. The
    // validator is a child of the edit and is destroyed with it.
    if (item.style & ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (item.style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (item.style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return {std::make_unique<CEdit>(), edit};
}

Built makeStatic(const DialogItemTemplate& item, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(item.text ? item.text : ""), parent);
    const DWORD type = item.style & SS_TYPEMASK;
    if (type == SS_CENTER)
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    else if (type == SS_RIGHT)
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    else
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Frame types get a border and leave word wrap off. Of the rest, only the three plain text
    // types wrap, so a type such as SS_LEFTNOWORDWRAP stays on one line.
    if (type == SS_BLACKFRAME)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    else if (type == SS_ETCHEDFRAME)
        label->setFrameStyle(QFrame::Box | QFrame::Sunken);
    else
        label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    return {std::make_unique<CStatic>(), label};
}

Built makeCombo(const DialogItemTemplate& item, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // The combo box kind is a number in the low two style bits, not a set of flags, so it is
    // masked out and compared whole. CBS_DROPDOWNLIST is the kind that stays without an edit
    // field.
    const DWORD kind = item.style & 0x3;
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    if (item.style & CBS_SORT)
        combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    return {std::make_unique<CComboBox>(), combo};
}

Built makeList(const DialogItemTemplate& item, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setSortingEnabled(item.style & LBS_SORT);
    // Extended selection is tested first and wins when both styles are set. With neither, the
    // widget keeps Qt's default of a single selection.
    if (item.style & LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (item.style & LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    return {std::make_unique<CListBox>(), list};
}

Built makeListView(const DialogItemTemplate& item, QWidget* parent)
{
    auto* view = new QTreeWidget(parent);
    // The list view is a tree widget whose rows are all top-level items, so the space for expand
    // arrows is removed. It starts with no columns; CListCtrl::InsertColumn adds them.
    view->setRootIsDecorated(false);
    view->setColumnCount(0);
    view->setSelectionMode((item.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
    view->setHeaderHidden(!(item.style & LVS_REPORT));
    return {std::make_unique<CListCtrl>(), view};
}

Built makeTreeView(QWidget* parent)
{
    auto* view = new QTreeWidget(parent);
    view->setHeaderHidden(true);
    return {std::make_unique<CTreeCtrl>(), view};
}

Built makeProgress(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    // A new QProgressBar holds a value below its minimum, meaning no progress yet, so the position
    // is set to 0 explicitly.
    bar->setValue(0);
    bar->setTextVisible(false);
    return {std::make_unique<CProgressCtrl>(), bar};
}

Built makeSlider(const DialogItemTemplate& item, QWidget* parent)
{
    auto* slider = new QSlider((item.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    slider->setRange(0, 100);
    return {std::make_unique<CSliderCtrl>(), slider};
}

Built makeSpin(QWidget* parent)
{
    // The bar is left uninverted, so its up arrow lowers the value towards 0 until
    // CSpinButtonCtrl::SetRange32 sets another direction.
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    // The original's default range runs from 100 down to 0.
    bar->setRange(0, 100);
    return {std::make_unique<CSpinButtonCtrl>(), bar};
}

Built makeAnimation(QWidget* parent)
{
    auto* placeholder = new QLabel(parent);
    placeholder->setAlignment(Qt::AlignCenter);
    return {std::make_unique<CAnimateCtrl>(), placeholder};
}

Built makeControl(const DialogItemTemplate& item, QWidget* parent)
{
    const char* name = item.className ? item.className : "";
    if (isClass(name, WC_BUTTON))
        return makeButton(item, parent);
    if (isClass(name, WC_EDIT))
        return makeEdit(item, parent);
    if (isClass(name, WC_COMBOBOX))
        return makeCombo(item, parent);
    if (isClass(name, WC_LISTBOX))
        return makeList(item, parent);
    if (isClass(name, WC_LISTVIEW))
        return makeListView(item, parent);
    if (isClass(name, WC_TREEVIEW))
        return makeTreeView(parent);
    if (isClass(name, WC_TABCONTROL))
        return {std::make_unique<CTabCtrl>(), new QTabBar(parent)};
    if (isClass(name, PROGRESS_CLASS))
        return makeProgress(parent);
    if (isClass(name, TRACKBAR_CLASS))
        return makeSlider(item, parent);
    if (isClass(name, UPDOWN_CLASS))
        return makeSpin(parent);
    if (isClass(name, ANIMATE_CLASS))
        return makeAnimation(parent);
    // An unknown class still yields a label with the item's text, so the dialog keeps its layout
    // and the control can be found by its id; the warning names the class.
    if (!isClass(name, WC_STATIC))
        qWarning("createDialogControl: unknown control class \"%s\", shown as a static", name);
    return makeStatic(item, parent);
}

// A static's mnemonic ("名前(&N):") moves the focus to the control that
// follows it, as on the original platform; SS_NOPREFIX shows '&' as it is.
void linkMnemonic(QWidget* dialog, QWidget* widget, const DialogItemTemplate& item)
{
    // The waiting label stays in the property until a widget that can take focus arrives. For
    // "&Name:", a plain label and then an edit, the plain label is passed over and the edit
    // becomes the buddy. A second label with a mnemonic replaces one still waiting.
    auto* pending = dialog->property("afxPendingLabel").value<QLabel*>();
    if (pending && widget->focusPolicy() != Qt::NoFocus) {
        pending->setBuddy(widget);
        pending = nullptr;
    }
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && !(item.style & SS_NOPREFIX) && label->text().contains(QLatin1Char('&')))
        pending = label;
    dialog->setProperty("afxPendingLabel", QVariant::fromValue(pending));
}

// Radio buttons of the run that the last WS_GROUP control started share one
// exclusive group.
void joinRadioGroup(QWidget* dialog, QAbstractButton* radio, bool startsGroup, bool automatic)
{
    auto* group = dialog->property("afxRadioGroup").value<QButtonGroup*>();
    // A group is made for the first radio button of the dialog, for one with WS_GROUP, and for the
    // first after another kind of control with WS_GROUP, which clears the property. Given radio A
    // with WS_GROUP, radio B, a check box with WS_GROUP and radio C, A and B share a group and C
    // gets a new one.
    if (!group || startsGroup) {
        group = new QButtonGroup(dialog);
        dialog->setProperty("afxRadioGroup", QVariant::fromValue(group));
    }
    // A manual radio button may start a run but stays out of the exclusive group, since the group
    // would uncheck other buttons on a click and that choice is left to the program.
    if (automatic)
        group->addButton(radio);
}

void wireNotifications(const DialogItemTemplate& item, QWidget* widget, HWND parent, HWND control)
{
    // The lambdas capture by value, so they keep their own copies of the id, the handles and, for
    // the up-down control, the item. Each connection has the widget as its context and ends with
    // it.
    const UINT id = item.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const DWORD type = item.style & BS_TYPEMASK;
        const bool manual = type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE;
        QObject::connect(button, &QAbstractButton::clicked, button, [=] {
            // A manual check box or radio button keeps its state: the program sets it.
            if (manual) {
                const QSignalBlocker blocker(button);
                // Qt has already toggled the button when clicked arrives, so toggling once more
                // undoes the click: a BS_CHECKBOX that was off is off again when the parent gets
                // BN_CLICKED.
                button->setChecked(!button->isChecked());
            }
            notify(parent, control, id, BN_CLICKED);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(edit, &QLineEdit::textChanged, edit, [=] { notify(parent, control, id, EN_CHANGE); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(text, &QPlainTextEdit::textChanged, text, [=] { notify(parent, control, id, EN_CHANGE); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // activated reports only choices made by the user, including a repeated choice of the
        // current item. Text typed into an editable combo box is reported through the second
        // connection.
        QObject::connect(combo, &QComboBox::activated, combo, [=] { notify(parent, control, id, CBN_SELCHANGE); });
        QObject::connect(combo, &QComboBox::editTextChanged, combo, [=] { notify(parent, control, id, CBN_EDITCHANGE); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [=] { notify(parent, control, id, LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [=] { notify(parent, control, id, LBN_DBLCLK); });
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        const UINT message = slider->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        QObject::connect(slider, &QSlider::valueChanged, slider, [=](int value) {
            constexpr WORD kThumbPosition = 4;
            // The scroll code goes into the low word and the position into the high word: position
            // 50 is sent as 50 * 65536 + 4 = 3276804. Only 16 bits of the position fit, so -1
            // arrives as 65535.
            if (CWnd* wnd = CWnd::FromHandle(parent))
                wnd->SendMessage(message, MAKELONG(kThumbPosition, static_cast<WORD>(value)), reinterpret_cast<LPARAM>(control));
        });
    } else if (auto* spin = qobject_cast<QScrollBar*>(widget)) {
        QObject::connect(spin, &QScrollBar::valueChanged, spin, [=](int value) {
            constexpr WORD kThumbPosition = 4;
            // The buddy is read from the property at each change, so one set later through
            // SetBuddy is used too. Its text is set before the parent gets WM_VSCROLL.
            if (item.style & UDS_SETBUDDYINT) {
                if (CWnd* buddy = CWnd::FromHandle(reinterpret_cast<HWND>(spin->property("afxBuddy").value<qulonglong>())))
                    buddy->SetWindowText(QByteArray::number(value).constData());
            }
            if (CWnd* wnd = CWnd::FromHandle(parent))
                wnd->SendMessage(WM_VSCROLL, MAKELONG(kThumbPosition, static_cast<WORD>(value)), reinterpret_cast<LPARAM>(control));
        });
    }
}

}  // namespace

std::unique_ptr<CWnd> createDialogControl(const DialogItemTemplate& item, CWnd* parent, const QSize& baseUnits)
{
    QWidget* dialog = parent->widget();
    Built built = makeControl(item, dialog);
    CRect rect(item.x, item.y, item.x + item.cx, item.y + item.cy);
    mapDialogUnits(baseUnits, rect);
    // A combo box's template height includes its drop-down list; the
    // control itself is as high as its selection field.
    const int height = qobject_cast<QComboBox*>(built.widget) ? built.widget->sizeHint().height() : rect.Height();
    built.widget->setGeometry(rect.left, rect.top, rect.Width(), height);
    // Without WS_TABSTOP the Tab key skips the control but a click still focuses it. Widgets that
    // never took Tab focus keep their policy.
    if (!(item.style & WS_TABSTOP) && (built.widget->focusPolicy() & Qt::TabFocus))
        built.widget->setFocusPolicy(Qt::ClickFocus);
    linkMnemonic(dialog, built.widget, item);
    built.widget->setEnabled(!(item.style & WS_DISABLED));
    built.widget->setVisible(item.style & WS_VISIBLE);
    built.wnd->attachWidget(built.widget, static_cast<int>(item.id));
    built.wnd->state().style = item.style;
    built.widget->setProperty("afxStartsGroup", (item.style & WS_GROUP) != 0);

    // The style bits tested here have this meaning for radio buttons only, hence the cast first.
    // Any other control with WS_GROUP ends the current run by clearing the group.
    if (auto* radio = qobject_cast<QRadioButton*>(built.widget))
        joinRadioGroup(dialog, radio, item.style & WS_GROUP, (item.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON);
    else if (item.style & WS_GROUP)
        dialog->setProperty("afxRadioGroup", QVariant());
    // An up-down control with UDS_AUTOBUDDY takes the control before it.
    if (qobject_cast<QScrollBar*>(built.widget) && (item.style & UDS_AUTOBUDDY))
        built.widget->setProperty("afxBuddy", dialog->property("afxLastControl"));
    // Must follow the buddy lookup above: until this line the property still names the previous
    // control, and afterwards an up-down control would find itself.
    dialog->setProperty("afxLastControl", QVariant::fromValue(reinterpret_cast<qulonglong>(built.wnd->m_hWnd)));

    // Connected last, so that the values and states set while building the control send nothing to
    // the parent.
    wireNotifications(item, built.widget, parent->m_hWnd, built.wnd->m_hWnd);
    // The caller owns the wrapper; the widget stays a child of the dialog's widget.
    return std::move(built.wnd);
}
