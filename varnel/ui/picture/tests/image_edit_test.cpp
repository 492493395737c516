// The picture window's image-correction mode as the user meets it: the
// range selection at every reduction, pencil strokes, delete, cut, paste
// and undo on bilevel and colour pages, and the hand-over of an edited page
// when the window goes back to area setting.
#include <cstring>
#include <map>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "bitmap.h"                            // for BITMAPINFOHEADER
#include "ui/picture/dib_region.h"
#include "ui/picture/draw_edit.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

// A host whose page takes the edited images the way the program's does:
// the new image replaces the old one where the view finds it.
class PageHost : public ScriptedHost {
public:
    // A refusal returns null before anything is moved, so the page image and the count stay as
    // they were. On success the returned address is that of the host's own object, the same one
    // before and after the edit.
    const document::PackedDib* replacePageImage(document::PackedDib dib) override {
        if (refuse) return nullptr;
        shownPage() = std::move(dib);
        ++replaced;
        return &shownPage();
    }
    void pageImageEdited() override { ++handedOver; }
    // The page shown is the one selected in the page list.
    std::vector<std::int16_t> selectedPages() const override { return {1}; }
    bool currentPageRecognised() const override { return recognised; }
    std::string pageSourceName() const override { return source; }
    void setPageSourceName(const std::string& name) override { source = name; }
    std::string pageImagePath() const override { return "/pages/p1.tif"; }
    // The library's noise removal, as a stand-in: it whitens the page.
    int removeNoise(int size, const RECT* rect) override {
        noiseSizes.push_back(size);
        // A null rectangle is kept as all zeros, which no selection with a width or height can
        // equal.
        noiseRect = rect != nullptr ? *rect : RECT{0, 0, 0, 0};
        document::PackedDib& dib = shownPage();
        // The white image has the size of the page, whatever rectangle was passed. A black count
        // of 0 afterwards therefore shows that the removal ran, not that it kept within the
        // rectangle; noiseRect is there to check that.
        QImage white(dibPixelSize(dib), QImage::Format_RGB32);
        white.fill(Qt::white);
        dib = writeDibRegion(dib, {0, 0}, white);
        return 1;
    }
    // The image of the page shown.
    virtual document::PackedDib& shownPage() { return page; }

    document::PackedDib page;
    bool refuse = false;
    // Tests switch this between two commandState calls, so one selection can be checked on a
    // recognised and on an unrecognised page.
    bool recognised = false;
    std::string source = "scan-1.tif";
    std::vector<int> noiseSizes;
    RECT noiseRect{0, 0, 0, 0};
    int replaced = 0;
    // PageListHost overrides pageImageEdited and fills its own map instead, so this count moves
    // only for a plain PageHost.
    int handedOver = 0;
};

// Reads a region of one pixel and calls it black when its grey value is below 128. A null image
// also gives false, so a false result alone does not prove that a white pixel was read.
bool isBlack(const document::PackedDib& dib, int x, int y) {
    const QImage pixel = readDibRegion(dib, QRect(x, y, 1, 1));
    return !pixel.isNull() && qGray(pixel.pixel(0, 0)) < 128;
}

