// The text window's layout display in the started program on a real
// display, driven by keys, the wheel and the text toolbar: a page of vertical columns, a horizontal
// caption and a ruled table is recognised (Shift+F6) and shown with its
// layout display switched off and on again by Ctrl+H, at a text zoom of 1/6
// chosen in the View menu; every part of the page stands where the page
// image has it. An English scan zoomed by the text toolbar, the zoom tool
// and the wheel, its letters standing on their images.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "app/main_frame.h"
#include "document/table_file.h"        // for LoadFltAreaRecords, GetBorderSideStyle
#include "document/table_model.h"       // for CTableFld
#include "document/text_page_store.h"   // for CTextPage
#include "document/text_records.h"  // for ConvertTextRecordsToWide
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/dialogs/bookmark_dialog.h"
#include "ui/dialogs/cell_attributes_dialog.h"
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
constexpr int kBlueText = 0xFF0000;  // 0x00BBGGRR
constexpr int kBlackBorder = 80;
// Pixels the page image behind the text must add at the least (its rules
// and the edges of its characters).
constexpr int kMinBehindPixels = 100;
// A rule in the left margin of the second page, page pixels.
// A rule in the left margin of the second page, page pixels, and its grey:
// pale enough for layout to find no separator in it (a separator's box is
// painted out of the image behind the text), dark enough to show.
const QRect kMarginRule(100, 300, 600, 14);
const QColor kMarginRuleGrey(170, 170, 170);
// Page pixels between the points tried when a table cell is looked for.
constexpr int kCellProbeStep = 20;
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

// The text zoom 1/6 chosen from the View menu's "テキスト表示縮尺(&T)" by
// keys (the layout display opens at the stored zoom). At 1/6 the A4 page's
// glyphs are still large enough for the block comparisons (at 1/8 the drawn
// ink covers a quarter of the page's), and its body, caption and table
// stand in the text window.
constexpr int kComparedZoom = 6;
void chooseComparedZoom(CMainFrame& frame, text::COcrTxView& view) {
    chooseByKeys(frame.mainWindow(), {Qt::Key_V, Qt::Key_T, Qt::Key_6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.zoomDivisor() == kComparedZoom; }, kMenuKeyWaitMs));
}

// The started program's one page recognised by Shift+F6 on the main window;
// false when it is not done in time.
bool recogniseByShiftF6(CMainFrame& frame, recognition::RecognitionWorkspace& workspace, int id) {
    frame.widget()->activateWindow();
    if (!QTest::qWaitForWindowActive(frame.widget())) return false;
    QTest::keyClick(frame.widget(), Qt::Key_F6, Qt::ShiftModifier);
    return QTest::qWaitFor(
        [&] { return workspace.pages().GetPageStatus(id) == document::kPageDone && frame.GetBusyMode() == kBusyIdle; },
        kPageWaitMs);
}

// The text window's view once it is shown after a recognition; null when
// it is not.
text::COcrTxView* shownTextView(CMainFrame& frame) {
    auto* window = static_cast<text::CChildFrameText*>(frame.GetChildFrame(ChildKind::Text));
    if (window == nullptr) return nullptr;
    text::COcrTxView* view = window->view();
    return QTest::qWaitFor([&] { return view->isVisible(); }, kPageWaitMs) ? view : nullptr;
}

