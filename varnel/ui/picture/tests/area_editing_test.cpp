// The recognition areas as the user meets them in the picture view: drawing
// at every reduction with a scroll offset, hit codes and cursors around the
// tracking frame, nested areas, renumbering and deleting, and the edge cases
// of page size, window size, drags, busy input and the wheel.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "ui/picture/area_list.h"
#include "ui/picture/renumber_dialog.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

// A right click sets the context point and shows the area menu, which is
// closed again at once (the test chooses its command itself).
void rightClick(CRecgArea& areas, QPoint at) {
    // The timer is queued first because the menu runs its own event loop inside OnRButtonUp; that
    // loop fires the timer, which closes the popup and lets the call return. With no popup open
    // the lambda does nothing.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    areas.OnRButtonUp(0, at.x(), at.y());
}

// Joins a view to a scripted host and a recording engine, so results are read from areas(), host
// and engine. host and engine are declared before view and so outlive it, and page() keeps the
// bitmap in a member because SetImage gets its address.
class PictureViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = makeShownView(host, engine);
    }
    void TearDown() override {
        view.reset();
        EXPECT_EQ(engine.liveAreas, 0) << "every area the engine made is freed";
    }
    void page(int width, int height, int bpp = 1) {
        dib = makeDib(width, height, bpp, 300);
        view->SetImage(&dib, width, height);
    }
    // Adds an area through the automation path (image rectangle).
    Fld* addArea(RECT rect, std::uint8_t type = kAreaText) {
        // With no area selected the type becomes the default of new areas.
        view->areas().ClearSelection();
        view->areas().SetAreaAttribute(0, type, nullptr);
        // AddAreaRect returns the 1-based position of the new area, which GetFieldAt takes, or a
        // negative code when it refuses. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        const int n = view->AddAreaRect(rect);
        EXPECT_GT(n, 0);
        return view->areas().GetFieldAt(n);
    }
    CRecgArea& areas() { return view->areas(); }

    ScriptedHost host;
    RecordingEngine engine;
    std::unique_ptr<COcrDwView> view;
    document::PackedDib dib;
};

// The drag is given in view pixels and the area must come out in image pixels. At reduction 4 the
// left side is (20 + 50) x 4 = 280 and the right (120 + 50) x 4 = 680. At 16 the page still
// measures 1000 x 750 view pixels, so the scroll offset of 50,40 can be reached.
TEST_F(PictureViewTest, DrawnAreaHasTheImageRectangleAtEveryReductionWithAScrollOffset) {
    page(16000, 12000);
    const QPoint from(20, 30), to(120, 110);
    for (int r : {1, 2, 3, 4, 5, 6, 8, 12, 16}) {
        SCOPED_TRACE("reduction " + std::to_string(r));
        view->ResetAreas(0);
        view->ChangeZoom(r);
        view->ScrollClamped(50, 40);
        ASSERT_EQ(view->scrollX(), 50);
        ASSERT_EQ(view->scrollY(), 40);
        const int before = areas().GetFieldCount();
        drag(*view, from, to);
        ASSERT_EQ(areas().GetFieldCount(), before + 1);
        const Fld* area = areas().GetCurrentField();
        ASSERT_NE(area, nullptr);
        // image = (view + scroll) x r
        const RECT expected{(20 + 50) * r, (30 + 40) * r, (120 + 50) * r, (110 + 40) * r};
        EXPECT_EQ(rectOf(area), expected) << describe(rectOf(area));
        EXPECT_EQ(area->selected, 1);
        EXPECT_EQ(area->laidOut, 0);
        EXPECT_EQ(area->order, before + 1) << "order is the list position";
        // The tracking frame is the area in view coordinates: image / r - scroll.
        const RECT frame = areas().trackFrame();
        EXPECT_EQ(frame, (RECT{expected.left / r - 50, expected.top / r - 40, expected.right / r - 50,
                               expected.bottom / r - 40}));
        areas().ClearSelection();
    }
}

