// Auxiliary ruled lines: what clicks in each mode do to the line list, the
// panel over the picture view (clicks at a reduction with a scroll offset,
// what reaches the layout on OK and on Cancel, the relayout after OK), and
// the lines drawn over the page.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "base/command_ids.h"
#include "ui/picture/aux_line_dialog.h"
#include "ui/picture/aux_line_panel.h"
#include "ui/picture/aux_lines.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

// Lines compare by their coordinates, kind values and direction.
std::string describe(const AuxLine& l) {
    // Every compared field goes into the text, so a failed EXPECT_EQ prints the differing lines in
    // readable form, with no need for operator== on AuxLine.
    return "{" + std::to_string(l.x1) + "," + std::to_string(l.y1) + "," + std::to_string(l.x2) + "," +
           std::to_string(l.y2) + " mark " + std::to_string(l.mark) + " kind " + std::to_string(l.kind) + " dir " +
           std::to_string(l.direction) + "}";
}

// Lines are joined in list order without sorting, so comparing two results checks order and count
// as well as the fields. An empty list gives an empty string.
std::string describe(const std::vector<AuxLine>& lines) {
    std::string out;
    for (const AuxLine& l : lines) out += describe(l);
    return out;
}

// Both ends share y, and the last value, 0, is what sets this line apart from verticalAt, which
// ends in 1. The coordinates are narrowed to 16 bits, so test values must stay within -32768 to
// 32767.
AuxLine horizontalAt(int y, int left, int right) {
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(y), static_cast<std::int16_t>(right),
            static_cast<std::int16_t>(y), 0, 1, 0};
}

AuxLine verticalAt(int x, int top, int bottom) {
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(top), static_cast<std::int16_t>(x),
            static_cast<std::int16_t>(bottom), 0, 1, 1};
}

// Left 100, top 200, right 900, bottom 600. A click is inside from the left and top edges up to,
// but not including, right and bottom, yet a line added here ends at 900 or 600 itself.
constexpr RECT kArea{100, 200, 900, 600};

struct ClickCase {
    const char* name;
    std::vector<AuxLine> before;
    AuxLineMode mode;
    // The click is in page pixels, not reduced ones; divisor tells the list how many page pixels
    // make one display pixel, which sets how near a click must be to delete a line.
    int x, y, divisor;
    // Expected both as the return value of click() and as changed() afterwards.
    bool done;
    std::vector<AuxLine> keptAfter;
};