TEST_F(StartedProgram, LayoutDisplayShowsVerticalBodyCaptionAndTableInPlace) {
    const std::string folder = testing::freshFolder("layout_display");
    const std::string page = composePage(folder);
    ASSERT_FALSE(page.empty()) << "the page was not rendered";
    start({page}, false);
    // The text colour of the settings ("ﾃｷｽﾄ色", black by default) is blue
    // here: the comparisons below find the drawn text by it.
    frame->settings().setIntValue("Settings", "ﾃｷｽﾄ色", kBlueText);
    const int id = pageId(1);
    ASSERT_TRUE(recogniseByShiftF6(*frame, *workspace, id));
    text::COcrTxView* view = shownTextView(*frame);
    ASSERT_NE(view, nullptr);
    // The settings start the text window in its layout display; Ctrl+H
    // switches it off and on again.
    ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
    QTest::keyClick(frame->widget(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->displayMode() == text::kPlainDisplay; }, kWindowWaitMs));
    QTest::keyClick(frame->widget(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->displayMode() == text::kLayoutDisplay; }, kWindowWaitMs));
    ASSERT_NO_FATAL_FAILURE(chooseComparedZoom(*frame, *view));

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

    // A table cell's borders through the cell attribute dialog: a double
    // click on a cell in sight, 点線 chosen by its button, the top side
    // clicked in the preview, OK; the page's table file keeps the new top.
    const QSize viewSize = view->viewport()->size();
    const double shownZoom = view->layoutZoom();
    const QPoint shownScroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    const auto onScreen = [&](QPointF p) {
        return QPoint(static_cast<int>(p.x() * shownZoom) - shownScroll.x(),
                      static_cast<int>(p.y() * shownZoom) - shownScroll.y());
    };
    QPointF inCell(-1, -1);
    for (int y = 0; y < layout.pageSize().height() && inCell.x() < 0; y += kCellProbeStep)
        for (int x = 0; x < layout.pageSize().width() && inCell.x() < 0; x += kCellProbeStep) {
            const QPoint shown = onScreen(QPointF(x, y));
            const document::TableCellRecord* cell = layout.cellAt(QPointF(x, y));
            // Rows count from 1: a cell below the first row has one above.
            if (cell != nullptr && cell->row > 1 && QRect(QPoint(), viewSize).adjusted(4, 4, -4, -4).contains(shown))
                inCell = QPointF(cell->left + cell->width / 2.0, cell->top + cell->height / 2.0);
        }
    ASSERT_GE(inCell.x(), 0) << "a table cell in sight";
    const document::TableCellRecord chosen = *layout.cellAt(inCell);
    ASSERT_NE(document::GetBorderSideStyle(chosen.border, document::kSideTop), document::kBorderDotted);
    bool edited = false;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = dynamic_cast<CCellProp*>(&modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "not the cell attribute dialog: " << modalDescription();
            static_cast<QDialog&>(modal).reject();
            return;
        }
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("点線(&D)")) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
        const QRect inner = dialog->innerRect();
        QTest::mouseClick(dialog->preview(), Qt::LeftButton, {}, QPoint(inner.center().x(), inner.top()));
        if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT")) dialog->grab().save(QString::fromUtf8(path) + ".cell.png");
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("OK")) QTest::mouseClick(b, Qt::LeftButton);
        edited = true;
    });
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(inCell));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs))
        << "cell at page " << inCell.x() << "," << inCell.y() << " shown at " << onScreen(inCell).x() << ","
        << onScreen(inCell).y() << "; " << modalDescription();
    std::string tablePath;
    ASSERT_EQ(workspace->textPages().GetTableFilePath(tablePath, 1), 1);
    document::CTableFld saved;
    ASSERT_EQ(saved.LoadCells(tablePath, false), document::kFltOk);
    document::TableCellRecord after{};
    ASSERT_EQ(saved.GetCell(chosen.table, chosen.row, chosen.column, after), document::kFltOk);
    EXPECT_EQ(document::GetBorderSideStyle(after.border, document::kSideTop), document::kBorderDotted);
    for (const int side : {document::kSideRight, document::kSideBottom, document::kSideLeft})
        EXPECT_EQ(document::GetBorderSideStyle(after.border, side), document::GetBorderSideStyle(chosen.border, side));
    // The row above takes the facing side as its bottom.
    document::TableCellRecord above{};
    ASSERT_EQ(saved.GetCell(chosen.table, chosen.row - 1, chosen.column, above), document::kFltOk);
    EXPECT_EQ(document::GetBorderSideStyle(above.border, document::kSideBottom), document::kBorderDotted);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}


// A small English page with three lines of type, a rule under them and a
// picture, rendered by printed_layout_page.py at resolution dpi.
constexpr int kPrintedPageDpi = 300;
std::string composePrintedPage(const std::string& folder, int dpi = kPrintedPageDpi) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    if (source == nullptr) return {};
    const std::string page = folder + "/printed_page.png";
    const std::string command = std::string("/usr/bin/python3 ") + source +
                                "/varnel/recognition/tests/printed_layout_page.py " + page + " " + std::to_string(dpi);
    return std::system(command.c_str()) == 0 ? page : std::string();
}
// The started program's first page recognised by Shift+F6 and shown in
// the layout display, the text window made the active one by a click into it.
void showLayoutOfFirstPage(CMainFrame& frame, recognition::RecognitionWorkspace& workspace) {
    ASSERT_TRUE(recogniseByShiftF6(frame, workspace, workspace.pages().GetPageIdByNumber(1, false)));
    text::COcrTxView* view = shownTextView(frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.MDIGetActive() == frame.GetChildFrame(ChildKind::Text); },
                                kMenuKeyWaitMs));
}

// The File menu's "印刷(&P)..." and the print dialog, all by keys, print
// into the PDF file pdf.
void printLayoutIntoFile(CMainFrame& frame, const QString& pdf) {
    bool printed = false;
    whenModalUp([&](QWidget& dialog) {
        printIntoFile(dialog, pdf);
        printed = true;
    });
    chooseByKeys(frame.mainWindow(), {Qt::Key_F, Qt::Key_P});
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed && QApplication::activeModalWidget() == nullptr; }, kPageWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, kPageWaitMs));
}