// A template read in over the page: a drag with the left button and the
// arrow keys move it (an arrow is a drag of one view pixel), nothing reaches
// the areas meanwhile, and Return or Esc end it once, with the answer.
TEST_F(PictureViewTest, TemplateReadInFollowsDragsAndArrowsUntilReturnOrEscape) {
    using Track = RecordingEngine::ReadInTrack;
    const struct {
        const char* name;
        Qt::Key end;
        bool accepted;
    } rows[] = {{"Return accepts", Qt::Key_Return, true}, {"Esc drops", Qt::Key_Escape, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        page(4000, 3000);
        view->SetReduction(4);
        engine.readInTracked.clear();
        std::vector<bool> ends;
        view->BeginTemplateReadIn([&](bool accepted) { ends.push_back(accepted); });
        ASSERT_TRUE(view->templateReadIn());
        press(*view, {100, 100});
        move(*view, {110, 96});
        release(*view, {110, 96});
        QTest::keyClick(view.get(), Qt::Key_Right);
        QTest::keyClick(view.get(), Qt::Key_Up);
        QTest::keyClick(view.get(), Qt::Key_PageDown);  // no page step while reading in
        // Press, move and release leave two records, and so does each arrow key: one at 0,0 and
        // one at the step, 1,0 for Right and 0,-1 for Up. PageDown adds none. The whole vector is
        // compared, so an extra record fails too.
        EXPECT_EQ(engine.readInTracked,
                  (std::vector<Track>{{true, false, 100, 100, 4},
                                      {false, true, 110, 96, 4},
                                      {true, false, 0, 0, 4},
                                      {false, true, 1, 0, 4},
                                      {true, false, 0, 0, 4},
                                      {false, true, 0, -1, 4}}));
        EXPECT_FALSE(areas().HasFields()) << "the drag drew no area";
        EXPECT_TRUE(host.posted.empty());
        EXPECT_TRUE(ends.empty());
        QTest::keyClick(view.get(), row.end);
        EXPECT_EQ(ends, std::vector<bool>{row.accepted});
        EXPECT_FALSE(view->templateReadIn());
        // Afterwards a drag draws an area again.
        drag(*view, {20, 20}, {80, 60});
        EXPECT_TRUE(areas().HasFields());
        view->ResetAreas(0);
    }
}

// The page starts unscrolled at reduction 1, so the frame has the image numbers 100,100 to
// 200,180. The rows probe one pixel either side of its edges, where the grab still works, and 98,
// where it no longer does.
TEST_F(PictureViewTest, HitCodesAndCursorsAroundTheTrackingFrame) {
    page(2000, 2000);
    Fld* area = addArea({100, 100, 200, 180});
    ASSERT_EQ(areas().GetCurrentField(), area);
    struct Row {
        const char* name;
        QPoint at;
        int hit;
        Qt::CursorShape cursor;
    };
    const Row rows[] = {
        {"top left corner", {101, 99}, kHitTopLeft, Qt::SizeFDiagCursor},
        {"bottom left corner", {99, 181}, kHitBottomLeft, Qt::SizeBDiagCursor},
        {"top right corner", {201, 101}, kHitTopRight, Qt::SizeBDiagCursor},
        {"bottom right corner", {199, 179}, kHitBottomRight, Qt::SizeFDiagCursor},
        {"left edge", {100, 140}, kHitLeft, Qt::SizeHorCursor},
        {"right edge", {201, 140}, kHitRight, Qt::SizeHorCursor},
        {"top edge", {150, 101}, kHitTop, Qt::SizeVerCursor},
        {"bottom edge", {150, 179}, kHitBottom, Qt::SizeVerCursor},
        {"inside", {150, 140}, kHitMove, Qt::SizeAllCursor},
        {"two pixels off the left edge is outside the grab", {98, 140}, kHitNew, Qt::CrossCursor},
        {"elsewhere on the page", {300, 250}, kHitNew, Qt::CrossCursor},
        {"outside the client area", {view->viewport()->width() + 1, 150}, kHitOutside, Qt::ArrowCursor},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        move(*view, row.at, Qt::NoButton);
        EXPECT_EQ(areas().hitCode(), row.hit);
        EXPECT_EQ(view->viewport()->cursor().shape(), row.cursor);
    }
    // In invalid-area mode without an invalid area the cursor tells so.
    view->SetAreaDrawMode(kDrawInvalidAreas);
    move(*view, {300, 250}, Qt::NoButton);
    EXPECT_EQ(areas().hitCode(), kHitNew);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ForbiddenCursor);
}

// At reduction 1 the image covers 300 x 200 view pixels, so 350,250 lies in the window but beyond
// the limits. The drag shows that a press is refused there as well.
TEST_F(PictureViewTest, OutsideTheImageTheHitCodeIsOutsideAndTheCursorAnArrow) {
    page(300, 200);  // smaller than the window: the limits end at the image
    move(*view, {350, 250}, Qt::NoButton);
    EXPECT_EQ(areas().hitCode(), kHitOutside);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    drag(*view, {350, 250}, {390, 290});
    EXPECT_EQ(areas().GetFieldCount(), 0) << "a press outside the limits draws nothing";
}

