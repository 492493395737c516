/*
 * Checks the XOR drawing functions by running them on bitmaps in memory and comparing pixels. Each
 * table row draws on a fresh Canvas made from the same noise image, so rows cannot disturb each
 * other's pixels. The outline function takes its device context and scroll position from
 * libraryState() instead of from arguments, so the tests set those fields before the call and
 * reset them afterwards. Page coordinates are chosen so that the shapes land inside the small
 * bitmaps at the zoom used.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>
#include <functional>

#include "afxwin.h"
#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "api/xor_draw.h"
#include "fld.h"

namespace {

using ostrane::libraryState;

// The fixed seed gives the same picture on each call. Varied colours make the restore check
// stricter than a flat background would, and the alpha byte stays 0xFF because the pixels are
// compared as RGB32.
QImage noiseImage()
{
    QImage image(48, 40, QImage::Format_RGB32);
    QRandomGenerator random(77);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFF));
    return image;
}

// A memory DC drawing into a copy of image.
struct Canvas {
    explicit Canvas(const QImage& image)
    {
        bitmap.setImage(image);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }
    QImage pixels() const { return *bitmap.image(); }
    // Declared before dc and therefore destroyed after it: the bitmap must outlive the context it
    // is selected into.
    CBitmap bitmap;
    CDC dc;
};

// Two overlapping fields and one ruled line each way, in page coordinates. At zoom 2 and scroll 0
// the second field covers 30..45 by 10..35 and the vertical line runs at x 15 from 1 to 38, all
// inside the 48 x 40 image.
struct Fixture {
    Fixture()
    {
        Fld* field = ostrane::createFld(&fields);
        field->left = 40, field->top = 8, field->right = 80, field->bottom = 30;
        field = ostrane::createFld(&fields);
        field->left = 60, field->top = 20, field->right = 90, field->bottom = 70;
        RuledLineSegment* line = ostrane::createRuledLine(&ruledLines.horizontal);
        line->x1 = 0, line->y1 = 12, line->x2 = 90, line->y2 = 12;
        line = ostrane::createRuledLine(&ruledLines.vertical);
        line->x1 = 30, line->y1 = 2, line->x2 = 30, line->y2 = 76;
    }
    ~Fixture()
    {
        ostrane::freeFldList(&fields);
        ostrane::freeRuledLineList(&ruledLines.horizontal);
        ostrane::freeRuledLineList(&ruledLines.vertical);
    }
    Fld* fields = nullptr;
    RuledLineSet ruledLines{};
};

TEST(XorDrawTest, DrawingTwiceRestoresTheImage)
{
    // Outlives the rows, whose lambdas hold it by reference.
    Fixture page;
    struct Row {
        const char* name;
        std::function<void(CDC&)> draw;
    };
    const Row rows[] = {
        {"outline on the running call's context",
         [](CDC& dc) {
             libraryState().callerDc = &dc;
             ostrane::drawXorRect(20, 10, 60, 50, 2);
             // The canvas dies at the end of the row, so the shared state must not keep pointing
             // at its context.
             libraryState().callerDc = nullptr;
         }},
        {"filled rectangle, corners reversed",
         [](CDC& dc) { ostrane::drawXorFilledRect(&dc, 70, 60, 10, 4, 2, 1, 1, RGB(200, 30, 90)); }},
        {"fields", [&](CDC& dc) { ostrane::drawXorFlds(&dc, page.fields, RGB(0, 128, 255), 2, 0, 0); }},
        {"ruled lines", [&](CDC& dc) { ostrane::drawXorRuledLines(&dc, &page.ruledLines, RGB(255, 0, 0), 2, 0, 0); }},
    };
    const QImage original = noiseImage();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas canvas(original);
        row.draw(canvas.dc);
        // Without this check a function that draws nothing would pass the restore test below. It
        // also fails when no screen is installed, since the drawing functions then return early.
        EXPECT_NE(canvas.pixels(), original);
        row.draw(canvas.dc);
        EXPECT_EQ(canvas.pixels(), original);
    }
}

TEST(XorDrawTest, OutlineIncludesTheEdgePixelsAndRestoresTheMode)
{
    QImage white(20, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    Canvas canvas(white);
    // In R2_NOTXORPEN a black pen on white gives not (white xor black), which is black, so the
    // edge shows up on this page.
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    canvas.dc.SelectObject(&black);
    canvas.dc.SetROP2(R2_COPYPEN);
    libraryState().callerDc = &canvas.dc;
    // The two scroll values differ so that mixing up the axes would move the outline and fail the
    // pixel checks.
    libraryState().scrollX = 1;
    libraryState().scrollY = 2;
    // Page (4, 6)..(12, 16) at zoom 2: display (1, 1)..(5, 6) inclusive.
    EXPECT_EQ(ostrane::drawXorRect(4, 6, 12, 16, 2), R2_COPYPEN);
    libraryState().callerDc = nullptr;
    // The state is shared by the tests of this process, so a scroll left here would shift outlines
    // drawn later.
    libraryState().scrollX = libraryState().scrollY = 0;
    EXPECT_EQ(canvas.dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(5, 6), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(3, 3), RGB(255, 255, 255)) << "inside stays";
    // One pixel beyond the lower right corner (5, 6): the outline must not overshoot.
    EXPECT_EQ(canvas.dc.GetPixel(6, 7), RGB(255, 255, 255));
}

// Each row meets one of the early returns, so the image must come out unchanged after a single
// draw.
TEST(XorDrawTest, NothingIsDrawnWithoutZoomOrArea)
{
    Fixture page;
    struct Row {
        const char* name;
        std::function<void(CDC&)> draw;
    };
    const Row rows[] = {
        {"outline at zoom 0",
         [](CDC& dc) {
             libraryState().callerDc = &dc;
             EXPECT_EQ(ostrane::drawXorRect(2, 2, 30, 30, 0), 0);
             // The next row depends on this reset: it expects 0 because no context is set.
             libraryState().callerDc = nullptr;
         }},
        {"outline without a device context", [](CDC&) { EXPECT_EQ(ostrane::drawXorRect(2, 2, 30, 30, 1), 0); }},
        {"filled at zoom 0", [](CDC& dc) { ostrane::drawXorFilledRect(&dc, 2, 2, 30, 30, 0, 0, 0, RGB(9, 9, 9)); }},
        {"filled without width", [](CDC& dc) { ostrane::drawXorFilledRect(&dc, 5, 2, 5, 30, 1, 0, 0, RGB(9, 9, 9)); }},
        {"filled without height", [](CDC& dc) { ostrane::drawXorFilledRect(&dc, 2, 7, 30, 7, 1, 0, 0, RGB(9, 9, 9)); }},
        {"fields at zoom 0", [&](CDC& dc) { ostrane::drawXorFlds(&dc, page.fields, RGB(9, 9, 9), 0, 0, 0); }},
        {"ruled lines at zoom 0", [&](CDC& dc) { ostrane::drawXorRuledLines(&dc, &page.ruledLines, RGB(9, 9, 9), 0, 0, 0); }},
        {"no field list", [](CDC& dc) { ostrane::drawXorFlds(&dc, nullptr, RGB(9, 9, 9), 1, 0, 0); }},
    };
    const QImage original = noiseImage();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas canvas(original);
        row.draw(canvas.dc);
        EXPECT_EQ(canvas.pixels(), original);
    }
}

}  // namespace