// Its width and parts, page pixels.
constexpr int kPrintedPageWidth = 1800;
const QRect kPrintedTextBlock(100, 100, 1000, 320);
const QRect kPrintedRule(120, 460, 1561, 7);
const QRect kPrintedPicture(700, 620, 600, 400);
// Grey below this is ink; picture pixels may differ by this much after
// the PDF writer's lossy image compression (7 grey levels seen at the
// disc's edge).
constexpr int kPrintedInkGrey = 128;
constexpr int kPictureTolerance = 16;
// The table file's separators the layout display draws (kinds 0 to 100).
constexpr int kDrawnSeparatorKinds = 1;

// The text window's layout display printed into a PDF file by the File
// menu's "印刷(&P)..." and the print dialog, all by keys: the page image
// behind the text is printed with the recognised characters and the rule's
// separator painted out and the picture kept (read back by pdfimages), the
// text reads as its three lines (pdftotext).
TEST_F(StartedProgram, TheLayoutDisplayPrintsIntoAPdfFileWithOnlyThePictureBehindTheText) {
    const std::string folder = testing::freshFolder("printed_layout");
    const std::string page = composePrintedPage(folder);
    ASSERT_FALSE(page.empty()) << "the page was not rendered";
    start({page});
    ASSERT_NO_FATAL_FAILURE(showLayoutOfFirstPage(*frame, *workspace));
    if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT")) frame->widget()->grab().save(QString::fromUtf8(path));

    const QString pdf = QString::fromStdString(folder + "/printed.pdf");
    ASSERT_NO_FATAL_FAILURE(printLayoutIntoFile(*frame, pdf));
    if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT"))
        testing::runCommand("pdftoppm -r 60 -png -singlefile '" + pdf.toStdString() + "' '" + path + ".printed'");

    std::string text = testing::runCommand("pdftotext -layout '" + pdf.toStdString() + "' -");
    const auto quick = text.find("quick"), lazy = text.find("lazy"), morning = text.find("morning");
    ASSERT_NE(quick, std::string::npos) << text;
    ASSERT_NE(lazy, std::string::npos) << text;
    ASSERT_NE(morning, std::string::npos) << text;
    EXPECT_NE(text.substr(quick, lazy - quick).find('\n'), std::string::npos) << text;
    EXPECT_NE(text.substr(lazy, morning - lazy).find('\n'), std::string::npos) << text;

    // The one image of the sheet is the page behind the text, at its own size.
    const std::string images = testing::runCommand("pdfimages -list '" + pdf.toStdString() + "'");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 3) << images;
    testing::runCommand("pdfimages -png '" + pdf.toStdString() + "' '" + folder + "/behind'");
    const QImage behind(QString::fromStdString(folder + "/behind-000.png"));
    const QImage original(QString::fromStdString(page));
    ASSERT_EQ(behind.size(), original.size());
    const auto inked = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(behind.pixel(x, y)) < kPrintedInkGrey;
        return n;
    };
    EXPECT_EQ(inked(kPrintedTextBlock), 0) << "the characters are painted out";
    std::vector<document::SeparatorRecord> separators;
    std::string tablePath;
    ASSERT_EQ(workspace->textPages().GetTableFilePath(tablePath, 1), 1);
    document::LoadFltSeparators(separators, tablePath, kDrawnSeparatorKinds);
    ASSERT_FALSE(separators.empty()) << "the rule is a separator";
    EXPECT_EQ(inked(kPrintedRule), 0) << "the separator is painted out";
    int differing = 0;
    for (int y = kPrintedPicture.top(); y <= kPrintedPicture.bottom(); ++y)
        for (int x = kPrintedPicture.left(); x <= kPrintedPicture.right(); ++x)
            differing += std::abs(qGray(behind.pixel(x, y)) - qGray(original.pixel(x, y))) > kPictureTolerance;
    EXPECT_EQ(differing, 0) << "the picture stays";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// How the layout display prints a page of a resolution: at its real size
// when the page fits the sheet, fitted to the sheet when it does not.
struct PrintedSize {
    int dpi;
    bool realSize;
};
class LayoutPrintSize : public StartedProgram, public ::testing::WithParamInterface<PrintedSize> {};

// Millimetres per inch, PDF points per inch, and the raster that reads the
// printed sheet back (pixels per inch: ten to the millimetre).
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
constexpr int kReadBackDpi = 254;
// The printed picture's height may differ from the computed one by the
// edge pixels the raster smooths: this many millimetres.
constexpr double kPictureHeightToleranceMm = 0.5;
// Ink along a sheet's row over more than this many millimetres is the
// picture's or the type's, not the page frame's.
constexpr double kRowInkMm = 5;
// The image's resolution in the PDF file, as pdfimages rounds it.
constexpr double kPpiTolerance = 3;
// The sheet's margins together are less than this many millimetres.
constexpr double kMostMarginsMm = 50;