TEST_F(PictureViewTest, ResizingByTheCornerAndMovingKeepTheArithmetic) {
    page(4000, 4000);
    view->ChangeZoom(2);
    Fld* area = addArea({200, 200, 400, 360});  // view 100,100 - 200,180
    // 199,179 is one pixel off the corner at 200,180 and grabs it. The corner then goes to the
    // pointer itself, not by the distance dragged: 249 x 2 = 498 and 219 x 2 = 438.
    drag(*view, {199, 179}, {249, 219});
    EXPECT_EQ(rectOf(area), (RECT{200, 200, 498, 438}));
    drag(*view, {150, 150}, {170, 160});  // move by (20, 10) view pixels
    EXPECT_EQ(rectOf(area), (RECT{240, 220, 538, 458}));
    // A click within two pixels of the press neither moves nor deselects.
    drag(*view, {150, 150}, {152, 152});
    EXPECT_EQ(rectOf(area), (RECT{240, 220, 538, 458}));
    EXPECT_EQ(areas().GetCurrentField(), area);
}

// The horizontal step is 0 - 70 = -70, which would take the left side from 20 to -50, so it is
// dropped whole. The vertical step of 40 is allowed and takes the top from 100 to 140.
TEST_F(PictureViewTest, MovingStopsAtTheImageEdgeOnThatAxisOnly) {
    page(1000, 1000);
    Fld* area = addArea({20, 100, 120, 200});
    move(*view, {70, 150}, Qt::NoButton);
    press(*view, {70, 150});
    move(*view, {0, 190});  // left would cross 0; down is free
    release(*view, {0, 190});
    EXPECT_EQ(area->left, 20);
    EXPECT_EQ(area->top, 140);
}

// A drag from a point to itself is a plain click. outer was added first, so list order alone would
// pick it at 150,150; inner has to win because it lies wholly inside the other.
TEST_F(PictureViewTest, TheInnerOfTwoNestedAreasWins) {
    page(2000, 2000);
    Fld* outer = addArea({50, 50, 350, 280});
    Fld* inner = addArea({100, 100, 200, 200});
    areas().ClearSelection();
    drag(*view, {150, 150}, {150, 150});
    EXPECT_EQ(areas().GetCurrentField(), inner);
    drag(*view, {300, 250}, {300, 250});
    EXPECT_EQ(areas().GetCurrentField(), outer);
    // Overlapping but not nested: the first in list order.
    Fld* overlapping = addArea({300, 240, 380, 290});
    (void)overlapping;
    areas().ClearSelection();
    drag(*view, {320, 260}, {320, 260});
    EXPECT_EQ(areas().GetCurrentField(), outer);
}

TEST_F(PictureViewTest, ANumberLabelFindsItsAreaOutsideTheRectangle) {
    page(2000, 2000);
    Fld* first = addArea({100, 100, 300, 250});
    addArea({10, 10, 60, 60});
    areas().ClearSelection();
    // Just above and left of the top-left corner is outside every rectangle
    // but inside the first area's label box (measured from its corner).
    const auto metrics = areas().labelMetrics();
    drag(*view, {100 + metrics.averageWidth, 100 + metrics.height / 2}, {100 + metrics.averageWidth, 100 + metrics.height / 2});
    EXPECT_EQ(areas().GetCurrentField(), first);
}

TEST_F(PictureViewTest, ControlAndShiftClicksSelectMoreAreas) {
    page(2000, 2000);
    Fld* a = addArea({10, 10, 60, 60});
    Fld* b = addArea({100, 10, 160, 60});
    Fld* c = addArea({200, 10, 260, 60});
    areas().ClearSelection();
    drag(*view, {30, 30}, {30, 30});
    drag(*view, {230, 30}, {230, 30}, Qt::ShiftModifier);
    EXPECT_EQ(a->selected + b->selected + c->selected, 3) << "shift selects the range";
    drag(*view, {130, 30}, {130, 30});
    EXPECT_EQ(a->selected + b->selected + c->selected, 1);
    drag(*view, {30, 30}, {30, 30}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(areas().GetMultiSelectedCount(), 2) << "ctrl+shift is a ctrl press: it adds";
    areas().ClearSelection();
    // Shift-click without a current area selects to the end of the list.
    drag(*view, {130, 30}, {130, 30}, Qt::ShiftModifier);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected + c->selected, 2);
    EXPECT_EQ(areas().GetCurrentField(), b);
}

