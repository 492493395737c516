// The cell attribute dialog: which side a click in the preview reaches, the
// kind shown first, how each kind is drawn, and what OK and Cancel give
// back, driven by keys and clicks on the shown dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QTest>

#include "document/table_file.h"  // for BorderStyle
#include "ui/dialogs/cell_attributes_dialog.h"

namespace varnel {
namespace {

// Shows the cell border dialog in a real window, drives it with mnemonics and mouse clicks, and
// reads back its side fields, packed border word and drawn pixels. Each case sets the dialog's
// fields first, then shows it and waits until it is active, and only then asks for the inner
// rectangle and clicks relative to it. The environment supplies the QApplication that all of this
// needs.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because QApplication refers to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "cell_attributes_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
// Registered during static initialisation, so SetUp runs before the first test; GoogleTest deletes
// the object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

using document::kBorderDotted;
using document::kBorderDouble;
using document::kBorderNone;
using document::kBorderSolid;
using document::kBorderThick;

// None marks a click that must leave all four sides as they were.
enum class Side { None, Left, Right, Top, Bottom };

// The order is that of the PackBorders arguments, top, right, bottom, left; sidesOf fills the
// struct by position, so the two must change together.
struct Sides {
    int top, right, bottom, left;
};

Sides sidesOf(const CCellProp& dialog) { return {dialog.m_nTop, dialog.m_nRight, dialog.m_nBottom, dialog.m_nLeft}; }

// Mnemonics reach only the active window, so being exposed is not enough before keys are sent. The
// function returns void because the ASSERT macros require it.
void showAndWait(CCellProp& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// The label must include its mnemonic mark, as in "点線(&D)", since text() returns it too.
QRadioButton* kindButton(CCellProp& dialog, const char* label) {
    for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
        if (button->text() == QString::fromUtf8(label)) return button;
    return nullptr;
}

// Where a click lands relative to the inner rectangle, and which side it
// should change to the dotted kind.
struct ClickCase {
    const char* what;
    // Functions rather than fixed coordinates, because the inner rectangle is known only once a
    // dialog is up. Lambdas without captures convert to these pointers.
    int (*x)(const QRect&);
    int (*y)(const QRect&);
    Side changed;
};
// The cases bracket the reach of a side: 3 px away still counts, while 4 px past an end or 5 px
// beside it does not. Near the top-left corner the point is 1 px from both the left and the top
// side, and the left one wins.
const ClickCase kClicks[] = {
    {"3 px left of the left side, level with its middle", [](const QRect& r) { return r.left() - 3; },
     [](const QRect& r) { return r.center().y(); }, Side::Left},
    {"5 px left of the left side", [](const QRect& r) { return r.left() - 5; },
     [](const QRect& r) { return r.center().y(); }, Side::None},
    {"near the top-left corner", [](const QRect& r) { return r.left() + 1; },
     [](const QRect& r) { return r.top() + 1; }, Side::Left},
    {"3 px right of the right side", [](const QRect& r) { return r.right() + 3; },
     [](const QRect& r) { return r.center().y(); }, Side::Right},
    {"2 px above the top side", [](const QRect& r) { return r.center().x(); },
     [](const QRect& r) { return r.top() - 2; }, Side::Top},
    {"3 px below the bottom side", [](const QRect& r) { return r.center().x(); },
     [](const QRect& r) { return r.bottom() + 3; }, Side::Bottom},
    {"the middle of the cell", [](const QRect& r) { return r.center().x(); },
     [](const QRect& r) { return r.center().y(); }, Side::None},
    {"level with the left side but 4 px above its end", [](const QRect& r) { return r.left(); },
     [](const QRect& r) { return r.top() - 4; }, Side::None},
};

TEST(CellAttributes, AClickGivesTheNearestSideTheChosenKind) {
    for (const ClickCase& c : kClicks) {
        SCOPED_TRACE(c.what);
        CCellProp dialog;
        // All sides start solid, so a dotted side afterwards can only come from the click.
        dialog.m_dwBorders = CCellProp::PackBorders(kBorderSolid, kBorderSolid, kBorderSolid, kBorderSolid);
        showAndWait(dialog);
        // The dotted kind chosen by its key.
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        // The mnemonic may take effect only once the event loop has run, so this polls. Clicking
        // the preview earlier could apply the kind that was checked before.
        QTRY_VERIFY(kindButton(dialog, "点線(&D)")->isChecked());
        const QRect r = dialog.innerRect();
        QTest::mouseClick(dialog.preview(), Qt::LeftButton, {}, QPoint(c.x(r), c.y(r)));
        const Sides s = sidesOf(dialog);
        // All four sides are compared each time, so a click that also changed a neighbouring side
        // would fail.
        EXPECT_EQ(s.left, c.changed == Side::Left ? kBorderDotted : kBorderSolid);
        EXPECT_EQ(s.right, c.changed == Side::Right ? kBorderDotted : kBorderSolid);
        EXPECT_EQ(s.top, c.changed == Side::Top ? kBorderDotted : kBorderSolid);
        EXPECT_EQ(s.bottom, c.changed == Side::Bottom ? kBorderDotted : kBorderSolid);
    }
}

TEST(CellAttributes, TheLeftSidesKindIsCheckedFirstEvenWhenNotOffered) {
    const struct {
        int left;
        bool visible;
    } rows[] = {{kBorderNone, true}, {kBorderDotted, true}, {kBorderThick, false}, {kBorderDouble, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.left);
        CCellProp dialog;
        dialog.m_dwBorders = CCellProp::PackBorders(kBorderSolid, kBorderSolid, kBorderSolid, row.left);
        showAndWait(dialog);
        // Stays -1 if no kind is checked, which matches no row.
        int checked = -1;
        const QList<QRadioButton*> buttons = dialog.findChildren<QRadioButton*>();
        // The first five radio buttons are the line kinds in the order of their values, so an
        // index can be compared directly with a border constant. Reordering the buttons in the
        // dialog would break this.
        for (int i = 0; i < 5; ++i)
            if (buttons[i]->isChecked()) checked = i;
        EXPECT_EQ(checked, row.left);
        // Thick and double have buttons that can be checked but stay hidden.
        EXPECT_EQ(buttons[row.left]->isVisible(), row.visible);
        // The alignment buttons are kept hidden.
        for (qsizetype i = 5; i < buttons.size(); ++i) EXPECT_FALSE(buttons[i]->isVisible());
        // Merely opening the dialog must not change the borders, even when the left side has a
        // kind the user cannot pick.
        EXPECT_EQ(dialog.BorderWord(), dialog.m_dwBorders);
    }
}

// Each side is drawn in its kind: "none" light grey, so that it stays
// visible, solid black, dotted with gaps, double as two lines.
TEST(CellAttributes, EachKindIsDrawnSoThatItCanBeToldApart) {
    CCellProp dialog;
    // One kind for each side: double on top, solid right, dotted below, none left. The pixel
    // checks below rely on this layout.
    dialog.m_dwBorders = CCellProp::PackBorders(kBorderDouble, kBorderSolid, kBorderDotted, kBorderNone);
    showAndWait(dialog);
    // The whole dialog kept beside the test program for a person to look at.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    // Creates the folder itself with any missing parents, and also succeeds when it already
    // exists.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(dialog.grab().save(folder.filePath(QStringLiteral("cell_attributes.png"))));
    const QImage image = dialog.preview()->grab().toImage();
    const QRect r = dialog.innerRect();
    const int midY = r.center().y();
    const QColor none = image.pixelColor(r.left(), midY);
    EXPECT_GT(none.lightness(), 180);
    // Below 255 rules out plain white, so the line can still be seen.
    EXPECT_LT(none.lightness(), 255);
    EXPECT_EQ(image.pixelColor(r.right(), midY), QColor(Qt::black));
    int black = 0, white = 0;
    // Twenty pixels along the bottom side, starting 10 px in to keep clear of the left side. A
    // solid line would give 20 black and 0 white, so more than 4 of each shows dashes and gaps.
    for (int x = r.left() + 10; x < r.left() + 30; ++x)
        (image.pixelColor(x, r.bottom()).lightness() < 128 ? black : white)++;
    EXPECT_GT(black, 4);
    EXPECT_GT(white, 4);
    // The double line takes three rows: black, white, black.
    EXPECT_EQ(image.pixelColor(r.left() + 15, r.top()), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(r.left() + 15, r.top() + 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(r.left() + 15, r.top() + 2), QColor(Qt::black));
}

// The sample moves with the alignments the opener sets: its fill reaches
// further left for a left-aligned cell than for a right-aligned one.
TEST(CellAttributes, TheSampleStandsWhereTheAlignmentsPutIt) {
    // Returns the x of the first fill pixel on the middle row, or -1 if there is none. Only the
    // horizontal alignment differs between calls.
    const auto fillStart = [](int horizontal) {
        CCellProp dialog;
        dialog.m_nHorzAlign = horizontal;
        dialog.m_nVertAlign = 1;
        showAndWait(dialog);
        const QImage image = dialog.preview()->grab().toImage();
        const int y = dialog.innerRect().center().y();
        // Full green with reduced red picks out the fill: white has full red, and black and grey
        // lines lack full green.
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).green() == 0xff && image.pixelColor(x, y).red() < 0xc0) return x;
        return -1;
    };
    const int left = fillStart(0), centre = fillStart(1), right = fillStart(2);
    // Rules out -1 for the left-aligned sample; the two comparisons after it then rule it out for
    // the others.
    ASSERT_GT(left, 0);
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);
}

TEST(CellAttributes, OkAndCancelEndTheDialogByKeys) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CCellProp dialog;
        // The dotted right side differs from the rest, so the check after OK also shows that an
        // untouched side keeps its own kind.
        dialog.m_dwBorders = CCellProp::PackBorders(kBorderSolid, kBorderDotted, kBorderSolid, kBorderSolid);
        // Set by the opener and never touched here; it must come back unchanged after OK.
        dialog.m_nHorzAlign = 2;
        showAndWait(dialog);
        QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(kindButton(dialog, "なし(&N)")->isChecked());
        const QRect r = dialog.innerRect();
        // Exactly on the top side and halfway along it, far from the corners, so only the top can
        // change.
        QTest::mouseClick(dialog.preview(), Qt::LeftButton, {}, QPoint(r.center().x(), r.top()));
        QTest::keyClick(&dialog, ok ? Qt::Key_Return : Qt::Key_Escape);
        // Closing is polled for, as the key may be handled after keyClick returns.
        QTRY_VERIFY(!dialog.isVisible());
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        if (ok) {
            // The top went from solid to none; the other three are as they were packed.
            EXPECT_EQ(dialog.BorderWord(),
                      CCellProp::PackBorders(kBorderNone, kBorderDotted, kBorderSolid, kBorderSolid));
            EXPECT_EQ(dialog.m_nLineKind, kBorderNone);
            EXPECT_EQ(dialog.m_nHorzAlign, 2);
        }
    }
}

}  // namespace
}  // namespace varnel
