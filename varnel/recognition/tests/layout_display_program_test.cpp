// The text window's layout display in the started program on a real
// display, driven by keys only: a page of vertical columns, a horizontal
// caption and a ruled table is recognised (Shift+F6) and shown with its
// layout display switched off and on again by Ctrl+H; every part of the
// page stands where the page image has it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "document/text_records.h"  // for ConvertTextRecordsToWide
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/text/layout_display.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

constexpr int kPageWaitMs = 120000;  // a full A4 page, sanitised build, busy machine
// Screenshots are compared block by block: a block of this many screen
// pixels is inked when one of its pixels is.
constexpr int kBlock = 6;
// Ink of the page image reduced to the screen: grey below this. Ink of the
// layout display: its blue text (blue well above red, also where small
// glyphs are smoothed) and its black table borders.
constexpr int kPageInkGrey = 200;
constexpr int kBlueOverRed = 30;
constexpr int kBlackBorder = 80;
bool isLayoutInk(QRgb p) {
    return qBlue(p) - qRed(p) > kBlueOverRed || std::max({qRed(p), qGreen(p), qBlue(p)}) < kBlackBorder;
}

// The page: vertical body top right, a caption under it, a table below.
std::string composePage(const std::string& folder) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    if (source == nullptr) return {};
    const std::string page = folder + "/layout_page.png";
    const std::string command = std::string("/usr/bin/python3 ") + source +
                                "/varnel/recognition/tests/layout_display_page.py " + page + " " + source;
    return std::system(command.c_str()) == 0 ? page : std::string();
}

// Inked blocks of an image.
std::vector<bool> inkBlocks(const QImage& image, int columns, int rows, const std::function<bool(QRgb)>& ink) {
    std::vector<bool> blocks(static_cast<std::size_t>(columns * rows), false);
    for (int y = 0; y < rows * kBlock && y < image.height(); ++y)
        for (int x = 0; x < columns * kBlock && x < image.width(); ++x)
            if (ink(image.pixel(x, y))) blocks[static_cast<std::size_t>((y / kBlock) * columns + x / kBlock)] = true;
    return blocks;
}

// The share of inked blocks of a that have ink of b in the same block or
// one next to it.
double shareMatched(const std::vector<bool>& a, const std::vector<bool>& b, int columns, int rows) {
    int inked = 0, matched = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            if (!a[static_cast<std::size_t>(y * columns + x)]) continue;
            ++inked;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < columns && ny < rows && b[static_cast<std::size_t>(ny * columns + nx)];
                }
            if (near) ++matched;
        }
    return inked == 0 ? 0 : static_cast<double>(matched) / inked;
}

TEST_F(StartedProgram, LayoutDisplayShowsVerticalBodyCaptionAndTableInPlace) {
    const std::string folder = testing::freshFolder("layout_display");
    const std::string page = composePage(folder);
    ASSERT_FALSE(page.empty()) << "the page was not rendered";
    start({page}, false);
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
    const int id = pageId(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace->pages().GetPageStatus(id) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; },
        kPageWaitMs));
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    text::COcrTxView* view = window->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
    // The settings start the text window in its layout display; Ctrl+H
    // switches it off and on again.
    ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
    QTest::keyClick(frame->widget(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->displayMode() == text::kPlainDisplay; }, kWindowWaitMs));
    QTest::keyClick(frame->widget(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->displayMode() == text::kLayoutDisplay; }, kWindowWaitMs));

    // The three parts: vertical columns, horizontal lines outside tables,
    // lines in table cells; the columns' punctuation in vertical forms.
    const text::LayoutDisplay& layout = view->layoutDisplay();
    const auto records = view->engine().records();
    int vertical = 0, caption = 0, cells = 0, verticalMarks = 0;
    for (const text::LayoutLineCell& line : layout.lines()) {
        if (line.positions.empty()) continue;
        if (line.vertical) ++vertical;
        else if (line.column == text::kNoTableColumn) ++caption;
        else ++cells;
        if (!line.vertical) continue;
        for (int index : line.positions) {
            std::u16string wide;
            document::ConvertTextRecordsToWide(records, index, index, wide, 128, true, false);
            if (wide.size() == 1 && text::VerticalForm(wide[0]) != wide[0]) ++verticalMarks;
        }
    }
    EXPECT_GE(vertical, 5) << "the body's columns";
    EXPECT_GE(caption, 1) << "the caption";
    EXPECT_GE(cells, 6) << "the table's cells";
    EXPECT_GE(verticalMarks, 5) << "commas, stops and brackets of the body";

    // The window as drawn against the page image at the same zoom and
    // scroll: the text stands on the page's own ink.
    view->setFocus();
    QTest::qWaitForWindowExposed(view->window());
    const QImage shot = view->viewport()->grab().toImage();
    QImage reference(QString::fromStdString(page));
    ASSERT_FALSE(reference.isNull());
    const double zoom = view->layoutZoom();
    const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    reference = reference.scaled(reference.size() * zoom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .copy(QRect(scroll, shot.size()));
    const int columns = shot.width() / kBlock, rows = shot.height() / kBlock;
    const auto drawn = inkBlocks(shot, columns, rows, isLayoutInk);
    const auto printed = inkBlocks(reference, columns, rows, [](QRgb p) { return qGray(p) < kPageInkGrey; });
    const double onPage = shareMatched(drawn, printed, columns, rows);
    const double covered = shareMatched(printed, drawn, columns, rows);
    // Measured: all of the drawn ink on the page's, two thirds of the page's
    // ink under drawn ink (the drawn glyphs are a little smaller); the same
    // shot moved by five blocks gives about 0.55 and 0.5.
    EXPECT_GE(onPage, 0.9) << "share of the drawn ink on the page's ink";
    EXPECT_GE(covered, 0.6) << "share of the page's ink under drawn ink";
    if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT")) {
        shot.save(QString::fromUtf8(path));
        reference.save(QString::fromUtf8(path) + ".reference.png");
        std::system(("import -window root " + std::string(path) + ".screen.png").c_str());
        // The body's top right corner as the layout draws it at full size.
        QImage full(layout.pageSize(), QImage::Format_RGB32);
        QPainter painter(&full);
        text::LayoutPaintStyle style;
        style.japaneseFont = style.westernFont = view->font();
        layout.paint(painter, 1.0, style);
        painter.end();
        full.copy(QRect(1500, 100, 900, 700)).save(QString::fromUtf8(path) + ".body.png");
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