// The band starts on empty page, since a press on an area would select it instead, and at 190 x 90
// pixels it is well above the size below which a drag counts as a click. The third area starts at
// x = 250, beyond the band.
TEST_F(PictureViewTest, ShiftRubberBandSelectsTheAreasInside) {
    page(2000, 2000);
    Fld* a = addArea({20, 20, 60, 60});
    Fld* b = addArea({80, 20, 120, 60});
    Fld* c = addArea({250, 200, 300, 260});
    areas().ClearSelection();
    drag(*view, {10, 10}, {200, 100}, Qt::ShiftModifier);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(c->selected, 0);
    EXPECT_EQ(areas().GetFieldCount(), 3) << "the band makes no area";
}

// Renumbering: the area at the context point gets number n.
struct RenumberCase {
    const char* name;
    int clicked;  // 1-based position of the area clicked
    int number;
    std::vector<int> order;  // original positions in the new order
    int counterAfter;
};

// The areas stand 80 pixels apart, so the middle of number k is at x = 50 + 80 x (k - 1). Moving
// one area shifts those between its old and new place: the fourth given number 1 turns 1,2,3,4
// into 4,1,2,3.
TEST_F(PictureViewTest, RenumberingAsATableOfCases) {
    const RenumberCase cases[] = {
        {"last area to the front", 4, 1, {4, 1, 2, 3}, 0},
        {"first area to the back", 1, 4, {2, 3, 4, 1}, 0},
        {"middle area one forward", 3, 2, {1, 3, 2, 4}, 0},
        {"to its own number changes nothing", 2, 2, {1, 2, 3, 4}, 0},
        {"the last area to its own number", 4, 4, {1, 2, 3, 4}, 0},
        {"beyond the count changes nothing", 2, 9, {1, 2, 3, 4}, 0},
    };
    page(2000, 2000);
    for (const RenumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->ResetAreas(0);
        std::vector<Fld*> original;
        for (int i = 0; i < 4; ++i) original.push_back(addArea({20 + 80 * i, 20, 80 + 80 * i, 80}));
        // The right click sets the context point and selects the area.
        const QPoint at(50 + 80 * (c.clicked - 1), 50);
        rightClick(areas(), at);
        QApplication::processEvents();
        // The command is sent straight to the view instead of clicking the menu item. Number 9
        // becomes kCmdRenumberFirst + 8, which points past the four areas and must leave the order
        // alone.
        view->OnCommand(kCmdRenumberFirst + c.number - 1);
        for (std::size_t k = 0; k < c.order.size(); ++k) {
            EXPECT_EQ(areas().GetFieldAt(static_cast<int>(k) + 1), original[c.order[k] - 1]) << "position " << k + 1;
        }
        EXPECT_FALSE(areas().IsRenumberMode());
    }
}

// The first click makes the order 3,1,2 and moves the dialog on to 2. The first area already
// stands at 2, so the next click just advances the number. The last area then gets 3, the maximum,
// which ends the mode and hides the dialog.
TEST_F(PictureViewTest, ClickToRenumberGivesNumbersInClickOrder) {
    page(2000, 2000);
    std::vector<Fld*> original;
    for (int i = 0; i < 3; ++i) original.push_back(addArea({20 + 80 * i, 20, 80 + 80 * i, 80}));
    view->BeginRenumberMode();
    ASSERT_TRUE(areas().IsRenumberMode());
    ASSERT_NE(areas().renumberDialog(), nullptr);
    EXPECT_EQ(areas().renumberDialog()->maximum(), 3);
    drag(*view, {210, 50}, {210, 50});  // the third area becomes 1
    EXPECT_EQ(areas().renumberDialog()->value(), 2);
    drag(*view, {50, 50}, {50, 50});  // the first area becomes 2
    drag(*view, {130, 50}, {130, 50});  // the second, now last, keeps 3 and ends
    EXPECT_EQ(areas().GetFieldAt(1), original[2]);
    EXPECT_EQ(areas().GetFieldAt(2), original[0]);
    EXPECT_EQ(areas().GetFieldAt(3), original[1]);
    EXPECT_FALSE(areas().IsRenumberMode());
    EXPECT_FALSE(areas().renumberDialog()->isVisible());
    view->EndRenumberMode();
    EXPECT_FALSE(areas().IsRenumberMode());
    // A value of 0 is refused with the message and reset to 1.
    view->BeginRenumberMode();
    areas().renumberDialog()->setValue(0);
    drag(*view, {50, 50}, {50, 50});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "変更番号には1以上の値を設定してください");
    EXPECT_EQ(areas().renumberDialog()->value(), 1);
    view->EndRenumberMode();
}