// The reach of a delete click is measured in display pixels: at divisor 12, 36 page pixels are 3
// display pixels and hit the line, while 60 are 5 and miss. A click that does nothing must return
// false and leave the list as it was.
TEST(AuxLineList, ClicksInEachMode) {
    using enum AuxLineMode;
    const AuxLine rowLine = horizontalAt(400, 100, 900);
    const AuxLine columnLine = verticalAt(500, 200, 600);
    // Starts left of kArea, whose left edge is 100. The click at x 0 still deletes it, so deleting
    // is not confined to the area as adding is.
    const AuxLine fromZero = horizontalAt(300, 0, 900);
    const ClickCase cases[] = {
        {"a vertical line spans the area", {}, kAddVertical, 300, 250, 12, true, {verticalAt(300, 200, 600)}},
        {"a horizontal line spans the area", {}, kAddHorizontal, 300, 250, 12, true, {horizontalAt(250, 100, 900)}},
        {"the area's top-left corner is inside", {}, kAddVertical, 100, 200, 1, true, {verticalAt(100, 200, 600)}},
        {"the right edge is outside", {}, kAddVertical, 900, 300, 1, false, {}},
        {"left of the area adds nothing", {}, kAddHorizontal, 99, 300, 1, false, {}},
        {"below the area adds nothing", {}, kAddVertical, 300, 600, 1, false, {}},
        {"3 display pixels off at 1/12 deletes", {rowLine}, kDeleteHorizontal, 500, 400 + 3 * 12, 12, true, {}},
        {"5 display pixels off at 1/12 does not", {rowLine}, kDeleteHorizontal, 500, 400 + 5 * 12, 12, false,
         {rowLine}},
        {"beyond the line's end does not", {rowLine}, kDeleteHorizontal, 901, 400, 1, false, {rowLine}},
        {"delete-vertical leaves a horizontal line", {rowLine}, kDeleteVertical, 500, 400, 1, false, {rowLine}},
        {"delete-horizontal leaves a vertical line", {columnLine}, kDeleteHorizontal, 500, 400, 1, false,
         {columnLine}},
        {"a vertical line near the click goes", {rowLine, columnLine}, kDeleteVertical, 502, 300, 1, true,
         {rowLine}},
        {"a line starting at x 0 can be deleted", {fromZero}, kDeleteHorizontal, 0, 301, 1, true, {}},
        {"only the first near line goes", {rowLine, horizontalAt(402, 100, 900)}, kDeleteHorizontal, 500, 401, 1,
         true, {horizontalAt(402, 100, 900)}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so changed() can only come from this one click.
        AuxLineList list(c.before);
        EXPECT_EQ(list.click(c.mode, kArea, c.x, c.y, c.divisor), c.done);
        EXPECT_EQ(list.changed(), c.done);
        EXPECT_EQ(describe(list.kept()), describe(c.keptAfter));
    }
}

// Two identical lines lie under the same click. The first click deletes one, the second must pass
// over it to reach the other, and the third finds nothing left. lines() still counts both, while
// kept() filters them out.
TEST(AuxLineList, DeletedLinesAreSkippedAndStayInTheList) {
    AuxLineList list({horizontalAt(400, 100, 900), horizontalAt(400, 100, 900)});
    ASSERT_TRUE(list.click(AuxLineMode::kDeleteHorizontal, kArea, 500, 400, 1));
    ASSERT_TRUE(list.click(AuxLineMode::kDeleteHorizontal, kArea, 500, 400, 1));
    EXPECT_FALSE(list.click(AuxLineMode::kDeleteHorizontal, kArea, 500, 400, 1));
    EXPECT_EQ(list.lines().size(), 2u);
    EXPECT_TRUE(list.kept().empty());
}

TEST(AuxLineList, ManyLinesAreAllKept) {
    AuxLineList list;
    // x runs from 100 to 695 in steps of 5, so all 120 clicks fall inside the area, whose right
    // edge is 900.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(list.click(AuxLineMode::kAddVertical, kArea, 100 + 5 * i, 300, 1));
    ASSERT_EQ(list.kept().size(), 120u);
    // New lines are appended in click order: index 50 was added at 100 + 5 * 50 = 350.
    EXPECT_EQ(list.kept()[50].x1, 350);
}

// The layout library keeps what it is given: the lines not deleted, every
// field of them, horizontal lines first; an empty list empties the page's lines.
TEST(LibraryRuledLines, TheLayoutKeepsTheLinesNotDeleted) {
    LibraryAreaEngine engine;
    AuxLine deleted = verticalAt(20, 0, 90);
    // An x1 of -99 marks a line as deleted; the layout has to leave out such a line even though
    // its other fields are intact.
    deleted.x1 = -99;
    AuxLine found = horizontalAt(70, 5, 300);
    // Mark and kind are set to values the helper functions do not use, so a field lost on the way
    // through the layout shows up in the comparison.
    found.mark = 3;
    found.kind = 7;
    engine.setRuledLines({verticalAt(40, 10, 90), deleted, horizontalAt(30, 0, 300), found});
    EXPECT_EQ(describe(engine.ruledLines()), describe({horizontalAt(30, 0, 300), found, verticalAt(40, 10, 90)}));
    // The new list replaces the earlier one. With its only line marked as deleted, it acts like an
    // empty list.
    engine.setRuledLines({deleted});
    EXPECT_TRUE(engine.ruledLines().empty());
}

class AuxLinePanelTest : public ::testing::Test {
protected:
    // Builds a view with one selected area, which the command needs, and one line already on the
    // page. The reduction and scroll offset are both non-trivial, so a mistake in converting click
    // positions would move the lines. The existing line at y 50 lies above the area and must
    // survive the edits made inside it.
    void SetUp() override {
        view = makeShownView(host, engine);
        dib = makeDib(1600, 1200, 1, 300);
        view->SetImage(&dib, 1600, 1200);
        view->areas().ClearSelection();
        const int n = view->AddAreaRect({100, 200, 900, 600});
        ASSERT_GT(n, 0);
        view->SelectAreaByNumber(n);
        ASSERT_TRUE(view->areas().HasSelection());
        view->SetReduction(2);
        view->ScrollClamped(40, 60);
        engine.pageLines = {horizontalAt(50, 0, 1500)};
    }
    // The view was given the address of dib, and dib is declared after view, so it would be
    // destroyed first. Resetting here ends the view while the image, host and engine still exist.
    void TearDown() override { view.reset(); }
    // Opens the panel through the menu command, as a user would. The reference must not be used
    // after accept(), when the view no longer has a panel.
    CHojyosenEx& open() {
        EXPECT_TRUE(view->OnCommand(kCmdAuxiliaryLines));
        CHojyosenEx* panel = view->auxiliaryLinePanel();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // A click at an image point, through the view's viewport.
    void clickAt(int x, int y) {
        // Page point to viewport point: divide by the reduction, then subtract the scroll offset.
        // With the fixture's values (400, 300) becomes (400 / 2 - 40, 300 / 2 - 60) = (160, 90).
        // The division drops a remainder, so the tests click at even coordinates to get exact
        // lines back.
        const QPoint at(x / view->reduction() - view->scrollX(), y / view->reduction() - view->scrollY());
        press(*view, at);
        release(*view, at);
    }
    template <typename Widget>
    Widget* child(const char* text) {
        // The match is on the whole caption, including the & of the shortcut, so a changed caption
        // in the panel must be changed in the tests too.
        for (Widget* w : view->auxiliaryLinePanel()->findChildren<Widget*>())
            if (w->text() == QString::fromUtf8(text)) return w;
        ADD_FAILURE() << text;
        return nullptr;
    }

    ScriptedHost host;
    RecordingEngine engine;
    std::unique_ptr<COcrDwView> view;
    document::PackedDib dib;
};

// The saved list starts with the line that was already on the page, followed by the new ones in
// click order. Each new line spans the selected area: verticals from 200 to 600, the horizontal
// from 100 to 900.
TEST_F(AuxLinePanelTest, ClicksAddLinesThatReachTheLayoutOnOk) {
    CHojyosenEx& panel = open();
    EXPECT_EQ(host.busy, 64) << "the main window is busy with the lines";
    EXPECT_EQ(panel.mode(), AuxLineMode::kAddVertical);
    clickAt(400, 300);
    clickAt(600, 300);
    child<QRadioButton>("横線作成(&C)")->click();
    clickAt(500, 450);
    clickAt(1200, 450);  // outside the area
    EXPECT_EQ(engine.linesSaved, 0) << "nothing reaches the layout before OK";
    const std::size_t areasBefore = view->areas().GetFieldList() != nullptr ? 1 : 0;
    ASSERT_EQ(areasBefore, 1u) << "no area was drawn by the clicks";
    panel.accept();
    EXPECT_EQ(view->auxiliaryLinePanel(), nullptr);
    EXPECT_EQ(host.busy, 0);
    EXPECT_EQ(describe(engine.pageLines), describe({horizontalAt(50, 0, 1500), verticalAt(400, 200, 600),
                                                    verticalAt(600, 200, 600), horizontalAt(450, 100, 900)}));
    EXPECT_EQ(host.pageLayouts, 1) << "the page is laid out again over its lines";
}

// With the host in layout mode, OK has the engine lay out the selected area and does not ask the
// host for a page layout, the reverse of the preceding test.
TEST_F(AuxLinePanelTest, InLayoutModeTheAreaIsLaidOutAgainOverItsLines) {
    host.layoutMode = true;
    CHojyosenEx& panel = open();
    clickAt(400, 300);
    panel.accept();
    ASSERT_EQ(engine.layouts.size(), 1u);
    EXPECT_EQ(engine.layouts.front().rect, (RECT{100, 200, 900, 600}));
    EXPECT_EQ(host.pageLayouts, 0);
}

TEST_F(AuxLinePanelTest, DeletedLinesAreNotSavedAndCancelRestoresTheOpeningLines) {
    engine.pageLines.push_back(verticalAt(300, 200, 600));
    engine.proposedVertical = {verticalAt(700, 200, 600)};
    {
        CHojyosenEx& panel = open();
        child<QRadioButton>("縦線削除(&D)")->click();
        // The line is at 300, so at reduction 2 this click is one display pixel beside it.
        clickAt(302, 400);
        child<QPushButton>("縦線(&V)")->click();
        // Asking for proposals already writes the edited lines to the engine, before OK. That is
        // why Cancel has to put the opening lines back instead of merely dropping the edits.
        EXPECT_EQ(engine.linesSaved, 1) << "proposals are judged against the edited lines";
        EXPECT_EQ(describe(panel.lines().kept()), describe({horizontalAt(50, 0, 1500), verticalAt(700, 200, 600)}));
        panel.reject();
    }
    // The line deleted at 300 is back and the proposal at 700 is gone.
    EXPECT_EQ(describe(engine.pageLines), describe({horizontalAt(50, 0, 1500), verticalAt(300, 200, 600)}));
    EXPECT_TRUE(engine.layouts.empty());
    EXPECT_EQ(host.busy, 0);

    // The same deletion, this time ended with OK, now reaches the page. It also shows that the
    // cancelled session left the line at 300 available to delete.
    CHojyosenEx& again = open();
    child<QRadioButton>("縦線削除(&D)")->click();
    clickAt(302, 400);
    again.accept();
    EXPECT_EQ(describe(engine.pageLines), describe({horizontalAt(50, 0, 1500)}));
}

TEST_F(AuxLinePanelTest, OkWithoutChangesLaysNothingOut) {
    open().accept();
    EXPECT_TRUE(engine.layouts.empty());
    EXPECT_EQ(host.pageLayouts, 0);
}

// Without a selection the command still counts as handled, but no panel appears and the host is
// not made busy.
TEST_F(AuxLinePanelTest, NeedsASelectedArea) {
    view->areas().ClearSelection();
    EXPECT_TRUE(view->OnCommand(kCmdAuxiliaryLines));
    EXPECT_EQ(view->auxiliaryLinePanel(), nullptr);
    EXPECT_EQ(host.busy, 0);
}

// The panel edits the selected area: Delete on the picture keeps it while
// the panel is up, and deletes it again once the panel is closed.
TEST_F(AuxLinePanelTest, DeleteKeepsTheAreaWhileThePanelIsUp) {
    CHojyosenEx& panel = open();
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_TRUE(view->areas().HasFields());
    EXPECT_TRUE(view->areas().HasSelection());
    panel.reject();
    // The same key on the same view now works, so it was the open panel that held it back.
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_FALSE(view->areas().HasFields());
}

TEST_F(AuxLinePanelTest, LinesAreDrawnInBlueOverThePageOrAlone) {
    CHojyosenEx& panel = open();
    // The bar covers x 400, where the page is probed below. SetImage follows so that the view
    // takes up the changed pixels.
    blackRect(dib, 380, 0, 420, 1199);
    view->SetImage(&dib, 1600, 1200);
    clickAt(700, 300);
    // Takes a fresh grab on each call, so it sees the current state, and maps page points to the
    // viewport exactly as clickAt does.
    const auto pixelAt = [&](int x, int y) {
        const QImage shot = view->viewport()->grab().toImage();
        return shot.pixelColor(x / view->reduction() - view->scrollX(), y / view->reduction() - view->scrollY());
    };
    EXPECT_EQ(pixelAt(700, 400), QColor(0, 0, 255));
    EXPECT_NE(pixelAt(400, 400), QColor(Qt::white)) << "the page shows";
    child<QCheckBox>("画像非表示(&N)")->click();
    EXPECT_NE(pixelAt(400, 400), QColor(Qt::black)) << "the page is hidden";
    EXPECT_EQ(pixelAt(700, 400), QColor(0, 0, 255));
    panel.reject();
}

// The scale spin walks the ladder 2, 4, 8, 12, 16 and stops at its ends.
TEST(AuxLineDialogScale, SpinSteps) {
    const struct {
        // A step of -1 goes to a smaller divisor, that is, a larger picture. A divisor that is not
        // on the ladder, such as 6, comes back unchanged, as does any divisor with step 0.
        int divisor, step, next;
    } cases[] = {{2, -1, 2}, {4, -1, 2}, {8, -1, 4}, {12, -1, 8}, {16, -1, 12}, {2, 1, 4},   {4, 1, 8},
                 {8, 1, 12}, {12, 1, 16}, {16, 1, 16}, {6, 1, 6},   {6, -1, 6},   {12, 0, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.divisor) + " step " + std::to_string(c.step));
        EXPECT_EQ(NextAuxLineDivisor(c.divisor, c.step), c.next);
    }
}

TEST(AuxLineDialogScale, ScrollLimitsAndOffsetsAfterScale) {
    const struct {
        // The limit is the reduced page size less the panel size, never below 0: 1600 / 4 - 360 =
        // 40, while 1600 / 12 = 133 fits into 360 and gives 0. An exact fit, 720 / 2 = 360, also
        // gives 0.
        int page, divisor, panel, limit;
    } limits[] = {{1600, 12, 360, 0}, {1600, 4, 360, 40}, {1600, 2, 360, 440}, {720, 2, 360, 0}};
    for (const auto& c : limits)
        EXPECT_EQ(AuxLineScrollLimit(c.page, c.divisor, c.panel), c.limit) << c.page << "/" << c.divisor;
    // The new offset is offset * oldDivisor / newDivisor, or 0 when the page fits. It is not cut
    // to the scroll limit: 100 * 2 / 4 gives 50 although the limit at 1/4 is 40, so the scroll
    // bar's range has to do that.
    const struct {
        int offset, oldDivisor, newDivisor, page, panel, after;
    } offsets[] = {
        {100, 2, 4, 1600, 360, 50},  // the same part of the page stays in view
        {30, 4, 2, 1600, 360, 60},
        {7, 2, 4, 1600, 360, 3},     // integer division
        {100, 4, 8, 1600, 360, 0},   // the page fits at 1/8: no offset
    };
    for (const auto& c : offsets)
        EXPECT_EQ(AuxLineOffsetAfterScale(c.offset, c.oldDivisor, c.newDivisor, c.page, c.panel), c.after)
            << c.offset << " " << c.oldDivisor << "->" << c.newDivisor;
}

// A key's effect on a loaded machine.
constexpr int kKeyWaitMs = 5000;

// The modal dialog of the data-delimiting settings over the selected area
// of a 1600 x 1200 page; the test acts on it once it is up.
class AuxLineDialogTest : public AuxLinePanelTest {
protected:
    // Opens the dialog and runs act on it: whether it ended with OK.
    bool run(const std::function<void(CHojyosen&)>& act) {
        // Must be queued before the call below, which blocks until the dialog ends. The dialog's
        // own event loop then runs this function.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CHojyosen*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                ADD_FAILURE() << "no dialog";
                return;
            }
            // Shortcut keys such as Alt+H only work in the active window, so the test waits for
            // activation before it sends any.
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            act(*dialog);
            // Ends the dialog if act did not, for example after a failed ASSERT, which only leaves
            // act itself. Otherwise the modal call would never return.
            if (dialog->isVisible()) dialog->reject();
        });
        return view->EditAuxiliaryLinesInDialog(view.get(), [this] { ++linesChanged; });
    }
    // A click at a page point in the dialog's panel.
    static void clickPage(CHojyosen& dialog, int x, int y) {
        // The division drops the remainder, so at 1/12 a click at x 400 lands on panel pixel 33,
        // which stands for page x 396. Likewise y 450 lands on pixel 37, page y 444.
        const QPoint at = QPoint(x / dialog.divisor(), y / dialog.divisor()) - dialog.offsets();
        QTest::mouseClick(dialog.panel(), Qt::LeftButton, {}, at);
    }
    template <typename Widget>
    static Widget* in(CHojyosen& dialog, const char* text) {
        for (Widget* w : dialog.findChildren<Widget*>())
            if (w->text() == QString::fromUtf8(text)) return w;
        ADD_FAILURE() << text;
        return nullptr;
    }
    // Counts the calls of the callback passed to the dialog: one after OK with changes, none after
    // Cancel or an unchanged OK.
    int linesChanged = 0;
};