// The page printed by the File menu's "印刷(&P)..." from the layout display:
// the picture's printed height is measured with pdftoppm, the page image's
// printed resolution read by pdfimages and the sheet's width by pdfinfo.
// A page of 152 × 101 mm (300 dpi) fits an A4 or Letter sheet and prints at
// its real size; the same page at 150 dpi (305 × 203 mm) does not and is
// fitted to the sheet's width.
TEST_P(LayoutPrintSize, PrintsThePageAtItsRealSizeWhenItFitsTheSheet) {
    const PrintedSize& c = GetParam();
    const std::string folder = testing::freshFolder("printed_size_" + std::to_string(c.dpi));
    const std::string page = composePrintedPage(folder, c.dpi);
    ASSERT_FALSE(page.empty()) << "the page was not rendered";
    start({page});
    ASSERT_NO_FATAL_FAILURE(showLayoutOfFirstPage(*frame, *workspace));

    const QString pdf = QString::fromStdString(folder + "/printed.pdf");
    ASSERT_NO_FATAL_FAILURE(printLayoutIntoFile(*frame, pdf));

    // The page image's printed resolution: its own at the real size.
    const std::string images = testing::runCommand("pdfimages -list '" + pdf.toStdString() + "'");
    std::istringstream rows(images);
    std::string row;
    for (int header = 0; header < 3; ++header) std::getline(rows, row);
    std::istringstream columns(row);
    std::vector<std::string> fields{std::istream_iterator<std::string>(columns), std::istream_iterator<std::string>()};
    constexpr std::size_t kXPpiColumn = 12;
    ASSERT_GT(fields.size(), kXPpiColumn) << images;
    const double ppi = std::stod(fields[kXPpiColumn]);
    const std::string info = testing::runCommand("pdfinfo '" + pdf.toStdString() + "'");
    const auto size = info.find("Page size:");
    ASSERT_NE(size, std::string::npos) << info;
    const double sheetMm = std::stod(info.substr(size + std::string("Page size:").size())) / kPointsPerInch * kMmPerInch;
    const double pageWidthMm = kPrintedPageWidth / ppi * kMmPerInch;
    if (c.realSize) {
        EXPECT_NEAR(ppi, c.dpi, kPpiTolerance) << images;
    } else {
        EXPECT_GT(ppi, c.dpi + kPpiTolerance) << "smaller than its real size\n" << images;
        EXPECT_LE(pageWidthMm, sheetMm) << images << info;
        EXPECT_GT(pageWidthMm, sheetMm - kMostMarginsMm) << "fitted to the sheet's width\n" << images << info;
    }

    // The picture's ink on the sheet read back: its height in millimetres
    // is the picture's 400 pixels at the printed resolution.
    const std::string raster = folder + "/sheet";
    testing::runCommand("pdftoppm -gray -r " + std::to_string(kReadBackDpi) + " -singlefile '" + pdf.toStdString() +
                        "' '" + raster + "'");
    const QImage sheet(QString::fromStdString(raster + ".pgm"));
    ASSERT_FALSE(sheet.isNull());
    // A row of the picture or the type holds ink over more than a few
    // millimetres; the page's frame lines beside it hold less. The picture
    // is the tallest run of such rows (a line of type is far lower).
    const auto inkedRow = [&](int y) {
        int ink = 0;
        for (int x = 0; x < sheet.width(); ++x) ink += qGray(sheet.pixel(x, y)) < kPrintedInkGrey;
        return ink * kMmPerInch / kReadBackDpi > kRowInkMm;
    };
    int tallest = 0;
    for (int y = 0, run = 0; y < sheet.height(); ++y) {
        run = inkedRow(y) ? run + 1 : 0;
        tallest = std::max(tallest, run);
    }
    ASSERT_GT(tallest, 0) << "nothing printed";
    const double pictureMm = tallest * kMmPerInch / kReadBackDpi;
    const double expectedMm = kPrintedPicture.height() / (c.realSize ? c.dpi : ppi) * kMmPerInch;
    EXPECT_NEAR(pictureMm, expectedMm, kPictureHeightToleranceMm) << images;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LayoutPrintSize,
                         ::testing::Values(PrintedSize{300, true}, PrintedSize{150, false}),
                         [](const ::testing::TestParamInfo<PrintedSize>& info) {
                             return std::to_string(info.param.dpi) + "dpi";
                         });

// The View menu's layout display item, chosen by keys: Alt+V, then H until
// the item (the menu has two items on H) is the active one, then Return.
void chooseLayoutDisplayByMenu(CMainFrame& frame) {
    QWidget* window = frame.widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_V, Qt::AltModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    }, kMenuKeyWaitMs));
    QAction* item = menuAction(frame.mainWindow(), kCmdTextLayoutDisplay);
    ASSERT_NE(item, nullptr);
    for (int press = 0; press < 3 && menu->activeAction() != item; ++press) QTest::keyClick(menu, Qt::Key_H);
    ASSERT_EQ(menu->activeAction(), item);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
}