// With all three areas marked as laid out, a change of order also concerns the engine. Moving the
// third area to the front must reach it as a single call with the pair 1 and 3, and the host must
// store the page once.
TEST_F(PictureViewTest, RenumberingLaidOutAreasKeepsTheEngineOrderInStep) {
    page(2000, 2000);
    std::vector<Fld*> original;
    for (int i = 0; i < 3; ++i) {
        original.push_back(addArea({20 + 80 * i, 20, 80 + 80 * i, 80}));
        original.back()->laidOut = 1;
    }
    rightClick(areas(), {210, 50});
    view->OnCommand(kCmdRenumberFirst);  // third to first
    ASSERT_EQ(engine.exchanged.size(), 1u);
    EXPECT_EQ(engine.exchanged[0], (std::pair<int, int>{1, 3}));
    EXPECT_EQ(host.layoutsStored, 1) << "the page store takes the new order";
}

// The index given to the engine counts only laid-out areas. b is not laid out, so c, third in the
// list, is number 2 there; passing the list position would name the wrong layout result.
TEST_F(PictureViewTest, DeletingInTemplateModeRemovesTheLayoutResultByItsLaidOutIndex) {
    page(2000, 2000);
    Fld* a = addArea({20, 20, 80, 80});
    Fld* b = addArea({100, 20, 160, 80});
    Fld* c = addArea({200, 20, 260, 80});
    a->laidOut = 1;
    b->laidOut = 0;
    c->laidOut = 1;
    areas().SelectField(c);
    EXPECT_EQ(view->DeleteSelectedAreas(), 0);
    EXPECT_EQ(engine.deleted, std::vector<int>{2}) << "c is the second laid-out area";
    EXPECT_TRUE(engine.layouts.empty());
    EXPECT_EQ(areas().GetFieldCount(), 2);
    EXPECT_EQ(areas().GetCurrentField(), a) << "the first area becomes current";
    // The Delete key deletes too; an area not laid out goes without the engine.
    areas().SelectField(b);
    view->OnCommand(kCmdEditDelete);
    EXPECT_EQ(engine.deleted.size(), 1u);
    EXPECT_EQ(areas().GetFieldCount(), 1);
    // Deleting the last area frees the list and leaves nothing current.
    areas().SelectField(a);
    view->DeleteSelectedAreas();
    EXPECT_EQ(areas().GetFieldList(), nullptr);
    EXPECT_EQ(areas().GetCurrentField(), nullptr);
    EXPECT_EQ(view->DeleteSelectedAreas(), -1);
}

// In layout mode a deletion is a layout run of type kAreaExcluded over the area's rectangle, not a
// call that deletes by index. Both areas are selected, yet a single run with the rectangle of a is
// expected.
TEST_F(PictureViewTest, DeletingInLayoutModeLaysOutADeletionRangeAndStops) {
    page(2000, 2000);
    Fld* a = addArea({20, 20, 80, 80});
    Fld* b = addArea({100, 20, 160, 80});
    a->laidOut = 1;
    b->laidOut = 1;
    host.layoutMode = true;
    a->selected = 1;
    b->selected = 1;
    areas().SelectAllFields();
    view->DeleteSelectedAreas();
    ASSERT_EQ(engine.layouts.size(), 1u) << "the walk stops after the first laid-out area";
    EXPECT_EQ(engine.layouts[0].areaType, kAreaExcluded);
    EXPECT_EQ(engine.layouts[0].rect, (RECT{20, 20, 80, 80}));
    EXPECT_EQ(engine.layouts[0].saveHistory, 1);
    EXPECT_TRUE(engine.deleted.empty());
    EXPECT_EQ(host.busy, 0) << "the busy mode is restored";
}

TEST_F(PictureViewTest, DrawingInLayoutModeLaysTheRectangleOutAtOnce) {
    page(2000, 2000);
    host.layoutMode = true;
    host.settings["LayoutFieldConnect"] = 1;
    drag(*view, {20, 20}, {120, 100});
    ASSERT_EQ(engine.layouts.size(), 1u);
    EXPECT_EQ(engine.layouts[0].rect, (RECT{20, 20, 120, 100}));
    EXPECT_EQ(areas().GetFieldCount(), 0) << "the library makes the areas";
    view->SetAreaDrawMode(kDrawSeparators);
    // Drawn from right to left on purpose: sorted sides would come out as 40,120,150,200, and the
    // line would slope the other way.
    drag(*view, {150, 120}, {40, 200});
    ASSERT_EQ(engine.layouts.size(), 2u);
    EXPECT_EQ(engine.layouts[1].areaType, kAreaDrawnLine);
    EXPECT_EQ(engine.layouts[1].rect, (RECT{150, 120, 40, 200})) << "a separator keeps its end points";
}