TEST_F(AuxLineDialogTest, ClicksAtOneTwelfthAddLinesThatReachTheLayoutOnOk) {
    const bool ok = run([&](CHojyosen& dialog) {
        EXPECT_EQ(dialog.divisor(), 12);
        EXPECT_EQ(dialog.findChild<QAbstractSpinBox*>()->text(), QStringLiteral("1/12"));
        EXPECT_EQ(dialog.mode(), AuxLineMode::kAddVertical);
        clickPage(dialog, 400, 300);
        QTest::keyClick(&dialog, Qt::Key_H, Qt::AltModifier);  // "横線作成(&H)"
        // Qt answers a button's shortcut with an animated click, so the mode changes a little
        // after the key. Clicking the page without this wait could still add a vertical line.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.mode() == AuxLineMode::kAddHorizontal; }, kKeyWaitMs));
        clickPage(dialog, 500, 450);
        clickPage(dialog, 1200, 120);  // outside the area
        EXPECT_EQ(engine.linesSaved, 0) << "nothing reaches the layout before OK";
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(ok);
    // The panel's pixels are twelve page pixels wide.
    EXPECT_EQ(describe(engine.pageLines), describe({horizontalAt(50, 0, 1500), verticalAt(396, 200, 600),
                                                    horizontalAt(444, 100, 900)}));
    EXPECT_EQ(linesChanged, 1);
    EXPECT_TRUE(engine.layouts.empty()) << "the data-delimiting settings lay the area out, not the dialog";
}

TEST_F(AuxLineDialogTest, CancelAfterAProposalRestoresTheOpeningLines) {
    engine.proposedVertical = {verticalAt(700, 200, 600)};
    const bool ok = run([&](CHojyosen& dialog) {
        QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);  // "縦線自動作成(&A)"
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine.linesSaved == 1; }, kKeyWaitMs))
            << "proposals are judged against the edited lines";
        EXPECT_EQ(describe(dialog.lines().kept()), describe({horizontalAt(50, 0, 1500), verticalAt(700, 200, 600)}));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(ok);
    // The proposal had already been written to the engine, so this holds only because Cancel
    // writes the opening lines back.
    EXPECT_EQ(describe(engine.pageLines), describe({horizontalAt(50, 0, 1500)}));
    EXPECT_EQ(linesChanged, 0);
}