// Counts over the size of the region actually read, so a null region counts as 0. The rectangle is
// given as x, y, width, height, unlike the RECT values of the selection, which hold left, top,
// right and bottom.
int blackCount(const document::PackedDib& dib, const QRect& rect) {
    const QImage region = readDibRegion(dib, rect);
    int count = 0;
    for (int y = 0; y < region.height(); ++y) {
        for (int x = 0; x < region.width(); ++x) count += qGray(region.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

// Each test works on a shown panel whose view reads the host's page. Tests that loop over several
// cases call SetUp again by hand, and they reset the panel first so that the old window is gone
// before the page is cleared and a new window is built on the same host.
class ImageEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.settings["画像縮小表示色"] = 1;
        panel = std::make_unique<PictureFramePanel>(host, engine);
        panel->resize(500, 400);
        panel->show();
        // Showing and resizing post events; they are handled here so that the view has its real
        // size before a test scrolls or sends mouse input.
        QApplication::processEvents();
    }
    void TearDown() override { panel.reset(); }
    COcrDwView& view() { return panel->view(); }
    CDrawEdit& tool() { return view().editTool(); }
    void page(int width, int height, int bpp) {
        host.page = makeDib(width, height, bpp, 300);
        // The view is given the address of the host's page, not a page of its own. Tests that
        // blacken pixels in host.page afterwards call SetImage again before they go on.
        view().SetImage(&host.page, width, height);
    }
    void enterImageEditing() {
        // A failed ASSERT leaves only this helper, not the test that called it. The test is marked
        // as failed but runs on in whatever mode the view is in.
        ASSERT_TRUE(panel->commandState(kCmdImageEditMode).enabled);
        panel->OnCommand(kCmdImageEditMode);
        ASSERT_EQ(view().editMode(), kModeImageEdit);
    }

    // The panel is built on references to the host and the engine, so both are declared before it:
    // members are destroyed in reverse order, and the panel goes first.
    PageHost host;
    RecordingEngine engine;
    std::unique_ptr<PictureFramePanel> panel;
};

TEST_F(ImageEditTest, RangeSelectionIsTheImageRectangleAtEveryReductionWithAScrollOffset) {
    // The page is large enough to scroll even at the strongest reduction: at 1/16 it is still 750
    // x 562 view pixels, more than the 500 x 400 window.
    page(12000, 9000, 1);
    enterImageEditing();
    EXPECT_EQ(tool().tool(), kToolRange) << "the mode starts with the range tool";
    const QPoint from(10, 10), to(20, 30);
    for (int r : {1, 2, 3, 4, 8, 16}) {
        SCOPED_TRACE("reduction " + std::to_string(r));
        view().ChangeZoom(r);
        view().ScrollClamped(30, 20);
        drag(view(), from, to);
        const RECT got = view().GetEditSelectionRect();
        // The scroll position is read back rather than taken as 30 and 20, because the view may
        // clamp it. Unclamped at reduction 4, the drag from (10, 10) to (20, 30) gives left (10 +
        // 30) * 4 = 160, top (10 + 20) * 4 = 120, right 200 and bottom 200.
        const int sx = view().scrollX(), sy = view().scrollY();
        const RECT want{(from.x() + sx) * r, (from.y() + sy) * r, (to.x() + sx) * r, (to.y() + sy) * r};
        EXPECT_EQ(got, want) << describe(got) << " vs " << describe(want);
    }
    // The documented case: reduction 4, no scroll, display (10, 10) to (20, 30).
    view().ChangeZoom(4);
    // The loop leaves a scroll offset behind, which would shift the plain numbers expected below.
    view().ScrollClamped(0, 0);
    drag(view(), from, to);
    EXPECT_EQ(view().GetEditSelectionRect(), (RECT{40, 40, 80, 120}));
}

TEST_F(ImageEditTest, RangeDraggedBeyondThePageStopsAtItsEdge) {
    page(300, 200, 24);  // 150 x 100 view pixels at 1/2, inside the 500 x 400 window
    enterImageEditing();
    view().ChangeZoom(2);
    // The steps of the drag are sent one by one so that the pointer passes the page's corner
    // before it leaves the page.
    move(view(), {100, 50}, Qt::NoButton);
    press(view(), {100, 50});
    move(view(), {140, 80});
    move(view(), {150, 100});  // the page's far corner
    move(view(), {300, 300});  // off the page: ignored
    release(view(), {300, 300});
    // The selection keeps the last point that was on the page: (100, 50) and (150, 100) times 2
    // give (200, 100) and (300, 200), the page's own right and bottom.
    EXPECT_EQ(view().GetEditSelectionRect(), (RECT{200, 100, 300, 200}));
}

TEST_F(ImageEditTest, PencilStrokeLandsAtTheImagePointsOfEachReduction) {
    struct Row {
        const char* name;
        int reduction;
        int bpp;
    };
    const Row rows[] = {{"1/1 bilevel: the exact points", 1, 1},
                        {"1/2 bilevel: twice the points plus one", 2, 1},
                        {"1/2 colour", 2, 24}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture has already built a panel, and each row builds another. The old one goes
        // before the page its view was given is emptied, and the stroke count starts again because
        // the host is shared by the rows.
        panel.reset();
        host.page = {};
        host.replaced = 0;
        SetUp();
        page(400, 300, row.bpp);
        enterImageEditing();
        view().ChangeZoom(row.reduction);
        panel->OnCommand(kCmdLineWidthFirst);  // 1 dot
        panel->OnCommand(kCmdPencilTool);
        ASSERT_EQ(tool().tool(), kToolPencil);
        drag(view(), {20, 40}, {60, 40});
        // At 1/1 the view point 20 is image point 20; at 1/2 it is 20 * 2 + 1 = 41, and the line
        // at 40 lies at y 81. The point at 40 lies between the two ends of the drag, so it shows
        // that the stroke is joined up and not just two dots.
        const int r = row.reduction, offset = r == 1 ? 0 : 1;
        const int y = 40 * r + offset;
        EXPECT_TRUE(isBlack(host.page, 20 * r + offset, y));
        EXPECT_TRUE(isBlack(host.page, 40 * r + offset, y));
        EXPECT_TRUE(isBlack(host.page, 60 * r + offset, y));
        // Three view pixels below the line is clear of a stroke r pixels wide: y 43 at 1/1, y 87
        // at 1/2.
        EXPECT_FALSE(isBlack(host.page, 20 * r + offset, y + 3 * r)) << "the stroke is r pixels wide";
        EXPECT_EQ(host.replaced, 1) << "one stroke, one new page image";
        EXPECT_TRUE(view().HasUndoImage());
    }
}

TEST_F(ImageEditTest, DeleteCutPasteAndUndoOnBilevelAndColourPages) {
    for (int bpp : {1, 24}) {
        SCOPED_TRACE("bits " + std::to_string(bpp));
        panel.reset();
        host.page = {};
        SetUp();
        page(1000, 400, bpp);
        // The corners passed to blackRect are both inside the block, so 100 to 199 is 100 pixels
        // each way, 10000 in all. The right and bottom of a selection RECT lie just outside it: a
        // selection from 100 to 150 covers 50 pixels each way.
        blackRect(host.page, 100, 100, 199, 199);
        view().SetImage(&host.page, 1000, 400);
        enterImageEditing();
        // Delete whitens the selection and empties it.
        drag(view(), {100, 100}, {150, 150});
        ASSERT_EQ(view().GetEditSelectionRect(), (RECT{100, 100, 150, 150}));
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&view(), &del);
        EXPECT_EQ(blackCount(host.page, QRect(100, 100, 50, 50)), 0);
        EXPECT_EQ(blackCount(host.page, QRect(150, 150, 50, 50)), 2500) << "outside the selection nothing changed";
        EXPECT_FALSE(tool().hasSelection());
        // Undo brings the page back; a second undo does nothing.
        panel->OnCommand(kCmdUndoImageEdit);
        EXPECT_EQ(blackCount(host.page, QRect(100, 100, 100, 100)), 10000);
        // Undoing uses up the saved image. A further Undo has nothing to put back and returns 0.
        EXPECT_FALSE(view().HasUndoImage());
        EXPECT_EQ(tool().Undo(), 0);
        // Cut puts the pixels on the clipboard; paste near the right edge ends at the edge.
        drag(view(), {100, 100}, {200, 200});
        panel->OnCommand(kCmdEditCut);
        const QImage cut = QGuiApplication::clipboard()->image();
        ASSERT_EQ(cut.size(), QSize(100, 100));
        EXPECT_EQ(qGray(cut.pixel(50, 50)), 0);
        EXPECT_EQ(blackCount(host.page, QRect(100, 100, 100, 100)), 0);
        // This replaces the 100 x 100 picture the cut left on the clipboard, so that the paste is
        // too wide for the place selected.
        QImage wide(300, 100, QImage::Format_RGB32);
        wide.fill(Qt::black);
        QGuiApplication::clipboard()->setImage(wide);
        view().ScrollClamped(500, 0);
        // Mouse points are in view pixels, so the scroll offset is taken off to reach image x 900.
        // It is read back because the view may have clamped the 500 asked for.
        drag(view(), {900 - view().scrollX(), 10}, {950 - view().scrollX(), 60});
        ASSERT_TRUE(panel->commandState(kCmdEditPaste).enabled);
        panel->OnCommand(kCmdEditPaste);
        // From x 900 a picture 300 wide would end at 1200 on a page 1000 wide, so it is moved left
        // to 1000 - 300 = 700. The top stays at 10, and all 300 * 100 pixels are there, none cut
        // off.
        EXPECT_EQ(blackCount(host.page, QRect(700, 10, 300, 100)), 30000) << "placed at x 700, not 900";
        EXPECT_EQ(blackCount(host.page, QRect(600, 10, 100, 100)), 0);
        // The pasted picture has 32 bits a pixel; it is converted to the page's depth, not the
        // page to its depth.
        EXPECT_EQ(dibBitCount(host.page), bpp) << "the page keeps its depth";
    }
}