// The layout library reads the drawn area's boxes with the engine of the
// page's script: it is told the Asian-language engine's language first.
TEST_F(PictureViewTest, TheAsianLanguageIsSelectedBeforeAnAreaIsLaidOut) {
    page(2000, 2000);
    host.layoutMode = true;
    std::vector<std::size_t> layoutsBefore;  // the engine's layouts when the language was selected
    // The callback notes how many layouts had run when the language was selected. The single 0
    // therefore proves two things: it was selected once, and before the layout.
    host.onSelectGbkLanguage = [&] { layoutsBefore.push_back(engine.layouts.size()); };
    drag(*view, {20, 20}, {120, 100});
    ASSERT_EQ(engine.layouts.size(), 1u);
    EXPECT_EQ(layoutsBefore, std::vector<std::size_t>{0});
}

TEST_F(PictureViewTest, InvalidAreasStayInsideTheirAreaAndGoWithAResize) {
    page(2000, 2000);
    Fld* area = addArea({100, 100, 300, 250});
    view->SetAreaDrawMode(kDrawInvalidAreas);
    // The drag ends 50 pixels to the right of the area and 40 below it, so the result is cut to
    // the corner at 300,250.
    drag(*view, {250, 200}, {350, 290});  // reaches outside: clipped
    ASSERT_NE(area->exclusions, nullptr);
    // exclusions is the head of a circular list; the first invalid area is the node after it.
    const Fld* invalid = area->exclusions->next;
    EXPECT_EQ(rectOf(invalid), (RECT{250, 200, 300, 250}));
    view->SetAreaDrawMode(kDrawAreas);
    areas().SelectField(area);
    // 299 is within one pixel of the right side at 300 and grabs it. With that side at 200, the
    // invalid area, whose left is 250, has no width, so clipSubAreas frees it and then the empty
    // head.
    drag(*view, {299, 175}, {200, 175});  // right edge inwards past the invalid area
    EXPECT_EQ(area->exclusions, nullptr) << "an invalid area clipped to nothing goes with its list head";
}

TEST_F(PictureViewTest, AContextMenuHasTheItemsOfTheMode) {
    page(2000, 2000);
    Fld* area = addArea({20, 20, 80, 80});
    areas().ToggleAreaNumbers();
    std::unique_ptr<QMenu> menu(areas().BuildContextMenu(area));
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    // A separator has an empty text, so it shows up in the joined string as two bars in a row. The
    // second string lacks both items for the selected area: invalid-area mode drops the deletion,
    // and together with layout mode it drops the recognition as well.
    EXPECT_EQ(texts.join('|').toStdString(),
              "全領域の認識(&M)|選択領域の認識(&S)||全領域の削除(&C)|選択領域の削除(&D)||領域の認識順変更(&O)");
    view->SetAreaDrawMode(kDrawInvalidAreas);
    host.layoutMode = true;
    menu.reset(areas().BuildContextMenu(area));
    texts.clear();
    for (QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts.join('|').toStdString(), "全領域の認識(&M)||全領域の削除(&C)||領域の認識順変更(&O)");
}

// ---- Edge cases ------------------------------------------------------------------------

TEST_F(PictureViewTest, OverAThousandAreasGetAThousandRenumberItemsInColumnsOfThirty) {
    page(30000, 30000);
    // Rows of 40 areas at a spacing of 700 keep the coordinates in range: the largest right side
    // is 39 x 700 + 600 = 27900, below the 16-bit limit of 32767.
    for (int i = 0; i < 1005; ++i) addArea({(i % 40) * 700, (i / 40) * 700, (i % 40) * 700 + 600, (i / 40) * 700 + 600});
    areas().ToggleAreaNumbers();
    std::unique_ptr<QMenu> menu(areas().BuildContextMenu(areas().GetFieldAt(1)));
    QMenu* order = menu->actions().back()->menu();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->actions().size(), 1000);
    EXPECT_EQ(order->actions().back()->data().toInt(), kCmdRenumberLast);
    // 1005 areas give columns of 30. Index 30 is item 31, and 31 % 30 = 1 starts a column; index
    // 29 is item 30, with remainder 0.
    EXPECT_TRUE(order->actions()[30]->property("columnBreak").toBool());
    EXPECT_FALSE(order->actions()[29]->property("columnBreak").toBool());
    EXPECT_TRUE(order->actions()[0]->isChecked());
}