// Ink of the window where two shots differ.
bool differs(QRgb a, QRgb b) { return std::abs(qGray(a) - qGray(b)) > 24; }

TEST_F(StartedProgram, LayoutDisplayShowsThePageBehindTheTextStepsPagesAndKeepsBookmarks) {
    const std::string folder = testing::freshFolder("layout_display_pages");
    const std::string page = composePage(folder);
    ASSERT_FALSE(page.empty()) << "the page was not rendered";
    // The second page: the first with a rule in its left margin, which no
    // area holds, so that only the page image behind the text shows it.
    const std::string second = folder + "/layout_page_2.png";
    QImage ruled(QString::fromStdString(page));
    QPainter(&ruled).fillRect(kMarginRule, kMarginRuleGrey);
    ASSERT_TRUE(ruled.save(QString::fromStdString(second)));
    start({page, second}, false);
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F6, Qt::ShiftModifier);
    for (int n : {1, 2})
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return workspace->pages().GetPageStatus(pageId(n)) == document::kPageDone && frame->GetBusyMode() == kBusyIdle;
        }, 2 * kPageWaitMs)) << "page " << n;
    auto* textWindow = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(textWindow, nullptr);
    text::COcrTxView* view = textWindow->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));

    // The layout display by its menu item: off, then on again.
    ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
    chooseLayoutDisplayByMenu(*frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->displayMode() == text::kPlainDisplay; }, kWindowWaitMs));
    chooseLayoutDisplayByMenu(*frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->displayMode() == text::kLayoutDisplay; }, kWindowWaitMs));
    ASSERT_NO_FATAL_FAILURE(chooseComparedZoom(*frame, *view));

    // Page Up until the first page shows, then Page Down: the second page
    // in the picture window and in the text window.
    const auto shownPage = [&] { return workspace->pages().GetCurrentPageId(); };
    const auto textPage = [&] { return workspace->textPages().GetCurrentTextPage(); };
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, kWindowWaitMs));
    if (shownPage() != pageId(1)) {
        QTest::keyClick(view, Qt::Key_PageUp);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownPage() == pageId(1) && textPage() == 1; }, kWindowWaitMs));
    }
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownPage() == pageId(2) && textPage() == 2; }, kWindowWaitMs))
        << "shown " << shownPage() << ", text page " << textPage();
    EXPECT_EQ(view->displayMode(), text::kLayoutDisplay);

    // Ctrl+B: the page image behind the text (on from the settings) off and
    // on again; what it adds lies on the page's own ink.
    const auto behind = [&] { return frame->settings().intValue("Settings", "UseBackgroundImage"); };
    ASSERT_EQ(behind(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->layoutDisplay().pageImage().isNull(); }, kWindowWaitMs));
    view->setFocus();
    QApplication::processEvents();
    const QImage on = view->viewport()->grab().toImage();
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return behind() == 0; }, kWindowWaitMs));
    const QImage off = view->viewport()->grab().toImage();
    QImage reference(QString::fromStdString(second));
    const double zoom = view->layoutZoom();
    const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    reference = reference.scaled(reference.size() * zoom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .copy(QRect(scroll, on.size()));
    const int columns = on.width() / kBlock, rows = on.height() / kBlock;
    std::vector<bool> added(static_cast<std::size_t>(columns * rows), false);
    int addedPixels = 0;
    for (int y = 0; y < rows * kBlock; ++y)
        for (int x = 0; x < columns * kBlock; ++x)
            if (differs(on.pixel(x, y), off.pixel(x, y))) {
                added[static_cast<std::size_t>((y / kBlock) * columns + x / kBlock)] = true;
                ++addedPixels;
            }
    const auto printed = inkBlocks(reference, columns, rows, [](QRgb p) { return qGray(p) < kPageInkGrey; });
    const double onInk = shareMatched(added, printed, columns, rows);
    std::printf("[ measured ] page image behind the text: %d pixels differ, %.2f of their blocks on the page's ink\n",
                addedPixels, onInk);
    EXPECT_GT(addedPixels, kMinBehindPixels) << "the image shows behind the text";
    // The margin's rule, where it lies in the window, is dark with the
    // image behind the text and white without.
    int ruleDarkOn = 0, ruleDarkOff = 0, ruleSeen = 0;
    const int ruleY = static_cast<int>((kMarginRule.top() + kMarginRule.height() / 2) * zoom) - scroll.y();
    for (int x = static_cast<int>(kMarginRule.left() * zoom) - scroll.x() + 2;
         x < static_cast<int>(kMarginRule.right() * zoom) - scroll.x() - 2; ++x) {
        if (!on.rect().contains(x, ruleY)) continue;
        ++ruleSeen;
        ruleDarkOn += qGray(on.pixel(x, ruleY)) < kPageInkGrey;
        ruleDarkOff += qGray(off.pixel(x, ruleY)) < kPageInkGrey;
    }
    ASSERT_GT(ruleSeen, 20) << "the rule lies in the window";
    EXPECT_GE(ruleDarkOn, ruleSeen * 9 / 10);
    EXPECT_EQ(ruleDarkOff, 0);
    EXPECT_GE(onInk, 0.9) << "what the image adds stands on the page's ink";
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return behind() == 1; }, kWindowWaitMs));
    if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT")) {
        on.save(QString::fromUtf8(path) + ".behind.png");
        off.save(QString::fromUtf8(path) + ".plain.png");
    }

    // A bookmark by keys: Edit > しおり設定, the first text area of the
    // page chosen on the thumbnail by the arrow key and added by Space, the
    // other page shown by the previous-page button (Tab, Space) and the
    // bookmark's page again by Enter on its list row; OK writes the heading
    // flag.
    int addedPage = 0, addedArea = -1, jumpedTo = 0;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = dynamic_cast<CBookmarkSet*>(&modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "not the bookmark dialog: " << modalDescription();
            static_cast<QDialog&>(modal).reject();
            return;
        }
        QWidget* thumbnail = dialog->findChild<QWidget*>(QStringLiteral("thumbnail"));
        thumbnail->setFocus();
        QTest::keyClick(thumbnail, Qt::Key_Right);
        QTest::keyClick(thumbnail, Qt::Key_Space);
        if (!dialog->model().bookmarks().empty()) {
            addedPage = dialog->model().bookmarks().back().page;
            addedArea = dialog->model().bookmarks().back().areaIndex;
        }
        // Tab to the previous-page button, Space presses it.
        QTest::keyClick(thumbnail, Qt::Key_Tab);
        EXPECT_EQ(dialog->focusWidget(), buttonNamed(*dialog, CBookmarkSet::kPreviousPage));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->shownPage() == 1; }, kWindowWaitMs));
        const int away = dialog->shownPage();
        QTreeWidget* list = dialog->list();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Return);
        jumpedTo = away != addedPage ? dialog->shownPage() : -1;
        buttonNamed(*dialog, "OK")->click();
    });
    chooseByKeys(window, {Qt::Key_E, Qt::Key_B});
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));
    EXPECT_EQ(addedPage, 2) << "the page shown when the dialog opened";
    ASSERT_GE(addedArea, 0);
    EXPECT_EQ(jumpedTo, addedPage) << "Enter on the row shows its page";
    std::string tablePath;
    ASSERT_EQ(workspace->textPages().GetTableFilePath(tablePath, 2), 1);
    std::vector<document::FltAreaRecord> areas;
    document::LoadFltAreaRecords(areas, tablePath);
    ASSERT_LT(static_cast<std::size_t>(addedArea), areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i)
        EXPECT_EQ(areas[i].headingMark, static_cast<int>(i) == addedArea ? 1 : 0) << "area " << i;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The text window's button of a command.