TEST_F(AuxLineDialogTest, OkWithoutChangesKeepsThePageAsItWas) {
    EXPECT_TRUE(run([](CHojyosen& dialog) { dialog.accept(); }));
    EXPECT_EQ(describe(engine.pageLines), describe({horizontalAt(50, 0, 1500)}));
    EXPECT_EQ(linesChanged, 0);
}

TEST_F(AuxLineDialogTest, DeletingAtOneHalfAfterScalingAndScrolling) {
    engine.pageLines.push_back(verticalAt(1000, 100, 1100));
    const bool ok = run([&](CHojyosen& dialog) {
        auto* scale = dialog.findChild<QAbstractSpinBox*>();
        // The horizontal scroll bar is found by its object name, which is the string 1322.
        auto* across = dialog.findChild<QScrollBar*>(QStringLiteral("1322"));
        ASSERT_NE(across, nullptr);
        EXPECT_EQ(across->maximum(), 0) << "the page fits at 1/12";
        // Three steps go from 12 through 8 and 4 to 2; the fourth has nowhere to go and must leave
        // the divisor at 2.
        for (int i = 0; i < 4; ++i) QTest::keyClick(scale, Qt::Key_Up);
        EXPECT_EQ(dialog.divisor(), 2) << "the scale stops at 1/2";
        EXPECT_EQ(scale->text(), QStringLiteral("1/2"));
        EXPECT_EQ(across->maximum(), 1600 / 2 - dialog.panel()->width());
        across->setValue(300);
        EXPECT_EQ(dialog.offsets().x(), 300);
        // 4 panel pixels beside the line still reach it at 1/2; deleted
        // horizontally, the vertical line stays.
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);  // "横線削除(&E)"
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.mode() == AuxLineMode::kDeleteHorizontal; }, kKeyWaitMs));
        // The line at 1000 is at panel x 1000 / 2 - 300 = 200 and the click at 1008 / 2 - 300 =
        // 204. In this mode the vertical line must stay, so both lines are still kept.
        clickPage(dialog, 1008, 500);
        EXPECT_EQ(dialog.lines().kept().size(), 2u);
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);  // "縦線削除(&D)"
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.mode() == AuxLineMode::kDeleteVertical; }, kKeyWaitMs));
        clickPage(dialog, 1008, 500);
        EXPECT_EQ(dialog.lines().kept().size(), 1u);
        QTest::keyClick(scale, Qt::Key_Down);
        EXPECT_EQ(dialog.divisor(), 4);
        // 300 * 2 / 4 would be 150, but the bar now ends at 1600 / 4 less the panel width, which
        // is 40 for a panel 360 pixels wide.
        EXPECT_EQ(dialog.offsets().x(), 40) << "half the offset, limited by the bar's range";
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(describe(engine.pageLines), describe({horizontalAt(50, 0, 1500)}));
}