TEST_F(PictureViewTest, AreasOfAPageBeyondSixteenBitsStayWithinTheLimit) {
    page(40000, 64);
    view->ChangeZoom(2);
    // Near the 16-bit limit: the area ends at the limit instead of wrapping.
    view->ScrollClamped(16300, 0);
    // The right side would be (150 + 16300) x 2 = 32900, above INT16_MAX at 32767, so it is cut
    // there, while the left side at 32640 still fits.
    drag(*view, {20, 5}, {150, 28});
    ASSERT_EQ(areas().GetFieldCount(), 1);
    const Fld* area = areas().GetCurrentField();
    EXPECT_EQ(area->left, (20 + 16300) * 2);
    EXPECT_EQ(area->right, INT16_MAX);
    // Wholly beyond the limit nothing can hold the area: it is refused.
    view->ScrollClamped(19000, 0);
    // Here the left side is already (20 + 19000) x 2 = 38040, so cutting would leave no width and
    // the count must stay at 1.
    drag(*view, {20, 5}, {150, 28});
    EXPECT_EQ(areas().GetFieldCount(), 1);
    for (const Fld* f = areas().GetFieldList()->next; f != areas().GetFieldList(); f = f->next) {
        EXPECT_GE(f->left, 0);
        EXPECT_LT(f->left, f->right);
    }
    EXPECT_EQ(view->AddAreaRect({39000, 0, 39990, 60}), -2);
    EXPECT_EQ(view->AddAreaRect({-1, 0, 50, 60}), -2);
}

TEST_F(PictureViewTest, AOnePixelPageAndAZeroSizeWindow) {
    page(1, 1);
    EXPECT_EQ(view->GetFitZoom(), 1);
    // A press has to lie strictly between the limits, and no whole number lies between 0 and 1, so
    // the drag does not begin.
    drag(*view, {0, 0}, {100, 100});
    EXPECT_EQ(areas().GetFieldCount(), 0) << "the limits of a 1 x 1 page admit no press";
    view->resize(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(view->GetFitZoom(), 16);
    view->ChangeZoom(16);
    view->grab();  // paints without a crash
    drag(*view, {0, 0}, {10, 10});
    EXPECT_EQ(areas().GetFieldCount(), 0);
}

TEST_F(PictureViewTest, ADragLeavingTheViewEndsAtItsEdge) {
    page(2000, 2000);
    move(*view, {300, 200}, Qt::NoButton);
    press(*view, {300, 200});
    // The pointer is held to the right limit less one and to the top limit. The rectangle then
    // runs upwards, from y = 200 to 0, and the release swaps top and bottom.
    move(*view, {700, -300});
    release(*view, {700, -300});
    ASSERT_EQ(areas().GetFieldCount(), 1);
    const Fld* area = areas().GetCurrentField();
    // Clamped into the limits (right - 1, top), then normalised.
    EXPECT_EQ(rectOf(area), (RECT{300, 0, view->viewport()->width() - 1, 200}));
}

TEST_F(PictureViewTest, ZeroWidthAreasAreKeptAndDrawn) {
    page(2000, 2000);
    // The automation path takes a width that a drag in the view would treat as a click. With left
    // and right both at 100, the point 100,150 hits nothing and the answer is 0.
    ASSERT_GT(view->AddAreaRect({100, 100, 100, 200}), 0);
    areas().ToggleAreaNumbers();
    const QImage shot = view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(areas().HitTestField(100, 150), 0) << "nothing lies inside it";
}

TEST_F(PictureViewTest, InputWhileBusyIsDropped) {
    page(2000, 2000);
    // The same drag draws an area in the last case, with busy at 2, so a count of 0 here comes
    // from the busy value and not from the drag.
    for (int busy : {1, 4, 16, 32}) {
        SCOPED_TRACE(busy);
        host.busy = busy;
        drag(*view, {20, 20}, {150, 150});
        EXPECT_EQ(areas().GetFieldCount(), 0);
    }
    host.busy = 2;  // character-kind setting leaves the picture usable
    drag(*view, {20, 20}, {150, 150});
    EXPECT_EQ(areas().GetFieldCount(), 1);
}

TEST_F(PictureViewTest, WheelStepsBelowOneNotchWaitForAWholeNotch) {
    page(4000, 4000);
    const int line = view->verticalScrollBar()->singleStep();
    // A wheel notch is 120 units in Qt. The first -60 is kept without scrolling, and the second
    // completes the notch and moves the page one line. Shift turns a whole notch sideways.
    wheel(*view, {100, 100}, -60);
    EXPECT_EQ(view->scrollY(), 0);
    wheel(*view, {100, 100}, -60);
    EXPECT_EQ(view->scrollY(), line);
    wheel(*view, {100, 100}, -120, Qt::ShiftModifier);
    EXPECT_EQ(view->scrollX(), view->horizontalScrollBar()->singleStep());
    wheel(*view, {100, 100}, -120, Qt::ControlModifier);
    EXPECT_EQ(view->reduction(), 2) << "ctrl+wheel towards the user zooms out";
    wheel(*view, {100, 100}, 120, Qt::ControlModifier);
    EXPECT_EQ(view->reduction(), 1);
}

TEST_F(PictureViewTest, ZoomStepsAndTheFitZoom) {
    page(4000, 3000);
    // e = max(4000 / width + 1, 3000 / height + 1) = 11 for a client a little under 400 x 300.
    EXPECT_EQ(view->GetFitZoom(), 12);
    view->ChangeZoom(6);
    view->ZoomInAt(0, 0);
    EXPECT_EQ(view->reduction(), 5);
    view->ChangeZoom(6);
    view->ZoomOutAt(0, 0);
    EXPECT_EQ(view->reduction(), 8);
    view->ChangeZoom(16);
    view->ZoomOutAt(0, 0);
    EXPECT_EQ(view->reduction(), 16);
    view->ChangeZoom(1);
    view->ZoomInAt(0, 0);
    EXPECT_EQ(view->reduction(), 1);
    // The zoom tool zooms around the click.
    view->ChangeZoom(4);
    view->SetPointerMode(kPointerZoom);
    drag(*view, {200, 150}, {200, 150});
    EXPECT_EQ(view->reduction(), 3);
    // p' = 4 x (200 + 0) / 3 = 266 is centred.
    EXPECT_EQ(view->scrollX(), 266 - view->viewport()->width() / 2);
    press(*view, {200, 150}, Qt::RightButton);
    release(*view, {200, 150}, Qt::RightButton);
    EXPECT_EQ(view->reduction(), 4);
    view->SetPointerMode(kPointerNone);
}

TEST_F(PictureViewTest, MiddleButtonAnchorsAutoScrollAndAnyKeyEndsIt) {
    page(4000, 4000);
    press(*view, {200, 150}, Qt::MiddleButton);
    release(*view, {200, 150}, Qt::MiddleButton);
    EXPECT_EQ(view->autoScrollState(), kAutoScrollAnchored);
    // 3 across and 2 down from the anchor starts nothing; 50 down does. The scrolling runs on its
    // own, so the test waits, for up to ten seconds, until the page has moved.
    move(*view, {203, 152}, Qt::NoButton);
    EXPECT_EQ(view->autoScrollState(), kAutoScrollAnchored) << "within the neutral zone";
    move(*view, {200, 200}, Qt::NoButton);
    EXPECT_EQ(view->autoScrollState(), kAutoScrollDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->scrollY() > 0; }, 10000)) << "auto-scroll moved the page down";
    // 30 units are a quarter of a notch, yet enough to end auto-scroll.
    wheel(*view, {200, 200}, 30);
    EXPECT_EQ(view->autoScrollState(), kAutoScrollOff);
}

