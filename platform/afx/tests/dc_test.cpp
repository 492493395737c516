/*
 * Checks drawing through device contexts pixel by pixel. Most tests select a bitmap with known
 * content into a memory context, draw, and read the result back through GetPixel or as a QImage.
 * The last test draws on a real window between paints instead and grabs its widget to see what a
 * user would see. Inverting modes get the closest look, because drawing the same shape twice must
 * bring back the old pixels exactly.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QWidget>
#include <functional>

#include "afxwin.h"

namespace {

// The fixed seed gives the same pixels on each run, so a failure can be repeated. Noise makes a
// misplaced or lost pixel show up where a plain fill could hide it.
QImage noiseImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(1234);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFF));
    return image;
}

// A memory DC drawing into a bitmap that starts as image.
struct MemoryCanvas {
    explicit MemoryCanvas(const QImage& image)
    {
        bitmap.setImage(image);
        dc.CreateCompatibleDC(nullptr);
        // The context must exist before the bitmap is selected; from here on, drawing lands in the
        // bitmap's image.
        dc.SelectObject(&bitmap);
    }
    QImage pixels() { return *bitmap.image(); }

    // Declared before dc and so destroyed after it: the bitmap outlives the context it is selected
    // into.
    CBitmap bitmap;
    CDC dc;
};

TEST(DeviceContextTest, InvertingDrawingTwiceRestoresTheImage)
{
    struct Row {
        const char* name;
        std::function<void(CDC&)> draw;
    };
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen thick(PS_SOLID, 3, RGB(10, 200, 30));
    CBitmap sourceBitmap;
    sourceBitmap.setImage(noiseImage(16, 16));
    CDC source;
    source.CreateCompatibleDC(nullptr);
    source.SelectObject(&sourceBitmap);
    // The lambdas hold the pens and the source context by reference, so these must live until the
    // loop below ends.
    const Row rows[] = {
        {"xor pen rectangle",
         [&](CDC& dc) {
             dc.SetROP2(R2_XORPEN);
             dc.SelectObject(&red);
             dc.SelectStockObject(NULL_BRUSH);
             dc.Rectangle(3, 4, 30, 25);
         }},
        {"inverting thick rectangle with a brush",
         [&](CDC& dc) {
             dc.SetROP2(R2_NOT);
             dc.SelectObject(&thick);
             // The corners are given in reverse, right to left and bottom to top, so the rectangle
             // has to be normalised the same way on both passes.
             dc.Rectangle(CRect(25, 20, 5, 2));
         }},
        {"inverting lines",
         [&](CDC& dc) {
             dc.SetROP2(R2_NOT);
             // Each line omits its end point and the next one starts there, so the three corners
             // are inverted once per pass.
             dc.MoveTo(0, 0);
             dc.LineTo(39, 29);
             dc.LineTo(0, 29);
             dc.LineTo(0, 0);
         }},
        {"inverted area", [&](CDC& dc) { dc.PatBlt(5, 5, 20, 10, DSTINVERT); }},
        {"xor copy of a bitmap", [&](CDC& dc) { dc.BitBlt(2, 3, 16, 16, &source, 0, 0, SRCINVERT); }},
    };
    const QImage original = noiseImage(40, 30);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryCanvas canvas(original);
        row.draw(canvas.dc);
        // Without this check, a draw call that did nothing would also pass the comparison with the
        // original.
        EXPECT_NE(canvas.pixels(), original);
        row.draw(canvas.dc);
        EXPECT_EQ(canvas.pixels(), original);
    }
}

// A border pixel inverted twice in one pass would turn white again. The test above cannot notice
// that, since an even number of inversions cancels out there anyway.
TEST(DeviceContextTest, InvertedRectangleTouchesEachBorderPixelOnce)
{
    QImage white(12, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    MemoryCanvas canvas(white);
    canvas.dc.SetROP2(R2_NOT);
    canvas.dc.SelectStockObject(NULL_BRUSH);
    canvas.dc.Rectangle(2, 2, 8, 6);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Right and bottom are exclusive: (2, 2, 8, 6) covers x 2 to 7 and y 2 to 5, so the
            // far borders lie at 7 and 5.
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 6;
            const bool border = inside && (x == 2 || x == 7 || y == 2 || y == 5);
            EXPECT_EQ(canvas.dc.GetPixel(x, y), border ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
        }
    }
}

TEST(DeviceContextTest, LineLeavesOutItsEndPoint)
{
    QImage white(8, 3, QImage::Format_RGB32);
    white.fill(Qt::white);
    MemoryCanvas canvas(white);
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    canvas.dc.SelectObject(&blue);
    canvas.dc.MoveTo(1, 1);
    // From 1 to 5 the line covers x 1 to 4; pixel 5 stays white.
    canvas.dc.LineTo(5, 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(canvas.dc.GetPixel(x, 1), (x >= 1 && x < 5) ? RGB(0, 0, 255) : RGB(255, 255, 255)) << x;
}

TEST(DeviceContextTest, FillsAndPixelsUseWindowsColourOrder)
{
    QImage black(4, 4, QImage::Format_RGB32);
    black.fill(Qt::black);
    MemoryCanvas canvas(black);
    canvas.dc.FillSolidRect(1, 1, 2, 2, RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc.GetPixel(3, 3), RGB(0, 0, 0));
    // RGB keeps red in the lowest byte (0x1E140A here), while a QRgb keeps it above green and blue
    // (0xFF0A141E). A missing swap would read 30 instead of 10.
    EXPECT_EQ(qRed(canvas.pixels().pixel(2, 2)), 10);
    // A point outside the 4 by 4 bitmap gives the invalid colour, not black.
    EXPECT_EQ(canvas.dc.GetPixel(9, 9), 0xFFFFFFFFu);
}

TEST(DeviceContextTest, StretchedCopyScalesTheSource)
{
    QImage two(2, 2, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 255, 0));
    two.setPixel(0, 1, qRgb(0, 0, 255));
    two.setPixel(1, 1, qRgb(255, 255, 255));
    MemoryCanvas source(two);
    QImage black(6, 6, QImage::Format_RGB32);
    black.fill(Qt::black);
    MemoryCanvas target(black);
    // Each source pixel becomes a 2 by 2 block: source (0, 0) lands on 1 to 2 and source (1, 1) on
    // 3 to 4 in both directions. The exact colours checked below also rule out blending between
    // blocks.
    target.dc.StretchBlt(1, 1, 4, 4, &source.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(target.dc.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(3, 1), RGB(0, 255, 0));
    EXPECT_EQ(target.dc.GetPixel(1, 4), RGB(0, 0, 255));
    EXPECT_EQ(target.dc.GetPixel(4, 4), RGB(255, 255, 255));
    EXPECT_EQ(target.dc.GetPixel(5, 5), RGB(0, 0, 0));
}

TEST(DeviceContextTest, OpaqueTextFillsItsCellWithTheBackground)
{
    QImage white(60, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    MemoryCanvas canvas(white);
    canvas.dc.SetBkColor(RGB(255, 0, 0));
    canvas.dc.SetTextColor(RGB(0, 0, 255));
    const CSize cell = canvas.dc.GetTextExtent("Wi");
    ASSERT_TRUE(canvas.dc.TextOut(5, 4, "Wi", 2));
    // The cell's corner holds no ink: it shows the background colour.
    EXPECT_EQ(canvas.dc.GetPixel(5, 4), RGB(255, 0, 0));
    // The cell is half open, so this point is the first one past its far corner.
    EXPECT_EQ(canvas.dc.GetPixel(5 + cell.cx, 4 + cell.cy), RGB(255, 255, 255));
    EXPECT_EQ(canvas.dc.GetPixel(4, 4), RGB(255, 255, 255));

    canvas.dc.SetBkMode(TRANSPARENT);
    // One cell lower the bitmap is still white, so a filled background would show at the corner.
    canvas.dc.TextOut(5, 4 + cell.cy, "Wi", 2);
    EXPECT_EQ(canvas.dc.GetPixel(5, 4 + cell.cy), RGB(255, 255, 255));
}

TEST(DeviceContextTest, TextIsMeasuredWithTheSelectedFont)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont small;
    CFont large;
    // Sizes are in tenths of a point: 9 and 18 points.
    small.CreatePointFont(90, "ＭＳ Ｐゴシック");
    large.CreatePointFont(180, "ＭＳ Ｐゴシック");
    EXPECT_EQ(small.font().family(), QStringLiteral("IPAPGothic"));
    dc.SelectObject(&small);
    const CSize smallSize = dc.GetTextExtent("Stop");
    dc.SelectObject(&large);
    const CSize largeSize = dc.GetTextExtent("Stop");
    EXPECT_GT(smallSize.cx, 0);
    EXPECT_GT(largeSize.cx, smallSize.cx);
    EXPECT_GT(largeSize.cy, smallSize.cy);

    CRect r(0, 0, 1000, 0);
    // DT_CALCRECT draws nothing; it shrinks the 1000 wide rectangle to the text and returns the
    // text height.
    EXPECT_EQ(dc.DrawText("Stop", -1, r, DT_CALCRECT | DT_SINGLELINE), largeSize.cy);
    EXPECT_EQ(r.Width(), largeSize.cx);
}

// Gives the window a known white client area, so that inverted pixels come out black.
class WhiteWnd : public CWnd {
protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(client);
        dc.FillSolidRect(client, RGB(255, 255, 255));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WhiteWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(ClientDrawingTest, RubberBandShowsOnTheNextPaintAndDrawingItAgainRemovesIt)
{
    WhiteWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 40, 30), nullptr, 0));
    // The context lives only for the call, as in a mouse handler, so the band has to outlast the
    // context that drew it.
    const auto drawBand = [&] {
        CClientDC dc(&wnd);
        dc.SetROP2(R2_NOT);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(10, 10, 20, 20);
    };
    // Converted to one format so that the images compared below differ only in their pixels.
    const QImage clean = wnd.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(clean.pixel(10, 10), qRgb(255, 255, 255));

    drawBand();
    QImage shown = wnd.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(19, 15), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(15, 15), qRgb(255, 255, 255));

    drawBand();
    EXPECT_EQ(wnd.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32), clean);

    // A repaint of the whole window drops marks, as on the original platform.
    drawBand();
    // The grabs above kept the band; after Invalidate the grab must show the painted content
    // alone.
    wnd.Invalidate();
    EXPECT_EQ(wnd.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32), clean);
}

}  // namespace