TEST_F(ImageEditTest, DroppedImagesGoIntoThePageOnlyInImageEditing) {
    page(1000, 400, 24);
    QMimeData image;
    QImage black(300, 100, QImage::Format_RGB32);
    black.fill(Qt::black);
    image.setImageData(black);
    QMimeData text;
    text.setText(QStringLiteral("not a picture"));
    // Sends a drag-enter that offers both copy and move, and returns the action the view chose. A
    // refused event gives IgnoreAction, so one value tells both whether the drag was taken and
    // how.
    const auto enter = [&](const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys) {
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(view().viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    };
    EXPECT_EQ(enter(image, {10, 10}, Qt::NoModifier), Qt::IgnoreAction) << "area setting takes no images";
    enterImageEditing();
    EXPECT_EQ(enter(image, {10, 10}, Qt::NoModifier), Qt::MoveAction);
    EXPECT_EQ(enter(image, {10, 10}, Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(enter(image, {10, 10}, Qt::ControlModifier | Qt::ShiftModifier), Qt::CopyAction);
    EXPECT_EQ(enter(text, {10, 10}, Qt::NoModifier), Qt::IgnoreAction) << "only images";
    // Dropped near the right edge, the image ends at the edge, as a paste does.
    view().ScrollClamped(500, 0);
    const QPoint at(900 - view().scrollX(), 10);
    // The last drag-enter before this was the refused text. The drop is still taken, on the
    // strength of its own data.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view().viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The same sum as for a paste: 900 + 300 passes the page width of 1000, so the left edge
    // becomes 700.
    EXPECT_EQ(blackCount(host.page, QRect(700, 10, 300, 100)), 30000) << "placed at x 700, not 900";
    EXPECT_EQ(blackCount(host.page, QRect(600, 10, 100, 100)), 0);
    EXPECT_TRUE(view().HasUndoImage());
}

TEST_F(ImageEditTest, ALiftedSelectionMovesByMouseAndByKeys) {
    page(400, 300, 1);
    blackRect(host.page, 100, 100, 149, 149);
    view().SetImage(&host.page, 400, 300);
    enterImageEditing();
    drag(view(), {100, 100}, {150, 150});
    // Dragged from inside: the piece moves by (50, 10) and lands there.
    drag(view(), {120, 120}, {170, 130});
    // Dragging from inside the selection lifts the piece instead of starting a new range, and the
    // tool stays in that state after the mouse button is released.
    EXPECT_EQ(tool().tool(), kToolLiftedRange);
    EXPECT_EQ(host.replaced, 1);
    // The drag from (120, 120) to (170, 130) is an offset of (50, 10), added to each side of the
    // selection (100, 100, 150, 150).
    EXPECT_EQ(view().GetEditSelectionRect(), (RECT{150, 110, 200, 160}));
    EXPECT_EQ(blackCount(host.page, QRect(150, 110, 50, 50)), 2500);
    EXPECT_EQ(blackCount(host.page, QRect(100, 100, 50, 10)), 0) << "where it came from is white";
    // The whole page still has 50 * 50 black pixels, so the piece was neither copied nor partly
    // lost on the way.
    EXPECT_EQ(blackCount(host.page, QRect(0, 0, 400, 300)), 2500) << "nothing else changed";
    // Arrow keys: 1 pixel, 10 with Shift; the release puts it down.
    const auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(type, k, modifiers);
        QApplication::sendEvent(&view(), &event);
    };
    key(QEvent::KeyPress, Qt::Key_Right);
    key(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    key(QEvent::KeyRelease, Qt::Key_Down, Qt::ShiftModifier);
    // Right adds 1 to x and Shift with Down adds 10 to y: (150, 110) becomes (151, 120). Both
    // presses count although only the second key is released.
    EXPECT_EQ(view().GetEditSelectionRect(), (RECT{151, 120, 201, 170}));
    EXPECT_EQ(blackCount(host.page, QRect(151, 120, 50, 50)), 2500);
    EXPECT_EQ(blackCount(host.page, QRect(0, 0, 400, 300)), 2500);
    EXPECT_EQ(tool().tool(), kToolRange);
    EXPECT_FALSE(tool().isLifted());
    // Undo takes back the last put-down only.
    panel->OnCommand(kCmdUndoImageEdit);
    // The piece is back where the mouse left it, not at its first place (100, 100). The count can
    // tell the two positions apart: the piece at (151, 120) would cover only 49 * 40 = 1960 pixels
    // of this rectangle.
    EXPECT_EQ(blackCount(host.page, QRect(150, 110, 50, 50)), 2500);
}

TEST_F(ImageEditTest, AnArrowAgainstThePageEdgeMovesNothing) {
    page(400, 300, 1);
    // The block touches the left edge, x 0 to 49, so a step to the left has no room at all.
    blackRect(host.page, 0, 20, 49, 69);
    view().SetImage(&host.page, 400, 300);
    enterImageEditing();
    drag(view(), {0, 20}, {50, 70});
    // A press and release at one point inside the selection, with no movement between them.
    press(view(), {1, 30});
    release(view(), {1, 30});
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&view(), &left);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&view(), &up);
    // A move that is held back completely must not write the page: no new image is made, and the
    // selection stays where it was.
    EXPECT_EQ(host.replaced, 0);
    EXPECT_EQ(view().GetEditSelectionRect(), (RECT{0, 20, 50, 70}));
    EXPECT_EQ(blackCount(host.page, QRect(0, 20, 50, 50)), 2500);
}

TEST_F(ImageEditTest, StraightLineAndInvertOnABilevelPage) {
    page(400, 300, 1);
    enterImageEditing();
    panel->OnCommand(kCmdLineWidthFirst);  // 1 dot
    panel->OnCommand(kCmdLineTool);
    drag(view(), {10, 200}, {110, 200});
    // Both ends of the drag belong to the line, so x 10 to 110 is 101 pixels. The row above stays
    // white, which shows the line is one pixel thin.
    EXPECT_EQ(blackCount(host.page, QRect(10, 200, 101, 1)), 101);
    EXPECT_EQ(blackCount(host.page, QRect(10, 199, 101, 1)), 0);
    panel->OnCommand(kCmdRangeTool);
    drag(view(), {200, 10}, {240, 30});
    ASSERT_TRUE(panel->commandState(kCmdInvertSelection).enabled);
    panel->OnCommand(kCmdInvertSelection);
    EXPECT_EQ(blackCount(host.page, QRect(200, 10, 40, 20)), 800);
    // The line's 101 pixels and the 40 * 20 = 800 turned black by the inversion make 901, so
    // nothing outside the selection was inverted.
    EXPECT_EQ(blackCount(host.page, QRect(0, 0, 400, 300)), 901);
    EXPECT_FALSE(tool().hasSelection());
}

TEST_F(ImageEditTest, BlackAndWhiteTrimAndNoiseRemovalChangeThePageOnce) {
    page(400, 300, 24);
    blackRect(host.page, 100, 100, 149, 149);
    view().SetImage(&host.page, 400, 300);
    // An area is set so that the test can see it dropped once the page image is changed.
    view().AddAreaRect({10, 10, 300, 200});
    ASSERT_TRUE(panel->commandState(kCmdBlackAndWhite).enabled);
    panel->OnCommand(kCmdBlackAndWhite);
    EXPECT_EQ(dibBitCount(host.page), 1);
    EXPECT_EQ(blackCount(host.page, QRect(0, 0, 400, 300)), 2500);
    EXPECT_EQ(host.handedOver, 1) << "the new page goes to the library and the store at once";
    EXPECT_FALSE(view().areas().HasFields());
    EXPECT_FALSE(panel->commandState(kCmdBlackAndWhite).enabled) << "already black and white";
    // Cropping needs an edit selection and a page not recognised yet.
    enterImageEditing();
    drag(view(), {100, 100}, {200, 150});
    // Only the host's answer changes here; the selection stays, so the command is disabled by the
    // recognition alone.
    host.recognised = true;
    EXPECT_FALSE(panel->commandState(kCmdTrimToSelection).enabled);
    host.recognised = false;
    ASSERT_TRUE(panel->commandState(kCmdTrimToSelection).enabled);
    panel->OnCommand(kCmdTrimToSelection);
    EXPECT_EQ(dibPixelSize(host.page), QSize(100, 50));
    EXPECT_EQ(view().imageWidth(), 100);
    EXPECT_EQ(view().imageHeight(), 50);
    // The crop starts at (100, 100), the block's own corner, so the block now fills x and y 0 to
    // 49 of the 100 x 50 page.
    EXPECT_EQ(blackCount(host.page, QRect(0, 0, 100, 50)), 50 * 50);
    EXPECT_FALSE(tool().hasSelection());
    // Noise removal: strong is 50 pixels, inside the selection when there is one.
    drag(view(), {10, 10}, {40, 40});
    // The offset from kCmdNoiseFirst picks the strength, and the host receives it as a size: 0
    // gives -1, 1 gives 50, and 2 gives 25 in the test over several pages.
    panel->OnCommand(kCmdNoiseFirst + 1);
    ASSERT_EQ(host.noiseSizes, (std::vector<int>{50}));
    EXPECT_EQ(host.noiseRect, (RECT{10, 10, 40, 40}));
    EXPECT_EQ(blackCount(host.page, QRect(0, 0, 100, 50)), 0);
    QApplication::processEvents();
    panel->OnCommand(kCmdUndoImageEdit);
    EXPECT_EQ(blackCount(host.page, QRect(0, 0, 100, 50)), 50 * 50) << "undo brings the specks back";
    panel->OnCommand(kCmdNoiseFirst);
    EXPECT_EQ(host.noiseSizes.back(), -1) << "automatic";
}

TEST_F(ImageEditTest, UndoAfterCroppingRestoresThePageAndItsSourceName) {
    page(400, 300, 1);
    enterImageEditing();
    drag(view(), {50, 50}, {150, 100});
    panel->OnCommand(kCmdTrimToSelection);
    // Cropping takes the name from the host's pageImagePath. Undo has to bring back the old name
    // together with the old image, or the page would carry the name of the cropped one.
    EXPECT_EQ(host.source, "/pages/p1.tif") << "a cropped page is its own source";
    EXPECT_EQ(dibPixelSize(host.page), QSize(100, 50));
    panel->OnCommand(kCmdUndoImageEdit);
    EXPECT_EQ(dibPixelSize(host.page), QSize(400, 300));
    EXPECT_EQ(view().imageWidth(), 400);
    EXPECT_EQ(host.source, "scan-1.tif");
    EXPECT_EQ(tool().Undo(), 0) << "one undo step";
    // An Undo with nothing to restore must leave the source name alone as well.
    EXPECT_EQ(host.source, "scan-1.tif");
}

TEST_F(ImageEditTest, EditedHeaderKeepsTheResolutionAndAFailedHandOverKeepsThePage) {
    page(200, 100, 1);
    enterImageEditing();
    drag(view(), {10, 10}, {50, 50});
    host.refuse = true;
    // A full copy, so that the comparison below covers header and pixels alike.
    const document::PackedDib before = host.page;
    EXPECT_EQ(tool().DeleteSelection(), 0) << "a page that cannot take the image reports nothing done";
    EXPECT_EQ(host.page, before);
    // A refused edit must leave no undo image, since there is no change for it to take back.
    EXPECT_FALSE(view().HasUndoImage());
    host.refuse = false;
    drag(view(), {10, 10}, {50, 50});
    ASSERT_EQ(tool().DeleteSelection(), 1);
    BITMAPINFOHEADER header;
    // The packed image is plain bytes that begin with the header. Copying them into a header
    // object avoids reading through a pointer of the wrong type.
    std::memcpy(&header, host.page.data(), sizeof header);
    // The header holds pixels per metre: 300 / 0.0254 = 11811.02, kept as 11811.
    EXPECT_EQ(header.biXPelsPerMeter, 11811) << "300 dpi";
    EXPECT_EQ(header.biBitCount, 1);
}

TEST_F(ImageEditTest, BackToAreaSettingHandsTheEditedPageOverOnce) {
    page(400, 300, 1);
    view().AddAreaRect({10, 10, 100, 100});
    ASSERT_TRUE(view().areas().HasFields());
    enterImageEditing();
    EXPECT_FALSE(panel->commandState(kCmdAreaTool).checked && view().editMode() == kModeAreas);
    // Input goes to the edit tool: a drag selects, it draws no area.
    drag(view(), {150, 150}, {200, 200});
    EXPECT_EQ(view().areas().GetFieldCount(), 1);
    panel->OnCommand(kCmdAreaMode);
    // Leaving the mode hands the page over only if it was edited. A selection alone is no edit, so
    // the areas also survive this first round trip.
    EXPECT_EQ(host.handedOver, 0) << "nothing changed: nothing to hand over";
    EXPECT_TRUE(view().areas().HasFields());
    enterImageEditing();
    drag(view(), {150, 150}, {200, 200});
    panel->OnCommand(kCmdEditCut);
    panel->OnCommand(kCmdAreaMode);
    EXPECT_EQ(host.handedOver, 1);
    EXPECT_FALSE(view().areas().HasFields()) << "the areas of the old image are gone";
    EXPECT_EQ(view().editMode(), kModeAreas);
    EXPECT_TRUE(view().GetEditSelectionRect().right == 0) << "no edit selection outside the mode";
    // Another page drops the undo image of this one.
    enterImageEditing();
    drag(view(), {150, 150}, {200, 200});
    panel->OnCommand(kCmdEditCut);
    ASSERT_TRUE(view().HasUndoImage());
    const document::PackedDib other = makeDib(100, 100, 1, 300);
    // This page is a local of the test, while the view lives until TearDown. The view is therefore
    // given no image at the end, before the page goes out of scope.
    view().SetImage(&other, 100, 100);
    EXPECT_FALSE(view().HasUndoImage());
    view().SetImage(nullptr, 0, 0);
}

TEST_F(ImageEditTest, CommandsFollowTheModeAndTheSelection) {
    page(400, 300, 24);
    EXPECT_FALSE(panel->commandState(kCmdRangeTool).enabled) << "no edit tools while setting areas";
    enterImageEditing();
    EXPECT_TRUE(panel->commandState(kCmdImageEditMode).checked);
    EXPECT_FALSE(panel->commandState(kCmdAreaMode).checked);
    EXPECT_TRUE(panel->commandState(kCmdRangeTool).checked);
    EXPECT_FALSE(panel->commandState(kCmdEditCopy).enabled);
    EXPECT_FALSE(panel->commandState(kCmdUndoImageEdit).enabled);
    drag(view(), {20, 20}, {60, 60});
    EXPECT_TRUE(panel->commandState(kCmdEditCopy).enabled);
    EXPECT_TRUE(panel->commandState(kCmdEditDelete).enabled);
    // There is a selection, as for copy and delete above, so it is the 24 bits of the page that
    // disable inverting.
    EXPECT_FALSE(panel->commandState(kCmdInvertSelection).enabled) << "inverting is for bilevel pages";
    // A busy host disables the commands whatever the selection; it is set back to 0 so that the
    // width command below finds the host idle.
    host.busy = 4;
    EXPECT_FALSE(panel->commandState(kCmdEditCopy).enabled);
    EXPECT_FALSE(panel->commandState(kCmdAreaMode).enabled);
    host.busy = 0;
    panel->OnCommand(kCmdLineWidthFirst + 4);
    EXPECT_EQ(tool().lineWidth(), 15);
    EXPECT_TRUE(panel->commandState(kCmdLineWidthFirst + 4).checked);
}

// Several pages of the page list: each page the window is told to show
// becomes the view's image, and the page store records how many black
// pixels each page had when it was handed over.
class PageListHost : public PageHost {
public:
    std::vector<std::int16_t> selectedPages() const override { return selected; }
    bool selectPage(int id) override {
        // The check comes first because indexing the map with an unknown id would add an empty
        // page.
        if (!pages.contains(id)) return false;
        current = id;
        // Entries of a std::map keep their address when others are added, so the view's pointer
        // stays good while the pages change.
        view->SetImage(&pages[id], 100, 100);
        shown.push_back(id);
        return true;
    }
    int currentPageId() const override { return current; }
    void selectPages(const std::vector<std::int16_t>& ids) override { reselected = ids; }
    // Each call uses up one page of room. With 1, the first call says yes, and the second and
    // later ones say no.
    bool checkDiskSpace(unsigned) override { return roomForPages-- > 0; }
    bool confirm(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    // The count is taken at the moment of hand-over. A page stored before it was cleaned would
    // show 100 here instead of 0, even if it were cleaned later.
    void pageImageEdited() override { stored[current] = blackCount(pages[current], QRect(0, 0, 100, 100)); }
    document::PackedDib& shownPage() override { return pages[current]; }

    // Set by the test once the panel exists, since the panel needs the host first. selectPage uses
    // it unchecked for a known page, so it must not be called with one before that.
    COcrDwView* view = nullptr;
    std::map<int, document::PackedDib> pages;
    std::vector<std::int16_t> selected;
    std::vector<std::int16_t> reselected;
    std::vector<int> shown;
    std::vector<std::string> questions;
    std::map<int, int> stored;  // page id: black pixels when stored
    int current = 0;
    int roomForPages = 100;
    bool answer = true;
};

TEST(NoiseRemovalOverPages, EachCleanedPageReachesTheStoreAndTheFirstPageComesBack) {
    // Expected only when more than one page is selected; a single page is cleaned without asking.
    const std::string several =
        "複数の画像が選択されています。この処理を実行するとやり直しはできませんが、よろしいですか。";
    struct Case {
        const char* name;
        std::vector<std::int16_t> selected;
        bool answer;
        int roomForPages;
        std::vector<std::string> questions;
        std::map<int, int> stored;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"three pages, OK", {1, 2, 3}, true, 100, {several}, {{1, 0}, {2, 0}, {3, 0}}, {}},
        {"three pages, Cancel", {1, 2, 3}, false, 100, {several}, {}, {}},
        {"disk full after the first", {1, 2, 3}, true, 1, {several}, {{1, 0}}, {}},
        {"one page, not asked", {2}, true, 100, {}, {{2, 0}}, {}},
        {"no usable page", {}, true, 100, {}, {},
         {"現在選択されている画像は認識保留状態か、または有効な画像ではありません。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageListHost host;
        RecordingEngine engine;
        PictureFramePanel panel(host, engine);
        panel.resize(400, 300);
        panel.show();
        QApplication::processEvents();
        host.view = &panel.view();
        for (int id : {1, 2, 3}) {
            host.pages[id] = makeDib(100, 100, 1, 300);
            // Each page starts with a block of 10 x 10, which is 100 black pixels.
            blackRect(host.pages[id], 10, 10, 19, 19);
        }
        host.selected = c.selected;
        host.answer = c.answer;
        host.roomForPages = c.roomForPages;
        // Page 2 is current at the start, though the selection of three begins with page 1. Coming
        // back to it later is thus different from staying on the first or the last page cleaned.
        ASSERT_TRUE(host.selectPage(2));
        host.shown.clear();
        // The command is enabled even with no page selected; that case ends in a message instead.
        ASSERT_TRUE(panel.commandState(kCmdNoiseFirst + 2).enabled);
        panel.OnCommand(kCmdNoiseFirst + 2);
        EXPECT_EQ(host.questions, c.questions);
        EXPECT_EQ(host.messages, c.messages);
        EXPECT_EQ(host.stored, c.stored) << "every cleaned page is in the store, clean";
        for (int id : {1, 2, 3}) {
            SCOPED_TRACE("page " + std::to_string(id));
            // A page that did not reach the store must be untouched as well. With the disk full
            // after the first, page 1 has 0 black pixels while pages 2 and 3 keep their 100.
            EXPECT_EQ(blackCount(host.pages[id], QRect(0, 0, 100, 100)), c.stored.contains(id) ? 0 : 100);
        }
        EXPECT_EQ(host.current, 2) << "the page current before is shown again";
        EXPECT_EQ(host.busy, 0);
        if (c.selected.size() > 1 && c.answer) {
            EXPECT_EQ(host.reselected, c.selected);
            // One removal for each stored page, so none was run for a page the disk had no room
            // for.
            EXPECT_EQ(host.noiseSizes, std::vector<int>(c.stored.size(), 25)) << "medium";
        }
        // Each page was handed over as it was cleaned. An edited mark left on the tool would stand
        // for a change that is already stored.
        EXPECT_FALSE(panel.view().editTool().edited()) << "nothing left waiting for the end of editing";
    }
}

}  // namespace
}  // namespace varnel::picture::testing