// The page follows the pointer: dragging 50 left and 50 up raises both scroll offsets by 50. The
// drag would be big enough to draw an area, so the count of 0 shows that the areas did not get it.
TEST_F(PictureViewTest, TheMoveToolDragsThePage) {
    page(4000, 4000);
    view->SetPointerMode(kPointerMove);
    drag(*view, {200, 150}, {150, 100});
    EXPECT_EQ(view->scrollX(), 50);
    EXPECT_EQ(view->scrollY(), 50);
    EXPECT_EQ(areas().GetFieldCount(), 0);
}

TEST_F(PictureViewTest, PageKeysAskForTheNeighbouringImages) {
    page(100, 100);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &down);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &up);
    EXPECT_EQ(host.posted, (std::vector<int>{kCmdNextImage, kCmdPreviousImage}));
}

// Press and release at one point draw nothing, and with no area to select the click is passed to
// the host in image pixels: (100 + 10) x 2 = 220 and (100 + 20) x 2 = 240.
TEST_F(PictureViewTest, AClickOnAPageWithoutAreasAsksForTheTextAtThatPoint) {
    page(4000, 4000);
    view->ChangeZoom(2);
    view->ScrollClamped(10, 20);
    drag(*view, {100, 100}, {100, 100});
    ASSERT_EQ(host.caretPoints.size(), 1u);
    EXPECT_EQ(host.caretPoints[0], QPoint((100 + 10) * 2, (100 + 20) * 2));
}

}  // namespace
}  // namespace varnel::picture::testing
