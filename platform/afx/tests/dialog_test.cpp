/*
 * Runs a sample dialog, built from a template in memory, through layout, modal results, data
 * exchange and notifications. Tests that only inspect controls create the dialog with
 * CreateIndirect and go on at once. Tests of modal behaviour queue their actions on a zero timer
 * first, because DoModal returns only when the dialog has ended. User input is imitated on the Qt
 * widgets, while program changes go through the dialog's own calls, so the two can be told apart.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <functional>

#include "afxwin.h"

namespace {

constexpr UINT IDC_LABEL = 1001;
constexpr UINT IDC_NAME = 1002;
constexpr UINT IDC_CHECK = 1003;
constexpr UINT IDC_COUNT = 1004;
// The three buttons of the group need consecutive ids, since CheckRadioButton addresses them as a
// range from first to last. IDC_OTHER_RADIO lies outside that range.
constexpr UINT IDC_RADIO_A = 1005;
constexpr UINT IDC_RADIO_B = 1006;
constexpr UINT IDC_RADIO_C = 1007;
constexpr UINT IDC_KIND = 1008;
constexpr UINT IDC_OTHER_RADIO = 1009;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order matters. The label stands directly before the field its mnemonic leads to, and
// WS_GROUP on A and on X splits the four radio buttons into two groups. The last four numbers are
// x, y, width and height in dialog units, not pixels.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, IDC_LABEL, "名前(&N):", kChild | SS_LEFT, 7, 7, 40, 8},
    {WC_EDIT, IDC_NAME, "", kChild | WS_TABSTOP | ES_AUTOHSCROLL, 50, 5, 100, 14},
    {WC_BUTTON, IDC_CHECK, "確認する", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 24, 80, 10},
    {WC_EDIT, IDC_COUNT, "", kChild | WS_TABSTOP | ES_NUMBER, 90, 22, 30, 14},
    {WC_BUTTON, IDC_RADIO_A, "A", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 7, 40, 30, 10},
    {WC_BUTTON, IDC_RADIO_B, "B", kChild | BS_AUTORADIOBUTTON, 40, 40, 30, 10},
    {WC_BUTTON, IDC_RADIO_C, "C", kChild | BS_AUTORADIOBUTTON, 73, 40, 30, 10},
    {WC_BUTTON, IDC_OTHER_RADIO, "X", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 110, 40, 30, 10},
    {WC_COMBOBOX, IDC_KIND, "", kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 54, 80, 60},
    {WC_BUTTON, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 50, 75, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kChild | WS_TABSTOP, 105, 75, 50, 14},
};

const DialogTemplate kTemplate = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, "テスト", "ＭＳ Ｐゴシック", 9, 0, 0, 160, 95, kItems,
};

// Binds one member to each kind of control under test. The members are public so that tests can
// set them before creation and read them after an exchange.
class SampleDialog : public CDialog {
public:
    SampleDialog() : CDialog(kTemplate) {}

    CString m_name;
    int m_check = 0;
    int m_count = 0;
    // Index within the group that starts at IDC_RADIO_A; -1 means that no button is checked.
    int m_radio = -1;
    // -1 means no selection.
    int m_kind = -1;
    CComboBox m_kindCombo;
    // Runs at the end of OnInitDialog, when the controls exist and hold their values.
    std::function<void()> onInit;

protected:
    // Serves both directions: OnInitDialog moves the members into the controls, UpdateData(TRUE)
    // moves the controls into the members. A failed step ends the exchange, so the members further
    // down keep their old values.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_KIND, m_kindCombo);
        DDX_Text(pDX, IDC_NAME, m_name);
        // Checks the value that the line before has just moved, so the two must stay together. The
        // limit counts UTF-8 bytes, not characters.
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Check(pDX, IDC_CHECK, m_check);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Radio(pDX, IDC_RADIO_A, m_radio);
        DDX_CBIndex(pDX, IDC_KIND, m_kind);
    }

    BOOL OnInitDialog() override
    {
        // The combo box is filled before the exchange selects in it.
        if (m_kindCombo.m_hWnd == nullptr)
            m_kindCombo.SubclassDlgItem(IDC_KIND, this);
        // With both entries present, an m_kind of 0 or 1 can be selected by the exchange that
        // CDialog::OnInitDialog runs.
        m_kindCombo.AddString("first");
        m_kindCombo.AddString("second");
        CDialog::OnInitDialog();
        if (onInit)
            onInit();
        return TRUE;
    }
};

// Returns null for an id that is not in the dialog.
QWidget* itemWidget(CWnd& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    return item ? item->widget() : nullptr;
}

// The rectangle of a template control in pixels, from the font's own metrics.
QRect expectedGeometry(const QFontMetrics& metrics, const DialogItemTemplate& item)
{
    // The average character width is taken over the 52 letters and rounded to whole pixels before
    // any unit is converted.
    const double avgWidth = std::round(metrics.horizontalAdvance(QStringLiteral(
                                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0);
    const double height = metrics.height();
    // A horizontal unit is a quarter of the average width, a vertical one an eighth of the font
    // height. With an average width of 6, 7 units are 10.5 pixels and become 11.
    const auto x = [&](int units) { return static_cast<int>(std::lround(units * avgWidth / 4.0)); };
    const auto y = [&](int units) { return static_cast<int>(std::lround(units * height / 8.0)); };
    // Both edges are rounded, not the size. With an average width of 6, x 7 and cx 5 run from 11
    // to 18, which is 7 pixels, where cx alone would round to 8. QRect takes its last pixel
    // inclusively, hence the -1.
    return QRect(QPoint(x(item.x), y(item.y)), QPoint(x(item.x + item.cx) - 1, y(item.y + item.cy) - 1));
}

TEST(DialogTest, ControlsSitAtTheirDialogUnitRectangles)
{
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);  // 9 points at 96 dots per inch
    // Qt silently substitutes another font for one it cannot find, and the expected rectangles
    // would then be measured with the wrong metrics.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic")) << "fonts-ipafont is not installed";
    const QFontMetrics metrics(font);

    SampleDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(kTemplate));
    ASSERT_EQ(QFontInfo(dialog.widget()->font()).family(), QStringLiteral("IPAPGothic"));
    for (const DialogItemTemplate& item : kItems) {
        if (item.id == IDC_KIND)
            continue;  // a combo box's height is its selection field's, not the template's
        SCOPED_TRACE(item.id);
        QWidget* w = itemWidget(dialog, static_cast<int>(item.id));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), expectedGeometry(metrics, item));
    }
    // The client area is converted like a control at the origin with the template's 160 by 95
    // units.
    const QRect client = expectedGeometry(metrics, {WC_STATIC, 0, "", 0, 0, 0, kTemplate.cx, kTemplate.cy});
    EXPECT_EQ(dialog.widget()->size(), client.size());

    CRect r(4, 8, 8, 16);
    dialog.MapDialogRect(r);
    // The same rectangle as x, y, width and height: 4 by 8 units is one average character cell.
    // CRect excludes its right and bottom edges, so 1 is added back to QRect's inclusive ones.
    const QRect mapped = expectedGeometry(metrics, {WC_STATIC, 0, "", 0, 4, 8, 4, 8});
    EXPECT_EQ(r, CRect(mapped.left(), mapped.top(), mapped.right() + 1, mapped.bottom() + 1));
}

TEST(DialogTest, StaticMnemonicLeadsToTheControlAfterIt)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(kTemplate));
    auto* label = qobject_cast<QLabel*>(itemWidget(dialog, IDC_LABEL));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), itemWidget(dialog, IDC_NAME));
    // The combo box keeps its template width; its height is its selection field's.
    QWidget* combo = itemWidget(dialog, IDC_KIND);
    // The template's 7, 54, 80, 60 as edges: 7 + 80 = 87 and 54 + 60 = 114.
    CRect r(7, 54, 87, 114);
    dialog.MapDialogRect(r);
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(r.left, r.top));
    EXPECT_EQ(combo->width(), r.Width());
    EXPECT_LT(combo->height(), r.Height());
}

TEST(DialogTest, ModalDialogEndsWithTheButtonPressed)
{
    // act runs inside the modal loop, and expected is what DoModal must return for it.
    struct Row {
        const char* name;
        std::function<void(CDialog&)> act;
        INT_PTR expected;
    };
    const Row rows[] = {
        {"OK button", [](CDialog& d) { static_cast<QAbstractButton*>(itemWidget(d, IDOK))->click(); }, IDOK},
        {"Cancel button", [](CDialog& d) { static_cast<QAbstractButton*>(itemWidget(d, IDCANCEL))->click(); }, IDCANCEL},
        {"Enter key presses the default button",
         [](CDialog& d) {
             // Sent to the dialog itself and not to a button, so the dialog has to find its
             // default button.
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(d.widget(), &enter);
         },
         IDOK},
        {"Escape key",
         [](CDialog& d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(d.widget(), &escape);
         },
         IDCANCEL},
        {"window closed", [](CDialog& d) { d.widget()->close(); }, IDCANCEL},
        {"EndDialog with a result", [](CDialog& d) { d.EndDialog(77); }, 77},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SampleDialog dialog;
        // Queued before DoModal, which blocks; the timer fires once the modal loop runs, when the
        // controls exist.
        QTimer::singleShot(0, [&] { row.act(dialog); });
        EXPECT_EQ(dialog.DoModal(), row.expected);
        // The window is gone after DoModal although the C++ object is still alive.
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
}

// EndDialog is called here before the modal loop starts. Nothing else would end the dialog, so a
// request lost at this point would leave DoModal waiting for good.
TEST(DialogTest, EndDialogDuringInitEndsAtOnce)
{
    SampleDialog dialog;
    dialog.onInit = [&] { dialog.EndDialog(IDCANCEL); };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(DialogTest, DataExchangeMovesValuesBothWays)
{
    SampleDialog dialog;
    dialog.m_name = "中止";
    dialog.m_check = 1;
    dialog.m_count = -12;
    dialog.m_radio = 1;
    dialog.m_kind = 1;
    ASSERT_TRUE(dialog.CreateIndirect(kTemplate));  // OnInitDialog puts the members into the controls

    EXPECT_EQ(static_cast<QLineEdit*>(itemWidget(dialog, IDC_NAME))->text(), QStringLiteral("中止"));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CHECK), BST_CHECKED);
    // GetDlgItemInt returns an unsigned value, so -12 comes back as its two's complement.
    EXPECT_EQ(dialog.GetDlgItemInt(IDC_COUNT), static_cast<UINT>(-12));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_A), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_B), BST_CHECKED);
    EXPECT_EQ(dialog.m_kindCombo.GetCurSel(), 1);

    static_cast<QLineEdit*>(itemWidget(dialog, IDC_NAME))->setText(QStringLiteral("新規"));
    // The box starts checked from m_check = 1, so one click clears it.
    static_cast<QAbstractButton*>(itemWidget(dialog, IDC_CHECK))->click();
    dialog.SetDlgItemText(IDC_COUNT, "345");
    static_cast<QAbstractButton*>(itemWidget(dialog, IDC_RADIO_C))->click();
    dialog.m_kindCombo.SetCurSel(0);
    // TRUE reads the controls into the members.
    ASSERT_TRUE(dialog.UpdateData(TRUE));

    CString expectedName;
    expectedName = "\xE6\x96\xB0\xE8\xA6\x8F";  // 新規: 6 bytes, within the limit of 8
    EXPECT_EQ(dialog.m_name, expectedName);
    EXPECT_EQ(dialog.m_check, 0);
    EXPECT_EQ(dialog.m_count, 345);
    // C is the third button of its group, counted from 0.
    EXPECT_EQ(dialog.m_radio, 2);
    EXPECT_EQ(dialog.m_kind, 0);
    // Radio buttons of the next group are not part of the exchange.
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_OTHER_RADIO), BST_UNCHECKED);
}

TEST(DialogTest, InvalidValuesFailTheExchangeAndKeepTheDialogOpen)
{
    struct Row {
        const char* name;
        const char* count;
        const char* text;
    };
    // Three rows break the number and one the text; the other value is valid, so each failure has
    // a single cause.
    const Row rows[] = {
        {"not a number", "12x", "ok"},
        {"empty number", "", "ok"},
        {"number out of range", "99999999999", "ok"},
        {"text over its limit", "1", "123456789"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SampleDialog dialog;
        dialog.m_count = 5;
        QTimer::singleShot(0, [&] {
            dialog.SetDlgItemText(IDC_COUNT, row.count);
            // Lifts the field's own length limit, so that all nine characters get in and the
            // exchange has to refuse them.
            static_cast<QLineEdit*>(itemWidget(dialog, IDC_NAME))->setMaxLength(100);
            dialog.SetDlgItemText(IDC_NAME, row.text);
            static_cast<QAbstractButton*>(itemWidget(dialog, IDOK))->click();
            // Still open: OK did not end it.
            EXPECT_TRUE(dialog.widget()->isVisible());
            // Cancelling ends the dialog without reading the controls.
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // For the overlong text the number 1 is valid, but the name is checked before the count is
        // moved, so m_count still holds 5.
        EXPECT_EQ(dialog.m_count, 5);
    }
}

TEST(DialogTest, RadioButtonsOfOneGroupExcludeEachOther)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(kTemplate));
    dialog.CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_A);
    // Checking X must not clear A, since X starts a group of its own.
    static_cast<QAbstractButton*>(itemWidget(dialog, IDC_OTHER_RADIO))->click();
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_A), BST_CHECKED);
    static_cast<QAbstractButton*>(itemWidget(dialog, IDC_RADIO_B))->click();
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_A), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_B), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_OTHER_RADIO), BST_CHECKED);
    // The program may clear a whole group.
    dialog.CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, 0);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RADIO_B), BST_UNCHECKED);
}

// Records the notifications its controls send.
class NotifiedDialog : public SampleDialog {
public:
    // Handlers append in the order they are called, so a comparison also checks the sequence.
    std::vector<std::string> log;

protected:
    afx_msg void OnCheck() { log.push_back("check clicked"); }
    afx_msg void OnNameChange() { log.push_back("name changed"); }
    afx_msg void OnKindChange() { log.push_back("kind changed"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NotifiedDialog, SampleDialog)
    ON_BN_CLICKED(IDC_CHECK, OnCheck)
    ON_EN_CHANGE(IDC_NAME, OnNameChange)
    ON_CBN_SELCHANGE(IDC_KIND, OnKindChange)
END_MESSAGE_MAP()

TEST(DialogTest, UserChangesNotifyTheDialogAndProgramChangesDoNot)
{
    NotifiedDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(kTemplate));
    // Drops whatever the initial exchange may have logged while filling the controls.
    dialog.log.clear();
    dialog.CheckDlgButton(IDC_CHECK, BST_CHECKED);
    dialog.m_kindCombo.SetCurSel(1);
    EXPECT_TRUE(dialog.log.empty());

    static_cast<QAbstractButton*>(itemWidget(dialog, IDC_CHECK))->click();
    // QLineEdit reports setText as a change too, so it can stand in for typing.
    static_cast<QLineEdit*>(itemWidget(dialog, IDC_NAME))->setText(QStringLiteral("x"));
    auto* combo = static_cast<QComboBox*>(itemWidget(dialog, IDC_KIND));
    // Qt emits activated when the user picks an entry and not when the index is set by program, so
    // the test emits it itself.
    emit combo->activated(0);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"check clicked", "name changed", "kind changed"}));
}

TEST(DialogTest, ControlsAreObjectsOfTheirClasses)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(kTemplate));
    // The bound member stands for the control from now on.
    EXPECT_EQ(dialog.GetDlgItem(IDC_KIND), &dialog.m_kindCombo);
    EXPECT_NE(dynamic_cast<CButton*>(dialog.GetDlgItem(IDC_CHECK)), nullptr);
    EXPECT_NE(dynamic_cast<CEdit*>(dialog.GetDlgItem(IDC_NAME)), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(dialog.GetDlgItem(IDC_LABEL)), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);

    auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_KIND));
    // Removes the two entries added in OnInitDialog, so the indexes below start from 0.
    combo->ResetContent();
    EXPECT_EQ(combo->AddString("あ"), 0);
    EXPECT_EQ(combo->AddString("b"), 1);
    EXPECT_EQ(combo->GetCount(), 2);
    // An index past the end is an error and also clears the selection.
    EXPECT_EQ(combo->SetCurSel(5), CB_ERR);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->SetCurSel(0), 0);
    CString text;
    combo->GetLBText(0, text);
    EXPECT_STREQ(text, "\xE3\x81\x82");  // あ
    // A start of -1 searches from the first entry, and the match ignores case: "B" finds "b" at 1.
    EXPECT_EQ(combo->FindStringExact(-1, "B"), 1);
    EXPECT_EQ(dialog.SendDlgItemMessage(IDC_KIND, CB_GETCOUNT), 2);

    // Posted to a control, a control message waits for the pump.
    ASSERT_TRUE(dialog.GetDlgItem(IDC_CHECK)->PostMessage(BM_SETCHECK, BST_CHECKED));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CHECK), BST_UNCHECKED);
    AfxPumpMessages();
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CHECK), BST_CHECKED);

    // EnableWindow returns whether the window was disabled before the call: FALSE for this enabled
    // field, TRUE when it is switched back on below.
    EXPECT_FALSE(dialog.GetDlgItem(IDC_NAME)->EnableWindow(FALSE));
    EXPECT_FALSE(dialog.GetDlgItem(IDC_NAME)->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_NAME)->EnableWindow(TRUE));
}

}  // namespace