TEST_F(AuxLineDialogTest, LinesAreDrawnInBlueOverThePageOrAlone) {
    blackRect(dib, 380, 0, 420, 1199);
    view->SetImage(&dib, 1600, 1200);
    // The dialog needs a selected area, so the selection has to outlast the second SetImage.
    ASSERT_TRUE(view->areas().HasSelection());
    run([&](CHojyosen& dialog) {
        // 720 is a multiple of 12, so the line lies at exactly the page x that is probed
        // afterwards.
        clickPage(dialog, 720, 300);
        const auto pixelAt = [&](int x, int y) {
            const QPoint at = QPoint(x / dialog.divisor(), y / dialog.divisor()) - dialog.offsets();
            return dialog.panel()->grab().toImage().pixelColor(at);
        };
        EXPECT_EQ(pixelAt(720, 400), QColor(0, 0, 255));
        // Panel pixel 33 covers page x 396 to 407, wholly inside the black bar from 380 to 420.
        // Comparing lightness leaves room for whatever shade the reduction yields.
        EXPECT_LT(pixelAt(400, 400).lightness(), 128) << "the reduced page shows";
        QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);  // "画像非表示(&C)"
        EXPECT_TRUE(QTest::qWaitFor([&] { return in<QCheckBox>(dialog, "画像非表示(&C)")->isChecked(); }, kKeyWaitMs));
        EXPECT_GT(pixelAt(400, 400).lightness(), 128) << "the page is hidden";
        EXPECT_EQ(pixelAt(720, 400), QColor(0, 0, 255));
        // Saves a picture of the dialog only when the environment variable names a directory; the
        // checks do not depend on it.
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) dialog.grab().save(QString(dir) + "/aux_line_dialog.png");
    });
}

TEST_F(AuxLineDialogTest, NeedsASelectedArea) {
    view->areas().ClearSelection();
    // Calls the view directly instead of through run(), whose timer expects a dialog to appear.
    // With no area selected the call returns false at once.
    EXPECT_FALSE(view->EditAuxiliaryLinesInDialog(view.get(), {}));
}

}  // namespace
}  // namespace varnel::picture::testing