QToolButton* textBarButton(text::CChildFrameText& window, int id) {
    for (QAction* action : window.panel()->textBar()->actions())
        if (action->data().toInt() == id) return qobject_cast<QToolButton*>(window.panel()->textBar()->widgetForAction(action));
    return nullptr;
}

// A notch of the wheel (negative: towards the user) at a client point of
// the view, with keys held.
void turnWheel(text::COcrTxView& view, QPoint at, int delta, Qt::KeyboardModifiers keys) {
    QWidget* port = view.viewport();
    QWheelEvent event(QPointF(at), QPointF(port->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &event);
}

// An English scan in the layout display: the zoom drop-down of the text
// toolbar, the zoom tool and Ctrl with the wheel change the zoom about the
// pointer, Shift with the wheel scrolls sideways, and each letter drawn
// stands within a point of the letter on the page image.
TEST_F(StartedProgram, LayoutDisplayZoomsAboutThePointerAndPlacesEnglishLettersOnTheirImages) {
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ﾃｷｽﾄ色", kBlueText);
    QWidget* main = frame->widget();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone && frame->GetBusyMode() == kBusyIdle;
    }, kPageWaitMs));
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    text::COcrTxView* view = window->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
    ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);

    // "縮尺設定": its menu's 1/2 by key.
    QToolButton* scale = textBarButton(*window, text::kCmdTextScaleSetting);
    ASSERT_NE(scale, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { app.OnIdle(0); return scale->isEnabled(); }, kWindowWaitMs));
    auto* answer = new QTimer(view);
    QObject::connect(answer, &QTimer::timeout, answer, [answer] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            answer->stop();
            QTest::keyClick(menu, Qt::Key_H);
        }
    });
    answer->start(kModalPollMs);
    QTest::mouseClick(scale, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoomDivisor() == 2; }, kMenuKeyWaitMs));
    delete answer;
    // The button shows the zoom: image 20 + the zoom's place in 1/1 ... 1/16,
    // each zoom its own picture.
    const auto shownPicture = [&] { return scale->icon().pixmap(scale->iconSize()).toImage(); };
    const auto expectZoomButton = [&](int image) {
        EXPECT_EQ(window->panel()->buttonImage(text::kCmdTextScaleSetting), image);
        return shownPicture();
    };
    const QImage half = expectZoomButton(21);

    const auto pagePointAt = [&](QPoint client) {
        return QPointF((client.x() + view->horizontalScrollBar()->value()) / view->layoutZoom(),
                       (client.y() + view->verticalScrollBar()->value()) / view->layoutZoom());
    };
    // The scroll position that puts a page point at a client point, within
    // the scroll bars' range.
    const auto expectAt = [&](QPointF page, QPoint client) {
        const auto clamped = [](QScrollBar* bar, double value) {
            return std::clamp(static_cast<int>(std::lround(value)), bar->minimum(), bar->maximum());
        };
        EXPECT_NEAR(view->horizontalScrollBar()->value(),
                    clamped(view->horizontalScrollBar(), page.x() * view->layoutZoom() - client.x()), 1);
        EXPECT_NEAR(view->verticalScrollBar()->value(),
                    clamped(view->verticalScrollBar(), page.y() * view->layoutZoom() - client.y()), 1);
    };
    const QPoint pointer(view->viewport()->width() * 3 / 4, view->viewport()->height() * 2 / 3);
    const QPointF underPointer = pagePointAt(pointer);
    turnWheel(*view, pointer, 120, Qt::ControlModifier);
    ASSERT_EQ(view->zoomDivisor(), 1) << "Ctrl and the wheel away from the user enlarge";
    EXPECT_NE(expectZoomButton(20), half);
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0) << "the page at 1/1 is wider than the window";
    expectAt(underPointer, pointer);

    // Shift and the wheel: sideways only.
    const int x = view->horizontalScrollBar()->value(), y = view->verticalScrollBar()->value();
    turnWheel(*view, pointer, 120, Qt::ShiftModifier);
    EXPECT_LT(view->horizontalScrollBar()->value(), x);
    EXPECT_EQ(view->verticalScrollBar()->value(), y);

    // The zoom tool: a right click zooms out, the clicked point to the centre.
    QToolButton* tool = textBarButton(*window, text::kCmdTextScaleStep);
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool, Qt::LeftButton);
    ASSERT_TRUE(view->IsZoomTool());
    const QPoint click(view->viewport()->width() / 3, view->viewport()->height() / 3);
    const QPointF clicked = pagePointAt(click);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, click);
    ASSERT_EQ(view->zoomDivisor(), 2);
    EXPECT_EQ(expectZoomButton(21), half) << "the zoom tool's zoom shows as the menu's did";
    expectAt(clicked, view->viewport()->rect().center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->viewport()->rect().center());
    ASSERT_EQ(view->zoomDivisor(), 1);
    QTest::mouseClick(tool, Qt::LeftButton);
    ASSERT_FALSE(view->IsZoomTool());
    // The View menu's "テキスト表示縮尺(&T)" by keys: 1/6, then 1/1 again.
    chooseByKeys(frame->mainWindow(), {Qt::Key_V, Qt::Key_T, Qt::Key_6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoomDivisor() == 6; }, kMenuKeyWaitMs));
    expectZoomButton(25);
    if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT")) window->panel()->grab().save(QString::fromUtf8(path) + ".zoom.png");
    chooseByKeys(frame->mainWindow(), {Qt::Key_V, Qt::Key_T, Qt::Key_F});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoomDivisor() == 1; }, kMenuKeyWaitMs));
    expectZoomButton(20);

    // The letters at 1/1: the left edge of each letter's drawn ink against
    // the left edge of its ink on the page image (the scan's own pixels),
    // both looked for from a point before the letter's box.
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The toolkit reads PNG files; the scan is a TIFF file.
    const std::string png = testing::freshFolder("layout_english") + "/phototest.png";
    ASSERT_EQ(std::system(("convert " + testing::sharedPage("phototest.tif") + " " + png).c_str()), 0);
    const QImage scan = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(scan.isNull());
    const auto rects = view->document().charRects();
    const auto& records = view->engine().records();
    const auto leftInk = [](const QImage& image, const QRect& within, const std::function<bool(QRgb)>& ink) {
        for (int x = within.left(); x <= within.right(); ++x)
            for (int y = within.top(); y <= within.bottom(); ++y)
                if (image.valid(x, y) && ink(image.pixel(x, y))) return x;
        return -1;
    };
    // 1 pt at the scan's resolution (300 dpi, as the program takes a page
    // without one); the search starts this far before the box.
    constexpr double kPointPixels = 300.0 / 72;
    const int before = static_cast<int>(std::ceil(kPointPixels));
    int measured = 0, within = 0;
    double worst = 0;
    for (const text::LayoutLineCell& line : view->layoutDisplay().lines()) {
        if (line.vertical || line.script != text::kScriptWestern || line.offsets.empty()) continue;
        for (int index : line.positions) {
            const TextChar& r = records[static_cast<std::size_t>(index)];
            // The multilingual engine marks its characters' boxes negative.
            const auto rect = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
            if (rect == 0 || rect >= rects.size() || r.leadByte != 0 || r.codeByte <= ' ') continue;
            const TextRect& box = rects[rect];
            const QRect area(QPoint(box.left - before, box.top), QPoint((box.left + box.right) / 2, box.bottom));
            if (!QRect(QPoint(0, 0), shot.size()).contains(area)) continue;
            const int drawn = leftInk(shot, area, isLayoutInk);
            const int printed = leftInk(scan, area, [](QRgb p) { return qGray(p) < kPageInkGrey; });
            if (drawn < 0 || printed < 0) continue;
            ++measured;
            worst = std::max(worst, static_cast<double>(std::abs(drawn - printed)));
            within += std::abs(drawn - printed) <= kPointPixels;
        }
    }
    std::printf("English letters measured: %d, within 1 pt of the scan: %d, worst %.0f px\n", measured, within, worst);
    // Measured: 129 of 136 letters within a point, the worst 5 pixels off
    // (where the search window before a box reaches the letter before it
    // in one image and not in the other).
    ASSERT_GT(measured, 100);
    EXPECT_GE(within, measured * 9 / 10);
    if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT")) shot.save(QString::fromUtf8(path) + ".english.png");
}

// The first result of a run opens in the layout display where the text
// begins: the box of the first character read stands whole in the window,
// on an English page and on a wide Latin page, for the window at its first
// size and made narrow.
struct FirstView {
    const char* page;
    int textWindowWidth;  // 0: as the program places it
};

class FirstResult : public StartedProgram, public ::testing::WithParamInterface<FirstView> {};

TEST_P(FirstResult, OpensWhereTheTextBegins) {
    const FirstView& row = GetParam();
    {
        start({testing::sharedPage(row.page)});
        QWidget* main = frame->widget();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_F6);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone && frame->GetBusyMode() == kBusyIdle;
        }, kPageWaitMs));
        auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        ASSERT_NE(window, nullptr);
        text::COcrTxView* view = window->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
        ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
        if (row.textWindowWidth > 0) {
            QWidget* placed = view->window() == main ? view->parentWidget() : view->window();
            while (placed != nullptr && qobject_cast<QMdiSubWindow*>(placed) == nullptr) placed = placed->parentWidget();
            ASSERT_NE(placed, nullptr);
            placed->resize(row.textWindowWidth, placed->height());
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->width() < row.textWindowWidth; }, kWindowWaitMs));
        }
        QApplication::processEvents();
        // The first character with a box of its own on the page.
        const auto rects = view->document().charRects();
        const TextRect* first = nullptr;
        for (const TextChar& r : view->engine().records()) {
            const auto rect = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
            if (rect == 0 || rect >= rects.size() || (r.leadByte == 0 && r.codeByte <= ' ')) continue;
            first = &rects[rect];
            break;
        }
        ASSERT_NE(first, nullptr);
        const double zoom = view->layoutZoom();
        const QRect shown(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()),
                          view->viewport()->size());
        const QRect box(QPoint(static_cast<int>(first->left * zoom), static_cast<int>(first->top * zoom)),
                        QPoint(static_cast<int>(first->right * zoom), static_cast<int>(first->bottom * zoom)));
        EXPECT_TRUE(shown.contains(box)) << "shown " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                         << shown.height() << ", the first character at " << box.x() << ","
                                         << box.y() << ", zoom " << zoom;
        if (const char* path = std::getenv("VARNEL_LAYOUT_SCREENSHOT"))
            main->grab().save(QString::fromUtf8(path) + ".first." + QString::number(row.textWindowWidth) + ".png");
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, FirstResult,
                         ::testing::Values(FirstView{"phototest.tif", 0}, FirstView{"eurotext.tif", 0},
                                           FirstView{"eurotext.tif", 320}),
                         [](const ::testing::TestParamInfo<FirstView>& info) {
                             std::string name = info.param.page;
                             name = name.substr(0, name.find('.'));
                             return name + (info.param.textWindowWidth > 0 ? "_narrow" : "");
                         });

}  // namespace
}  // namespace varnel
