// The layout display: lines placed where their characters lie, vertical
// text drawn upright with vertical punctuation, the caret kept on its record
// across the two displays, and edits in vertical text and table cells that
// leave the page's records whole when it is saved and read again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include "base/frame_services.h"  // for StepTextZoomDivisor
#include "document/table_model.h"
#include "document/text_records.h"
#include "output/tests/save_fixture.h"  // for SavedPagesTest, ResultBuilder, FieldBuilder
#include "ui/dialogs/layout_font_dialog.h"
#include "ui/color_ref.h"  // for ColorRefOfQColor
#include "ui/text/layout_display.h"
#include "ui/text/record_colour.h"  // for ClassColour
#include "ui/text/tests/menu_answer.h"  // for answerMenuWith
#include "ui/text/text_view.h"

namespace varnel::text {
namespace {

using namespace varnel::writers::testing;

// Characters as their Shift-JIS records, one rectangle each.
void addLine(ResultBuilder& r, const std::string& utf8, int left, int top, int step, bool vertical, int size = 40) {
    const std::string text = sjis(utf8);
    int at = vertical ? top : left;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        const bool wide = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        const TextRect box = vertical ? TextRect{left, at, left + size, at + size} : TextRect{at, top, at + size, top + size};
        r.character(text.substr(i, wide ? 2 : 1), box);
        if (wide) ++i;
        at += step;
    }
    r.control(kTextLineBoundary);
}

bool isMarkOrEnd(const TextChar& r) {
    return r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd || r.codeByte == kTextEnd);
}

// ---- The model alone ----

TEST(LayoutModel, FixedPitchLineSpreadsItsCharactersEvenly) {
    // Five characters whose boxes start at 100 and 500: every position a
    // quarter of the way further, the place after the last one pitch on.
    ResultBuilder r;
    r.character(sjis("日"), {100, 50, 140, 90});
    r.character(sjis("本"), {190, 50, 230, 90});  // the middle boxes do not move the positions
    r.character(sjis("語"), {310, 50, 350, 90});
    r.character(sjis("の"), {400, 50, 440, 90});
    r.character(sjis("本"), {500, 50, 540, 90});
    r.control(kTextLineBoundary);
    r.areaEnd(1);
    r.control(kTextEnd);
    LayoutDisplay layout;
    layout.build(r.records, r.rects);
    ASSERT_EQ(layout.lines().size(), 1u);
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const LayoutPosition p = layout.positionOf(i);
        EXPECT_DOUBLE_EQ(p.point.x(), 100 + 100 * i);
        EXPECT_DOUBLE_EQ(p.point.y(), 50);
        EXPECT_FALSE(p.vertical);
    }
}

// A page of a vertical area of two columns (right one first), a horizontal
// caption and a one-cell table.
ResultBuilder mixedPage() {
    ResultBuilder r;
    addLine(r, "吾輩は猫、", 600, 100, 50, true);
    addLine(r, "名前は無い。", 540, 100, 50, true);
    r.areaEnd(1, 0, 0, true);
    addLine(r, "図１ 猫", 100, 420, 45, false);
    r.areaEnd(2);
    addLine(r, "表の中", 120, 520, 45, false);
    r.areaEnd(3, 1, 1);
    r.control(kTextEnd);
    return r;
}

TEST(LayoutModel, VerticalColumnsRunDownFromTheRight) {
    const ResultBuilder r = mixedPage();
    LayoutDisplay layout;
    layout.build(r.records, r.rects);
    ASSERT_EQ(layout.lines().size(), 4u);
    const LayoutLineCell& first = layout.lines()[0];
    const LayoutLineCell& second = layout.lines()[1];
    EXPECT_TRUE(first.vertical);
    EXPECT_TRUE(second.vertical);
    EXPECT_FALSE(layout.lines()[2].vertical);
    EXPECT_GT(first.across, second.across);  // the first column stands right of the second
    EXPECT_DOUBLE_EQ(layout.positionOf(2).point.y(), 200);
    EXPECT_DOUBLE_EQ(layout.positionOf(2).point.x(), 600);
}

TEST(LayoutModel, EveryPositionHitsItsOwnRecord) {
    const ResultBuilder r = mixedPage();
    LayoutDisplay layout;
    layout.build(r.records, r.rects);
    int checked = 0;
    for (int i = 0; i < static_cast<int>(r.records.size()); ++i) {
        if (isMarkOrEnd(r.records[static_cast<std::size_t>(i)])) continue;
        SCOPED_TRACE(i);
        const LayoutPosition p = layout.positionOf(i);
        const QPointF inside = p.point + (p.vertical ? QPointF(p.size / 2, 1) : QPointF(1, p.size / 2));
        EXPECT_EQ(layout.hitTest(inside), i);
        ++checked;
    }
    EXPECT_EQ(checked, 5 + 6 + 4 + 3);
}

TEST(LayoutModel, ThePageImageBehindTheTextKeepsItsRulesAndLosesItsCharacters) {
    // Cream paper with a rule across it and the ink of a character in the
    // box of a record read as a space (the display draws no glyph there).
    const QColor paper(250, 240, 200);
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(paper);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(20, 150, 360, 6), Qt::black);  // the rule
        painter.fillRect(QRect(110, 40, 30, 30), Qt::black);  // the character's ink
    }
    ResultBuilder r;
    r.character(sjis("　"), {100, 30, 150, 80});
    r.control(kTextLineBoundary);
    r.areaEnd(1);
    r.control(kTextEnd);
    struct Case {
        const char* name;
        bool behind;
        double zoom;
    } const cases[] = {{"behind, full size", true, 1.0}, {"behind, reduced", true, 0.5}, {"figures only", false, 1.0},
                       {"figures only, reduced", false, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDisplay layout;
        layout.setPageImage(image);
        layout.build(r.records, r.rects);
        QImage shot(static_cast<int>(400 * c.zoom), static_cast<int>(200 * c.zoom), QImage::Format_RGB32);
        shot.fill(Qt::gray);
        QPainter painter(&shot);
        LayoutPaintStyle style;
        style.pageImageBehind = c.behind;
        layout.paint(painter, c.zoom, style);
        painter.end();
        const QColor rule = shot.pixelColor(QPoint(200, 153) * c.zoom);
        const QColor character = shot.pixelColor(QPoint(125, 55) * c.zoom);
        const QColor open = shot.pixelColor(QPoint(300, 60) * c.zoom);
        if (c.behind) {
            EXPECT_LT(rule.lightness(), 60) << "the rule shows";
            EXPECT_EQ(character, paper) << "the character is painted out in the paper's colour";
            EXPECT_EQ(open, paper);
        } else {
            EXPECT_EQ(rule, QColor(Qt::white)) << "the display's own background";
            EXPECT_EQ(character, QColor(Qt::white));
        }
    }
}

// A key pressed with the caret before one record and where it goes (-1:
// it does not move).
struct KeyMove {
    const char* name;
    LayoutKey key;
    int from, to;
};

void expectMoves(const LayoutDisplay& layout, std::span<const KeyMove> moves) {
    for (const KeyMove& m : moves) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(layout.moveByKey(m.key, m.from), m.to);
    }
}

TEST(LayoutModel, KeysMoveAlongAndAcrossTheLinesInReadingOrder) {
    const ResultBuilder r = mixedPage();
    LayoutDisplay layout;
    layout.build(r.records, r.rects);
    // Records: column 1 is 0-4 (mark 5), column 2 is 6-11 (mark 12), the
    // area end 13, the caption 14-17 (mark 18).
    const KeyMove cases[] = {
        {"down a vertical column goes to the next character", LayoutKey::kDown, 1, 2},
        {"up a vertical column goes back", LayoutKey::kUp, 2, 1},
        {"right in a vertical column changes nothing along it", LayoutKey::kRight, 0, -1},
        {"left goes to the next column at the same place", LayoutKey::kLeft, 2, 8},
        {"right goes back to the previous column", LayoutKey::kRight, 8, 2},
        {"down past a column's end passes its marks", LayoutKey::kDown, 4, 6},
        {"right along a horizontal line", LayoutKey::kRight, 14, 15},
        {"up from the caption goes to the last column", LayoutKey::kUp, 15, 7},
        {"end goes to the line's last character", LayoutKey::kEnd, 6, 11},
        {"home goes to its first", LayoutKey::kHome, 9, 6},
    };
    expectMoves(layout, cases);
    // Right at the end record does not move.
    EXPECT_EQ(layout.moveByKey(LayoutKey::kRight, static_cast<int>(r.records.size()) - 1), -1);
}

TEST(LayoutModel, UpAndDownInATableGoToTheCellAboveOrBelow) {
    // A 2 x 2 table read row by row: (1,1) "ab", (1,2) "cd" of two lines
    // "c" and "d", (2,1) "ef", (2,2) "gh".
    ResultBuilder r;
    addLine(r, "ab", 100, 100, 40, false);
    r.areaEnd(1, 1, 1);
    addLine(r, "c", 300, 100, 40, false);
    addLine(r, "d", 300, 140, 40, false);
    r.areaEnd(1, 1, 2);
    addLine(r, "ef", 100, 200, 40, false);
    r.areaEnd(1, 2, 1);
    addLine(r, "gh", 300, 200, 40, false);
    r.areaEnd(1, 2, 2);
    r.control(kTextEnd);
    LayoutDisplay layout;
    layout.build(r.records, r.rects);
    // Records: a 0, b 1, c 4, d 6, e 9, f 10, g 13, h 14.
    const KeyMove cases[] = {
        {"down from a cell of one line goes to the cell below", LayoutKey::kDown, 1, 10},
        {"down inside a cell goes to its next line", LayoutKey::kDown, 4, 6},
        {"down from a cell's last line goes to the cell below", LayoutKey::kDown, 6, 13},
        {"down in the last row does not move", LayoutKey::kDown, 13, -1},
        {"up from the second row goes to the last line above", LayoutKey::kUp, 13, 6},
        {"up in the first row does not move", LayoutKey::kUp, 0, -1},
        {"right moves along the cell's text", LayoutKey::kRight, 9, 10},
    };
    expectMoves(layout, cases);
}

TEST(LayoutModel, VerticalPunctuationTakesItsVerticalForm) {
    struct Case {
        char16_t in, out;
        bool turned;
    } const cases[] = {
        {u'、', u'\uFE11', false}, {u'。', u'\uFE12', false}, {u'「', u'\uFE41', false}, {u'」', u'\uFE42', false},
        {u'（', u'\uFE35', false}, {u'…', u'\uFE19', false}, {u'ー', u'ー', true},       {u'～', u'～', true},
        {u'猫', u'猫', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.in));
        EXPECT_EQ(VerticalForm(c.in), c.out);
        EXPECT_EQ(TurnsInVerticalLine(VerticalForm(c.in)), c.turned);
    }
}

// The ink of a rectangle of the image: its bounding box (empty without ink).
QRect inkBox(const QImage& image, const QRect& within) {
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(LayoutModel, VerticalLinesDrawPunctuationAtTheUpperRightAndBracketsTurned) {
    // A column of 猫、（。 in 100-pixel cells drawn at zoom 1.
    ResultBuilder r;
    addLine(r, "猫、（。", 100, 0, 100, true, 100);
    r.areaEnd(1, 0, 0, true);
    r.control(kTextEnd);
    LayoutDisplay layout;
    layout.build(r.records, r.rects);
    QImage image(400, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        LayoutPaintStyle style;
        style.japaneseFont = QFont(QStringLiteral("Noto Sans CJK JP"));
        style.colors.text = 0x000000;  // black
        layout.paint(painter, 1.0, style);
    }
    const auto cell = [](int k) { return QRect(102, 100 * k + 2, 96, 96); };  // inside the page frame
    const QRect kanji = inkBox(image, cell(0)), comma = inkBox(image, cell(1));
    const QRect bracket = inkBox(image, cell(2)), stop = inkBox(image, cell(3));
    ASSERT_FALSE(kanji.isEmpty());
    ASSERT_FALSE(comma.isEmpty());
    ASSERT_FALSE(stop.isEmpty());
    ASSERT_FALSE(bracket.isEmpty());
    // The comma and the full stop sit in the upper right quarter of their cells.
    for (const QRect& mark : {comma, stop}) {
        const QRect c = cell(mark == comma ? 1 : 3);
        EXPECT_GT(mark.center().x(), c.center().x());
        EXPECT_LT(mark.center().y(), c.center().y());
    }
    // The opening bracket opens downwards: wider than tall.
    EXPECT_GT(bracket.width(), 2 * bracket.height());
    // The kanji stays upright in the middle of its cell.
    EXPECT_NEAR(kanji.center().x(), cell(0).center().x(), 10);
}

// ---- The view in its layout display ----

// An English line stands where its letters stand on the page: each letter
// at its own box (not at an even pitch), a space without a box sharing the
// gap between its words, the drawn letters' ink within a point of their
// boxes, and the space shown by its mark.
TEST(LayoutModel, WesternLinesStandOnTheirCharactersBoxes) {
    struct Letter {
        const char* text;
        int left, right;  // 0, 0: no box
    } const letters[] = {{"W", 100, 160}, {"i", 170, 180}, {"t", 186, 206}, {" ", 0, 0}, {"m", 260, 310}, {"a", 318, 348}};
    ResultBuilder r;
    for (const Letter& l : letters) r.character(l.text, l.right == 0 ? TextRect{0, 0, 0, 0} : TextRect{l.left, 40, l.right, 100});
    r.control(kTextLineBoundary);
    r.areaEnd(1);
    r.control(kTextEnd);
    LayoutDisplay layout;
    constexpr int kEnglish = 1;
    layout.setPageTables({document::FltAreaRecord{1, 'd', 0, 0, 50, 20, 400, 120, kEnglish, 0}}, {});
    layout.build(r.records, r.rects);
    ASSERT_EQ(layout.lines().size(), 1u);
    const double expectedAlong[] = {100, 170, 186, 207, 260, 318, 349};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(layout.positionOf(i).point.x(), expectedAlong[i]);
        // A point inside a box's left half hits the box's letter.
        if (i < 6 && letters[i].right != 0) {
            EXPECT_EQ(layout.hitTest(QPointF(letters[i].left + 2, 70)), i);
        }
    }

    QImage image(420, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        LayoutPaintStyle style;
        style.westernFont = QFont(QStringLiteral("DejaVu Sans"));
        layout.paint(painter, 1.0, style);
    }
    constexpr double kPointAtZoomOne = 96.0 / 72;  // screen pixels
    for (const Letter& l : letters) {
        if (l.right == 0) continue;
        SCOPED_TRACE(l.text);
        const QRect ink = inkBox(image, QRect(l.left - 5, 30, l.right - l.left + 5, 80));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.left(), l.left, kPointAtZoomOne);
    }
    // The space's mark in the line-feed colour (light grey) fills the gap's start.
    const QColor mark = ClassColour(TextColors{}, kLineFeedColorIndex);
    const auto markPixels = [&] {
        int n = 0;
        for (int y = 40; y <= 100; ++y)
            for (int x = 207; x < 235; ++x) n += image.pixelColor(x, y) == mark;
        return n;
    };
    EXPECT_GT(markPixels(), 20);
    // A PDF made through the printer driver carries no marks.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        LayoutPaintStyle style;
        style.output = LayoutOutput::kPdfWithPictures;
        layout.paint(painter, 1.0, style);
    }
    EXPECT_EQ(markPixels(), 0);
}

// Typeface reproduction: a Japanese line is drawn in the face of the
// typeface its line mark (by line) or its area's block mark (by area)
// carries, each character in its own typeface by character; off, in the
// layout font.
TEST(LayoutModel, JapaneseLinesTakeTheirRecognisedTypeface) {
    constexpr int kGothic = 2, kMincho = 1;
    ResultBuilder r;
    addLine(r, "吾輩は猫である", 20, 20, 60, false, 56);
    r.records.back().typeface = kGothic;  // the line mark
    r.areaEnd(1);
    r.records.back().typeface = kMincho;  // the area's block mark
    for (TextChar& c : r.records)
        if (c.leadByte != 0) c.typeface = kMincho;
    r.control(kTextEnd);
    LayoutDisplay layout;
    layout.build(r.records, r.rects);
    const QFont sans(QStringLiteral("Noto Sans Mono CJK JP")), serif(QStringLiteral("IPAMincho")),
        other(QStringLiteral("Noto Serif CJK JP"));
    const auto draw = [&](int mode, const QFont& japanese) {
        QImage image(460, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        LayoutPaintStyle style;
        style.japaneseFont = japanese;
        style.typefaceMode = mode;
        style.typefaceFonts[kMincho] = serif;
        style.typefaceFonts[kGothic] = other;
        layout.paint(painter, 1.0, style);
        return image;
    };
    const QImage off = draw(0, sans);
    EXPECT_NE(off, draw(0, serif)) << "the faces differ";
    EXPECT_EQ(draw(1, sans), draw(0, serif)) << "by area: the block mark's typeface";
    EXPECT_EQ(draw(2, sans), draw(0, other)) << "by line: the line mark's typeface";
    EXPECT_EQ(draw(3, sans), draw(0, serif)) << "by character: each character's typeface";
}

// The separators layout found: each kind in its pen and the separator's
// colour (kind 0 faint grey, 2 dotted, 3 two pixels thick, 4 double), kinds
// above 100 not drawn.
TEST(LayoutModel, SeparatorsAreDrawnInTheirKindsPens) {
    ResultBuilder r;
    r.control(kTextEnd);
    LayoutDisplay layout;
    layout.setPageTables({document::FltAreaRecord{1, 'd', 0, 0, 0, 0, 399, 399, 0, 0}}, {});
    constexpr std::int32_t kRed = 0x0000FF;
    layout.setSeparators({{20, 20, 20, 380, kRed, 0},
                          {60, 20, 60, 380, kRed, 1},
                          {100, 20, 100, 380, kRed, 2},
                          {140, 20, 140, 380, kRed, 3},
                          {180, 20, 180, 380, kRed, 4},
                          {220, 20, 220, 380, kRed, 101}});
    layout.build(r.records, r.rects);
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layout.paint(painter, 1.0, LayoutPaintStyle{});
    }
    // The pixels of one column of the image along a separator.
    const auto column = [&](int x, QRgb colour) {
        int n = 0;
        for (int y = 20; y <= 380; ++y) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    const QRgb red = qRgb(255, 0, 0), grey = qRgb(191, 191, 191);
    EXPECT_GT(column(20, grey), 300) << "kind 0: faint grey";
    EXPECT_GT(column(60, red), 300) << "kind 1: solid";
    EXPECT_GT(column(100, red), 100) << "kind 2: dotted";
    EXPECT_LT(column(100, red), 300);
    EXPECT_GT(column(140, red) + column(141, red) + column(139, red), 600) << "kind 3: two pixels";
    EXPECT_GT(column(179, red), 300) << "kind 4: a line left";
    EXPECT_GT(column(181, red), 300) << "and right";
    EXPECT_EQ(column(180, red), 0);
    EXPECT_EQ(column(220, red), 0) << "kind 101 not drawn";
}

// ---- The layout on a sheet ----

// A scanned page: cream paper, three characters' ink, a picture of four
// flat colours in a figure area, a rule along a separator with a speck 9
// pixels under it, and a rule beside the left border over the scanner's
// dark edge.
struct ScannedLayoutPage {
    static constexpr QRgb kInk = qRgb(0, 0, 0);
    QImage image{400, 300, QImage::Format_RGB32};
    ResultBuilder records;
    std::vector<document::FltAreaRecord> areas{{1, document::kAreaClassText, 0, 0, 20, 30, 200, 90, 0, 0},
                                               {2, document::kAreaClassFigure, 0, 0, 250, 20, 369, 99, 0, 0}};
    std::vector<document::SeparatorRecord> separators{{20, 200, 380, 200, 0x0000FF, 1}, {5, 120, 5, 280, 0x0000FF, 1}};
    const QColor paper{250, 240, 200};
    const QColor quadrants[4] = {QColor(0, 160, 0), QColor(0, 0, 200), QColor(120, 120, 255), QColor(0, 200, 200)};

    ScannedLayoutPage() {
        image.fill(paper);
        QPainter painter(&image);
        for (int i = 0; i < 3; ++i) painter.fillRect(QRect(45 + 50 * i, 45, 30, 30), QColor(kInk));
        for (int q = 0; q < 4; ++q) painter.fillRect(QRect(250 + 60 * (q % 2), 20 + 40 * (q / 2), 60, 40), quadrants[q]);
        painter.fillRect(QRect(20, 197, 361, 7), QColor(kInk));   // the rule, ragged to 3 pixels either side
        painter.fillRect(QRect(200, 209, 2, 1), QColor(kInk));    // a speck 9 pixels under it
        painter.fillRect(QRect(4, 120, 3, 161), QColor(kInk));    // the rule by the border
        painter.fillRect(QRect(0, 130, 2, 141), QColor(kInk));    // the scanner's edge
        painter.end();
        addLine(records, "日本語", 40, 40, 50, false);
        records.areaEnd(1);
        records.control(kTextEnd);
    }
    LayoutDisplay layout() const {
        LayoutDisplay layout;
        layout.setPageTables(areas, {});
        layout.setSeparators(separators);
        layout.setPageImage(image);
        layout.build(records.records, records.rects);
        return layout;
    }
};

// The page image behind the text: on the screen and on a printer's sheet
// the characters' boxes and the separators' boxes (grown by 8 pixels on
// the screen, kept 2 pixels off the border; by 10 on the sheet, up to the
// edge) are painted in the paper's colour, the picture stays. Nothing of
// the ink is left under the drawn text (blue) or the red rules.
TEST(LayoutModel, ThePageImageBehindTheTextOnScreenAndSheetKeepsOnlyThePicture) {
    const ScannedLayoutPage page;
    const LayoutDisplay layout = page.layout();
    struct Case {
        const char* name;
        LayoutOutput output;
        double scale;
        bool speckStays, edgeStays;
    } const cases[] = {{"screen", LayoutOutput::kScreen, 1.0, true, true},
                       {"screen reduced", LayoutOutput::kScreen, 0.5, true, true},
                       {"printer's sheet", LayoutOutput::kPrinter, 2.0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage sheet(static_cast<int>(400 * c.scale), static_cast<int>(300 * c.scale), QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        {
            QPainter painter(&sheet);
            LayoutPaintStyle style;
            style.output = c.output;
            style.pageImageBehind = true;
            style.colors.text = 0xFF0000;  // blue
            layout.paint(painter, c.scale, style);
        }
        // The page pixel's colour on the sheet: the middle of its square.
        const auto at = [&](int x, int y) {
            return sheet.pixel(static_cast<int>((x + 0.5) * c.scale), static_cast<int>((y + 0.5) * c.scale)) & 0xFFFFFF;
        };
        const auto inkIn = [&](const QRect& r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += at(x, y) == (ScannedLayoutPage::kInk & 0xFFFFFF);
            return n;
        };
        EXPECT_EQ(inkIn(QRect(40, 40, 140, 40)), 0) << "the characters are painted out";
        EXPECT_EQ(inkIn(QRect(20, 196, 361, 9)), 0) << "the rule along the separator";
        EXPECT_EQ(inkIn(QRect(3, 120, 5, 161)), 0) << "the rule by the border";
        if (c.scale >= 1) {
            EXPECT_EQ(at(200, 209) == (ScannedLayoutPage::kInk & 0xFFFFFF), c.speckStays) << "the speck 9 pixels off";
            EXPECT_EQ(at(1, 200) == (ScannedLayoutPage::kInk & 0xFFFFFF), c.edgeStays) << "the border's edge";
        }
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(at(280 + 60 * (q % 2), 40 + 40 * (q / 2)), page.quadrants[q].rgb() & 0xFFFFFF) << "the picture stays";
        EXPECT_EQ(at(300, 150), page.paper.rgb() & 0xFFFFFF);
    }
}

// A printed line stands where the screen draws it at that zoom, times the
// print scale, but for its height: Japanese lines hang from their box's top
// (the screen stands them on its bottom: a tenth of the character size
// higher), Western lines 2 page pixels higher, another engine's letter in a
// Japanese line at its box's top in both.
TEST(LayoutModel, PrintedLinesStandAtTheirPrintPlaces) {
    ResultBuilder r;
    addLine(r, "日本", 40, 20, 60, false);
    r.areaEnd(1);
    r.line("Held", 40, 120, 40);
    r.areaEnd(2);
    r.lineIn("CP1252", "éà", 40, 220, 40, true);
    r.areaEnd(3);
    r.control(kTextEnd);
    constexpr int kEnglish = 1;
    LayoutDisplay layout;
    layout.setPageTables({document::FltAreaRecord{1, 'd', 0, 0, 30, 10, 300, 70, 0, 0},
                          document::FltAreaRecord{2, 'd', 0, 0, 30, 110, 300, 170, kEnglish, 0},
                          document::FltAreaRecord{3, 'd', 0, 0, 30, 210, 300, 270, 0, 0}},
                         {});
    layout.build(r.records, r.rects);
    ASSERT_EQ(layout.lines().size(), 3u);
    const auto draw = [&](LayoutOutput output, double scale) {
        QImage image(static_cast<int>(320 * scale), static_cast<int>(290 * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        LayoutPaintStyle style;
        style.output = output;
        style.japaneseFont = QFont(QStringLiteral("Noto Sans CJK JP"));
        style.westernFont = QFont(QStringLiteral("DejaVu Sans"));
        layout.paint(painter, scale, style);
        return image;
    };
    struct Case {
        const char* name;
        int top;                // the line's box top (page pixels)
        double scale;
        double expectedRise;    // sheet pixels the print stands higher than the screen
    } const cases[] = {
        {"Japanese at 2", 20, 2.0, 80 - 72},  // box 80 sheet pixels, font 72: hung from the top
        {"Japanese at 1/2", 20, 0.5, 20 - 18},
        {"Western at 2", 120, 2.0, 2 * 2.0},
        {"Western at 1/2", 120, 0.5, 2 * 0.5},
        {"other engine's letters at 2", 220, 2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage screen = draw(LayoutOutput::kScreen, c.scale), sheet = draw(LayoutOutput::kPrinter, c.scale);
        const QRect band(static_cast<int>(35 * c.scale), static_cast<int>((c.top - 8) * c.scale), static_cast<int>(260 * c.scale),
                         static_cast<int>(56 * c.scale));
        const QRect onScreen = inkBox(screen, band), printed = inkBox(sheet, band);
        ASSERT_FALSE(onScreen.isEmpty());
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_NEAR(onScreen.top() - printed.top(), c.expectedRise, 1);
        EXPECT_NEAR(onScreen.bottom() - printed.bottom(), c.expectedRise, 1);
        EXPECT_NEAR(printed.left(), onScreen.left(), 1) << "along the line as on the screen";
        EXPECT_NEAR(printed.right(), onScreen.right(), 1);
        // The printed glyphs keep within their boxes, times the scale.
        EXPECT_GE(printed.top(), (c.top - 2) * c.scale - 1);
        EXPECT_LE(printed.bottom(), (c.top + 40) * c.scale);
    }
}

// What each sheet carries, read from PDF files by poppler's tools: a
// printer's sheet has the marks of spaces and line feeds and the page
// frame; the PDF printer driver's none of them, the figure's picture only
// when asked and the table borders only when asked; its text reads as its
// lines.
TEST(LayoutModel, EachSheetCarriesWhatItsOutputAsks) {
    ResultBuilder r;
    // Lines of 20-pixel letters 30 pixels high, each ended by a line feed.
    const auto westernLine = [&r](const std::string& text, int left, int top) {
        for (const char letter : text) r.character(std::string(1, letter), {left, top, left + 18, top + 30}), left += 20;
        r.control(kTextLineFeed);
        r.control(kTextLineBoundary);
    };
    westernLine("Hello world", 40, 40);
    westernLine("second line", 40, 90);
    r.areaEnd(1);
    westernLine("cell", 60, 230);
    r.areaEnd(3, 1, 1);
    r.control(kTextEnd);
    constexpr int kEnglish = 1;
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(420, 30, 60, 60), QColor(0, 160, 0));
    document::TableCellRecord cell{};
    cell.table = 1, cell.row = 1, cell.column = 1;
    cell.left = 50, cell.top = 220, cell.width = 300, cell.height = 60;
    cell.border = 0x01010101;  // solid on every side
    LayoutDisplay layout;
    layout.setPageTables({document::FltAreaRecord{1, 'd', 0, 0, 30, 30, 400, 130, kEnglish, 0},
                          document::FltAreaRecord{2, 'e', 0, 0, 420, 30, 479, 89, 0, 0},
                          document::FltAreaRecord{3, 'f', 0, 0, 50, 220, 350, 280, kEnglish, 0}},
                         {cell});
    layout.setPageImage(image);
    layout.build(r.records, r.rects);

    struct Case {
        const char* name;
        LayoutOutput output;
        bool tableBorders;
        bool marks, frame, picture, borders;
    } const cases[] = {
        {"printer", LayoutOutput::kPrinter, false, true, true, true, true},
        {"PDF with pictures", LayoutOutput::kPdfWithPictures, false, false, false, true, false},
        {"PDF without pictures, with ruled lines", LayoutOutput::kPdfWithoutPictures, true, false, false, false, true},
    };
    const std::string folder = ::testing::TempDir() + "layout_sheets";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = folder + "/sheet.pdf";
        {
            // One point per page pixel, so that a rendering at 72 dpi is the page.
            QPdfWriter writer(QString::fromStdString(pdf));
            writer.setResolution(72);
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(500, 400), QPageSize::Point), QPageLayout::Portrait, {}));
            QPainter painter(&writer);
            LayoutPaintStyle style;
            style.output = c.output;
            style.pdfTableBorders = c.tableBorders;
            style.westernFont = QFont(QStringLiteral("DejaVu Sans"));
            style.colors.text = 0xFF0000;                                            // blue
            style.colors.table[static_cast<std::size_t>(style.colors.classColors[kLineFeedColorIndex])] = 0x0000FF;  // red marks
            layout.paint(painter, 1.0, style);
        }
        int status = 0;
        // Each letter stands at its own box: read back with the gaps left out.
        std::string text = run("pdftotext -layout " + pdf + " -", status);
        ASSERT_EQ(status, 0);
        std::erase(text, ' ');
        const auto hello = text.find("Helloworld"), second = text.find("secondline");
        ASSERT_NE(hello, std::string::npos) << text;
        ASSERT_NE(second, std::string::npos) << text;
        EXPECT_NE(text.substr(hello, second - hello).find('\n'), std::string::npos) << "two lines";
        const std::string images = run("pdfimages -list " + pdf, status);
        EXPECT_EQ(std::count(images.begin(), images.end(), '\n') > 2, c.picture) << images;
        run("pdftoppm -r 72 -png -singlefile " + pdf + " " + folder + "/sheet", status);
        QImage shown(QString::fromStdString(folder + "/sheet.png"));
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(shown.size(), QSize(500, 400));
        const auto count = [&](const QRect& r, auto&& wanted) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += wanted(shown.pixelColor(x, y));
            return n;
        };
        const auto red = [](const QColor& p) { return p.red() > 150 && p.green() < 110 && p.blue() < 110; };
        const auto dark = [](const QColor& p) { return p.blue() < 150 && std::abs(p.red() - p.blue()) < 20 && p.red() < 150; };
        EXPECT_EQ(count(QRect(30, 30, 380, 100), red) > 0, c.marks) << "marks of spaces and line feeds";
        EXPECT_EQ(count(QRect(0, 100, 2, 200), dark) > 20, c.frame) << "the page frame";
        EXPECT_EQ(count(QRect(348, 225, 5, 50), dark) > 20, c.borders) << "the cell's right border";
    }
}

class LayoutHost : public TextViewHost {
public:
    int busyMode() const override { return 0; }
    int engineMode() const override { return 0; }
    TextColors colors() const override { return textColors; }
    DisplayFont displayFont() const override { return {}; }
    int caretShape() const override { return 0; }
    void showWarning(unsigned id) override { warnings.push_back(id); }
    void showPageNumber(int, int) override {}
    void caretMoved() override {}
    void showTextCaretInPicture() override { ++caretsInPicture; }
    void updatePictureTextOverlay() override {}
    void endSyncDisplay() override {}
    void showSourcePage(int) override {}
    // The program answers the right button with the view's menu at the caret.
    void candidateMenu() override {
        if (menuAtCaret) menuAtCaret();
    }
    void keepRecoveryCheckpoint() override {}
    std::vector<std::string> characterCandidates(int, const TextRect& area) override {
        readAreas.push_back(area);
        return candidateTexts;
    }
    bool learnsChosenCandidates() const override { return false; }
    bool learnCharacter(int, const TextRect&, std::string&, LearnSource) override { return false; }
    bool divideCharacter(int, const TextRect&, bool, std::vector<DividedPiece>&) override { return false; }
    QImage pageImage(int) const override { return image; }
    int pageResolution(int) const override { return 0; }
    bool pageImageBehindText() const override { return behindText; }
    void stepPage(int direction) override { pageSteps.push_back(direction); }
    bool editCellAttributes(CellAttributes& cell) override { return cellDialog && cellDialog(cell); }
    int textReduction() const override { return reduction; }
    void layoutZoomEntered(int divisor) override { zoomsEntered.push_back(divisor); }
    // As the main window steps its text zoom: through the shown view.
    void stepTextReduction(int step) override {
        if (zoomed != nullptr) zoomed->SetZoom(StepTextZoomDivisor(zoomed->zoomDivisor(), step));
    }
    void textZoomChanged() override {}
    int typefaceMode() const override { return typefaces; }
    std::optional<DisplayFont> typefaceFont(int typeface) const override {
        const auto found = typefaceFaces.find(typeface);
        if (found == typefaceFaces.end()) return std::nullopt;
        DisplayFont font;
        font.face = found->second;
        return font;
    }
    int typefaces = 0;
    std::map<int, std::string> typefaceFaces;
    COcrTxView* zoomed = nullptr;
    TextColors textColors;
    QImage image;  // the page image; none unless a test gives one
    std::function<bool(CellAttributes&)> cellDialog;
    // The fixture's page shows whole in its 400-pixel-wide view at 1/2.
    int reduction = 2;
    std::vector<int> zoomsEntered;
    bool behindText = false;
    std::vector<int> pageSteps;
    std::vector<unsigned> warnings;
    int caretsInPicture = 0;
    std::function<void()> menuAtCaret;
    std::vector<std::string> candidateTexts;
    std::vector<TextRect> readAreas;
};

class LayoutViewTest : public SavedPagesTest {
public:
    LayoutViewTest() {
        Fld* list = fields.list();
        Fld& vertical = fields.add(list, 'd', 500, 80, 660, 420);
        vertical.attr.direction = 1;
        fields.add(list, 'd', 90, 410, 400, 470);
        Fld& table = fields.add(list, 'f', 100, 500, 400, 600);
        fields.cell(table, 1, 1, 100, 500, 300, 100);
        // The document adds the end record itself.
        ResultBuilder page = mixedPage();
        page.records.pop_back();
        pageId = addPageWithResult("mixed.png", page, list);
        view = std::make_unique<COcrTxView>(doc, textPages, host);
        view->resize(400, 300);
        view->show();
        view->setFocus();
        QApplication::processEvents();
    }
    const EditState& state() const { return view->engine().state(); }
    void clickOn(int index) {
        const LayoutPosition p = view->layoutDisplay().positionOf(index);
        const double size = p.size * view->layoutZoom();
        const QPoint at = view->LayoutPointOf(index) +
                          (p.vertical ? QPoint(static_cast<int>(size / 2), 1) : QPoint(1, static_cast<int>(size / 2)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // The page's structure: its line and block marks in order.
    static std::vector<std::pair<int, int>> marks(std::span<const TextChar> records) {
        std::vector<std::pair<int, int>> out;
        for (const TextChar& r : records)
            if (r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd))
                out.emplace_back(r.codeByte, r.areaNo);
        return out;
    }
    std::string pageText() const {
        std::string text;
        const auto& records = view->engine().records();
        document::CopyTextRecordRangeAsString(records, 0, static_cast<int>(records.size()) - 1, text);
        return text;
    }

    int pageId = 0;
    LayoutHost host;
    std::unique_ptr<COcrTxView> view;
};

TEST_F(LayoutViewTest, SwitchingDisplaysKeepsTheCaretOnEveryRecord) {
    const auto& records = view->engine().records();
    int checked = 0;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        if (isMarkOrEnd(records[static_cast<std::size_t>(i)])) continue;
        SCOPED_TRACE(i);
        view->SetDisplayMode(kPlainDisplay);
        view->engine().setCaret(i);
        view->SetDisplayMode(kLayoutDisplay);
        EXPECT_EQ(state().caret, i);
        // The caret's place in the layout is the record's own.
        view->engine().setCaret(0);
        clickOn(i);
        EXPECT_EQ(state().caret, i);
        view->SetDisplayMode(kPlainDisplay);
        EXPECT_EQ(state().caret, i);
        ++checked;
    }
    EXPECT_EQ(checked, 18);
}

// The layout display comes at the zoom the settings keep, whatever zoom it
// had, with the caret's character in sight, and tells the host; the plain
// display has no zoom to tell.
TEST_F(LayoutViewTest, EnteringTheLayoutDisplayTakesTheStoredZoomWithTheCaretInSight) {
    constexpr int kLastCharacter = 17;  // 猫 of the caption, low on the page
    const struct {
        int stored;
        int shown;
    } rows[] = {{1, 1}, {3, 3}, {16, 16}, {40, 16}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        view->SetDisplayMode(kPlainDisplay);
        view->SetZoom(8);
        host.reduction = row.stored;
        host.zoomsEntered.clear();
        view->SetDisplayMode(kPlainDisplay);
        EXPECT_TRUE(host.zoomsEntered.empty());
        view->engine().setCaret(kLastCharacter);
        view->SetDisplayMode(kLayoutDisplay);
        EXPECT_EQ(view->zoomDivisor(), row.shown);
        EXPECT_DOUBLE_EQ(view->layoutZoom(), 1.0 / row.shown);
        EXPECT_EQ(host.zoomsEntered, std::vector<int>{row.shown});
        EXPECT_TRUE(view->viewport()->rect().contains(view->CharacterPoint(kLastCharacter)))
            << view->CharacterPoint(kLastCharacter).x() << "," << view->CharacterPoint(kLastCharacter).y();
    }
}

// A wheel message of the given notch fraction at a client point.
void turnWheel(QWidget* viewport, QPoint at, int delta, Qt::KeyboardModifiers keys) {
    QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// Ctrl with the wheel zooms keeping the page point under the pointer; the
// zoom tool's clicks zoom bringing the clicked point to the centre. Both
// go through the main window's zoom steps and stop at its ends.
TEST_F(LayoutViewTest, CtrlWheelAndTheZoomToolZoomAboutThePointer) {
    host.zoomed = view.get();
    view->SetDisplayMode(kLayoutDisplay);
    ASSERT_EQ(view->zoomDivisor(), 2);
    QWidget* port = view->viewport();
    const QPoint pointer(200, 150);
    const auto pagePointAt = [&](QPoint client) {
        return QPointF((client.x() + view->horizontalScrollBar()->value()) * view->zoomDivisor(),
                       (client.y() + view->verticalScrollBar()->value()) * view->zoomDivisor());
    };
    const QPointF page = pagePointAt(pointer);
    turnWheel(port, pointer, 120, Qt::ControlModifier);
    EXPECT_EQ(view->zoomDivisor(), 1) << "a notch away from the user enlarges";
    EXPECT_NEAR(pagePointAt(pointer).x(), page.x(), 1.0);
    EXPECT_NEAR(pagePointAt(pointer).y(), page.y(), 1.0);
    turnWheel(port, pointer, 120, Qt::ControlModifier);
    EXPECT_EQ(view->zoomDivisor(), 1) << "1/1 is the largest";
    // Half notches add up to one.
    turnWheel(port, pointer, -60, Qt::ControlModifier);
    EXPECT_EQ(view->zoomDivisor(), 1);
    turnWheel(port, pointer, -60, Qt::ControlModifier);
    EXPECT_EQ(view->zoomDivisor(), 2);

    // The zoom tool: on only through its command, a plain click zooms in.
    view->SetZoomTool(true);
    const QPoint click(120, 90);
    const QPointF clicked = pagePointAt(click);
    const int caret = state().caret;
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_EQ(view->zoomDivisor(), 1);
    EXPECT_EQ(state().caret, caret) << "the zoom tool's click does not move the caret";
    const QPointF centre = pagePointAt(port->rect().center());
    EXPECT_NEAR(centre.x(), clicked.x(), 1.0);
    EXPECT_NEAR(centre.y(), clicked.y(), 1.0);
    QTest::mouseClick(port, Qt::RightButton, Qt::NoModifier, click);
    EXPECT_EQ(view->zoomDivisor(), 2) << "the right button zooms out";
    view->SetZoomTool(false);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_EQ(view->zoomDivisor(), 2) << "without the tool a click only places the caret";
}

// Without a key the wheel scrolls up and down, with Shift sideways; one
// step per notch.
TEST_F(LayoutViewTest, ShiftWheelScrollsSideways) {
    host.reduction = 1;
    view->SetDisplayMode(kLayoutDisplay);
    QScrollBar* across = view->horizontalScrollBar();
    QScrollBar* down = view->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    ASSERT_GT(down->maximum(), 0);
    across->setValue(across->maximum() / 2);
    down->setValue(down->maximum() / 2);
    const int x = across->value(), y = down->value();
    const QPoint pointer(100, 100);
    turnWheel(view->viewport(), pointer, -120, Qt::ShiftModifier);
    EXPECT_EQ(across->value(), x + across->singleStep()) << "towards the user: right";
    EXPECT_EQ(down->value(), y);
    turnWheel(view->viewport(), pointer, 120, Qt::ShiftModifier);
    EXPECT_EQ(across->value(), x);
    turnWheel(view->viewport(), pointer, -120, Qt::NoModifier);
    EXPECT_EQ(down->value(), y + down->singleStep());
    EXPECT_EQ(across->value(), x);
    EXPECT_EQ(view->zoomDivisor(), 1);
}

// The middle button pans the layout page both ways, one pan step of the
// bar's line per timer step, without the plain display's line scrolling
// taking the bar back; the next middle click ends it.
TEST_F(LayoutViewTest, TheMiddleButtonPansTheLayoutPageEveryWay) {
    host.reduction = 1;
    view->SetDisplayMode(kLayoutDisplay);
    QScrollBar* across = view->horizontalScrollBar();
    QScrollBar* down = view->verticalScrollBar();
    // The window's first layout and the caret kept in sight are done.
    QApplication::processEvents();
    ASSERT_GT(across->maximum(), 0);
    ASSERT_GT(down->maximum(), 0);
    across->setValue(across->maximum() / 2);
    down->setValue(down->maximum() / 2);
    QWidget* port = view->viewport();
    const QPoint origin(200, 150);
    QTest::mouseClick(port, Qt::MiddleButton, {}, origin);
    ASSERT_EQ(view->panState(), kPanNeutral);

    const struct {
        QPoint pointer;
        int state;
        QScrollBar* moved;
        int direction;
    } pans[] = {
        {origin + QPoint(0, 50), kPanDown, down, 1},
        {origin + QPoint(0, -50), kPanUp, down, -1},
        {origin + QPoint(60, 0), kPanRight, across, 1},
        {origin + QPoint(-60, 0), kPanLeft, across, -1},
    };
    for (const auto& pan : pans) {
        SCOPED_TRACE(pan.state);
        QScrollBar* still = pan.moved == down ? across : down;
        const int from = pan.moved->value(), stillAt = still->value();
        QTest::mouseMove(port, pan.pointer);
        EXPECT_EQ(view->panState(), pan.state);
        // The steps go on to the bar's end that way.
        const int end = pan.direction > 0 ? pan.moved->maximum() : pan.moved->minimum();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pan.moved->value() == end; }, 10000)) << pan.moved->value() - from;
        EXPECT_EQ(still->value(), stillAt) << "the other bar stays";
        QTest::mouseMove(port, origin);  // back to the neutral place: no more steps
        EXPECT_EQ(view->panState(), kPanNeutral);
    }
    QTest::mouseClick(port, Qt::MiddleButton, {}, origin);
    EXPECT_EQ(view->panState(), kPanOff);
}

// A selection dragged past the window's edge scrolls the layout that way
// and grows with it; letting go stops the scrolling.
TEST_F(LayoutViewTest, ASelectionDraggedPastTheEdgeScrollsTheLayout) {
    host.reduction = 1;
    view->SetDisplayMode(kLayoutDisplay);
    QScrollBar* down = view->verticalScrollBar();
    QApplication::processEvents();
    ASSERT_GT(down->maximum(), 0);
    down->setValue(0);
    QWidget* port = view->viewport();
    const QPoint start = view->LayoutPointOf(0) + QPoint(1, 1);
    ASSERT_TRUE(port->rect().contains(start));
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    QTest::mouseMove(port, QPoint(start.x(), port->height() + 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return down->value() >= 2 * down->singleStep(); }, 10000)) << down->value();
    EXPECT_NE(state().selStart, state().selEnd) << "the selection grew";
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(start.x(), port->height() + 20));
    EXPECT_FALSE(view->autoScrolling()) << "letting go stops the scrolling";
}

// The layout display's cursor: an arrow beyond the page, the I-beam on its
// side over vertical writing, the upright I-beam elsewhere on the page, the
// zoom tool's cross with the tool on.
TEST_F(LayoutViewTest, TheCursorShowsWhatLiesUnderThePointer) {
    host.reduction = 1;
    view->SetDisplayMode(kLayoutDisplay);
    QWidget* port = view->viewport();
    const auto cursorAt = [&](QPointF page) {
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        const QPoint client(static_cast<int>(page.x() * view->layoutZoom()),
                            static_cast<int>(page.y() * view->layoutZoom()));
        QTest::mouseMove(port, client);
        return port->cursor();
    };
    const QSize page = view->layoutDisplay().pageSize();
    view->resize(page.width() + 200, page.height() + 200);  // room beyond the page
    QApplication::processEvents();
    EXPECT_EQ(cursorAt(QPointF(page.width() + 50, 20)).shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(QPointF(20, page.height() + 50)).shape(), Qt::ArrowCursor);
    const QCursor vertical = cursorAt(QPointF(580, 250));  // the vertical area
    EXPECT_EQ(vertical.shape(), Qt::BitmapCursor);
    EXPECT_EQ(vertical.pixmap().cacheKey(), VerticalTextCursor().pixmap().cacheKey());
    EXPECT_EQ(cursorAt(QPointF(200, 440)).shape(), Qt::IBeamCursor);  // the horizontal caption
    view->SetZoomTool(true);
    EXPECT_EQ(cursorAt(QPointF(580, 250)).shape(), Qt::CrossCursor);
    view->SetZoomTool(false);
}

// The chosen text colour, and in the class mode each character's class
// colour, show in the layout display's pixels.
TEST_F(LayoutViewTest, TheTextColourAndTheClassColoursShowInTheLayout) {
    host.reduction = 1;
    view->SetDisplayMode(kLayoutDisplay);
    const auto countOf = [&](QRgb colour) {
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += (shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    // The caret, drawn in the text colour, goes with the focus.
    view->clearFocus();
    constexpr QRgb kChosen = qRgb(0, 160, 0);
    EXPECT_LT(countOf(kChosen), 5);
    host.textColors.text = ColorRefOfQColor(QColor(kChosen));
    view->viewport()->update();
    EXPECT_GT(countOf(kChosen), 100) << "the text colour";
    // By class: kanji and kana take their own colours, none the text colour.
    host.textColors.mode = kColorCharKind;
    view->viewport()->update();
    EXPECT_LT(countOf(kChosen), 5);
    const QColor kanji = ClassColour(host.textColors, document::kClassKanji);
    const QColor hiragana = ClassColour(host.textColors, document::kClassHiragana);
    ASSERT_NE(kanji, hiragana);
    EXPECT_GT(countOf(kanji.rgb()), 100);
    EXPECT_GT(countOf(hiragana.rgb()), 20);
}

TEST_F(LayoutViewTest, PageUpAndPageDownStepThroughThePagesInTheLayoutDisplayOnly) {
    struct Case {
        const char* name;
        int display;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> steps;
    } const cases[] = {
        {"Page Down in the layout", kLayoutDisplay, Qt::Key_PageDown, Qt::NoModifier, {1}},
        {"Page Up in the layout", kLayoutDisplay, Qt::Key_PageUp, Qt::NoModifier, {-1}},
        {"Ctrl+Page Down takes a candidate instead", kLayoutDisplay, Qt::Key_PageDown, Qt::ControlModifier, {}},
        {"Ctrl+Page Up does nothing", kLayoutDisplay, Qt::Key_PageUp, Qt::ControlModifier, {}},
        {"Page Down in the plain display moves the caret", kPlainDisplay, Qt::Key_PageDown, Qt::NoModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetDisplayMode(c.display);
        view->engine().setCaret(2);
        host.pageSteps.clear();
        const std::string before = pageText();
        QTest::keyClick(view.get(), c.key, c.modifiers);
        EXPECT_EQ(host.pageSteps, c.steps);
        EXPECT_EQ(pageText(), before);
    }
}

TEST_F(LayoutViewTest, ClickingACharacterShowsItInThePicture) {
    view->SetDisplayMode(kLayoutDisplay);
    view->SetSyncDisplay();
    const int before = host.caretsInPicture;
    clickOn(8);
    EXPECT_EQ(state().caret, 8);
    EXPECT_GT(host.caretsInPicture, before);
    TextRect box{};
    ASSERT_EQ(view->GetCaretCharRect(box), 0);
    EXPECT_EQ(box.top, 200);  // 前, the third character of the second column
    EXPECT_EQ(box.left, 540);
}

// The candidate menu shows the character's image cut from the page (its
// pixels are the page's in the character's box) and each candidate in its
// class's colour.
TEST_F(LayoutViewTest, TheCandidateMenuShowsTheCharactersImageAndClassColours) {
    QImage page(700, 650, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 13) % 256));
    host.image = page;
    host.candidateTexts = {sjis("犬"), "A"};
    constexpr int kVerticalCat = 3;
    view->engine().setCaret(kVerticalCat);
    const TextRect box =
        doc.charRects()[static_cast<std::size_t>(view->engine().records()[kVerticalCat].rectIndex)];
    QImage shown;
    std::vector<QImage> icons;
    auto* poll = new QTimer(view.get());
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        poll->stop();
        if (auto* label = menu->findChild<QLabel*>(QStringLiteral("CharacterImage")))
            shown = label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        for (QAction* action : menu->actions())
            if (!action->icon().isNull()) icons.push_back(action->icon().pixmap(16, 16).toImage());
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll->start(10);
    EXPECT_EQ(view->ShowCandidateMenu(), 1);
    delete poll;
    const QImage expected = page.copy(QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom)));
    ASSERT_FALSE(shown.isNull()) << "the menu shows the character's image";
    EXPECT_EQ(shown, expected);
    // 犬 is a kanji (black by default), A a Latin capital (dark blue).
    ASSERT_EQ(icons.size(), 2u);
    const auto bluish = [](const QImage& icon) {
        int n = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                n += c.alpha() > 200 && c.blue() - c.red() > 60;
            }
        return n;
    };
    EXPECT_EQ(bluish(icons[0]), 0);
    EXPECT_GT(bluish(icons[1]), 3);
}

TEST_F(LayoutViewTest, TheCandidateMenuIsForTheCharacterShownUnderTheClickInEitherDisplay) {
    // A click, Ctrl+K and a candidate; undone; a click on another character
    // and Ctrl+K; the right button on a third: each time the box read is
    // that of the character drawn under the pointer.
    host.menuAtCaret = [this] { view->ShowCandidateMenu(); };
    host.candidateTexts = {sjis("犬")};
    const std::vector<TextChar> original(view->engine().records().begin(), view->engine().records().end());
    const auto boxOf = [&](int index) {
        return doc.charRects()[static_cast<std::size_t>(original[static_cast<std::size_t>(index)].rectIndex)];
    };
    const auto sameBox = [](const TextRect& a, const TextRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // A quarter of the way into the character along its line, where the
    // display draws it.
    const auto pointOn = [&](int index) {
        const QPoint start = view->CharacterPoint(index);
        return start + (view->CharacterPoint(index + 1) - start) / 4;
    };
    constexpr int kVerticalCat = 3, kCaptionCat = 17, kVerticalNone = 9;  // 猫 in the column, 猫 in the caption, 無
    for (const int display : {kPlainDisplay, kLayoutDisplay}) {
        SCOPED_TRACE(display == kPlainDisplay ? "plain" : "layout");
        doc.editableRecords() = original;
        view->SetDisplayMode(display);
        host.readAreas.clear();

        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOn(kVerticalCat));
        ASSERT_EQ(state().caret, kVerticalCat);
        answerMenuWith(view.get(), Qt::Key_1);
        QTest::keyClick(view.get(), Qt::Key_K, Qt::ControlModifier);
        ASSERT_EQ(host.readAreas.size(), 1u);
        EXPECT_TRUE(sameBox(host.readAreas.back(), boxOf(kVerticalCat)));
        EXPECT_EQ(pageText().substr(6, 2), sjis("犬"));
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(pageText().substr(6, 2), sjis("猫"));

        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOn(kCaptionCat));
        EXPECT_EQ(state().caret, kCaptionCat);
        answerMenuWith(view.get(), Qt::Key_Escape);
        QTest::keyClick(view.get(), Qt::Key_K, Qt::ControlModifier);
        ASSERT_EQ(host.readAreas.size(), 2u);
        EXPECT_TRUE(sameBox(host.readAreas.back(), boxOf(kCaptionCat)));

        // The right button works in the view with the focus, which comes
        // back to it once the menu is gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
        view->activateWindow();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
        answerMenuWith(view.get(), Qt::Key_Escape);
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, pointOn(kVerticalNone));
        EXPECT_EQ(state().caret, kVerticalNone);
        ASSERT_EQ(host.readAreas.size(), 3u);
        EXPECT_TRUE(sameBox(host.readAreas.back(), boxOf(kVerticalNone)));
    }
}

TEST_F(LayoutViewTest, EditsKeepThePageWholeAcrossSaving) {
    struct Case {
        const char* name;
        int at;  // record the caret is put on by a click
        std::vector<Qt::Key> keys;
        const char* expected;  // the page's text afterwards (Shift-JIS from UTF-8)
    } const cases[] = {
        {"typing in a vertical column", 2, {Qt::Key_A}, "吾輩aは猫、名前は無い。図１ 猫表の中"},
        {"delete in a vertical column", 2, {Qt::Key_Delete}, "吾輩猫、名前は無い。図１ 猫表の中"},
        {"backspace at a column's start keeps its marks", 6, {Qt::Key_Backspace}, "吾輩は猫名前は無い。図１ 猫表の中"},
        {"typing then undo in a vertical column", 3, {Qt::Key_B, Qt::Key_Z}, "吾輩は猫、名前は無い。図１ 猫表の中"},
        {"typing in a table cell", 21, {Qt::Key_C}, "吾輩は猫、名前は無い。図１ 猫表cの中"},
        {"delete in a table cell", 20, {Qt::Key_Delete}, "吾輩は猫、名前は無い。図１ 猫の中"},
        {"delete then undo in a table cell", 21, {Qt::Key_Delete, Qt::Key_Z}, "吾輩は猫、名前は無い。図１ 猫表の中"},
    };
    view->SetDisplayMode(kLayoutDisplay);
    const std::vector<TextChar> original(view->engine().records().begin(), view->engine().records().end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.editableRecords() = original;
        view->ResetDisplay();
        clickOn(c.at);
        ASSERT_EQ(state().caret, c.at);
        for (Qt::Key k : c.keys)
            QTest::keyClick(view.get(), k, k == Qt::Key_Z ? Qt::ControlModifier : Qt::NoModifier);
        // The text as expected, every line and block mark kept.
        std::string text = pageText();
        std::string expected = sjis(c.expected);
        std::erase(text, '\r'), std::erase(text, '\n'), std::erase(text, '\x1A');
        EXPECT_EQ(text, expected);
        const std::vector<TextChar> edited(view->engine().records().begin(), view->engine().records().end());
        EXPECT_EQ(marks(edited), marks(original));
        // Saved and read back, the page is the same record for record.
        ASSERT_EQ(view->SavePageText(), 1);
        std::vector<TextChar> reread;
        ASSERT_GT(doc.LoadTextPageRecords(reread, 1), 0);
        ASSERT_EQ(reread.size(), edited.size());
        for (std::size_t i = 0; i < edited.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(reread[i].leadByte, edited[i].leadByte);
            EXPECT_EQ(reread[i].codeByte, edited[i].codeByte);
            EXPECT_EQ(reread[i].rectIndex, edited[i].rectIndex);
            EXPECT_EQ(reread[i].areaNo, edited[i].areaNo);
        }
        // The layout after the edit places the edited text on its line.
        EXPECT_EQ(view->layoutDisplay().lines().size(), 4u);
    }
    EXPECT_TRUE(host.warnings.empty());
}

// ---- The cell attribute dialog ----

// A border word from its four sides.
std::int32_t borderOf(int top, int right, int bottom, int left) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(top) | static_cast<std::uint32_t>(right) << 8 |
                                     static_cast<std::uint32_t>(bottom) << 16 | static_cast<std::uint32_t>(left) << 24);
}

// A page holding a 2 x 2 table with solid borders, in the layout display.
class CellAttributeTest : public SavedPagesTest {
public:
    CellAttributeTest() {
        Fld* list = fields.list();
        Fld& table = fields.add(list, 'f', 100, 100, 500, 300);
        fields.cell(table, 1, 1, 100, 100, 200, 100);
        fields.cell(table, 1, 2, 300, 100, 200, 100);
        fields.cell(table, 2, 1, 100, 200, 200, 100);
        fields.cell(table, 2, 2, 300, 200, 200, 100);
        ResultBuilder page;
        addLine(page, "上左", 120, 120, 45, false);
        page.areaEnd(1, 1, 1);
        addLine(page, "上右", 320, 120, 45, false);
        page.areaEnd(1, 1, 2);
        addLine(page, "下左", 120, 220, 45, false);
        page.areaEnd(1, 2, 1);
        addLine(page, "下右", 320, 220, 45, false);
        page.areaEnd(1, 2, 2);
        addPageWithResult("table.png", page, list);
        EXPECT_EQ(textPages.GetTableFilePath(tablePath, 1), 1);
        view = std::make_unique<COcrTxView>(doc, textPages, host);
        view->resize(400, 300);
        view->show();
        view->SetDisplayMode(kLayoutDisplay);
        QApplication::processEvents();
    }
    // The client point of a page point.
    QPoint client(int x, int y) const {
        return QPoint(static_cast<int>(x * view->layoutZoom()) - view->horizontalScrollBar()->value(),
                      static_cast<int>(y * view->layoutZoom()) - view->verticalScrollBar()->value());
    }
    // The saved border of every cell, by (row, column).
    std::map<std::pair<int, int>, std::int32_t> savedBorders() const {
        document::CTableFld table;
        EXPECT_EQ(table.LoadCells(tablePath, false), document::kFltOk);
        std::map<std::pair<int, int>, std::int32_t> borders;
        for (const document::TableCellRecord& c : table.cells()) borders[{c.row, c.column}] = c.border;
        return borders;
    }
    // Dark pixels of the window in a band around a horizontal page line.
    int darkAlong(int y, int fromX, int toX) {
        const QImage shot = view->viewport()->grab().toImage();
        int dark = 0;
        const QPoint a = client(fromX, y - 6), b = client(toX, y + 6);
        for (int py = a.y(); py <= b.y(); ++py)
            for (int px = a.x(); px <= b.x(); ++px)
                if (shot.rect().contains(px, py) && qGray(shot.pixel(px, py)) < 96) ++dark;
        return dark;
    }

    std::string tablePath;
    LayoutHost host;
    std::unique_ptr<COcrTxView> view;
};

TEST_F(CellAttributeTest, ADoubleClickedCellTakesItsBordersAndGivesItsNeighboursTheFacingSides) {
    const std::int32_t solid = borderOf(1, 1, 1, 1);
    struct Case {
        const char* name;
        QPoint cell;  // page point inside the cell
        std::int32_t border;
        std::map<std::pair<int, int>, std::int32_t> expected;
    } const cases[] = {
        {"a thick bottom gives the cell below a thick top", {200, 180}, borderOf(1, 1, 3, 1),
         {{{1, 1}, borderOf(1, 1, 3, 1)}, {{1, 2}, solid}, {{2, 1}, borderOf(3, 1, 1, 1)}, {{2, 2}, solid}}},
        {"a dotted right gives the cell to the right a dotted left", {200, 180}, borderOf(1, 2, 1, 1),
         {{{1, 1}, borderOf(1, 2, 1, 1)}, {{1, 2}, borderOf(1, 1, 1, 2)}, {{2, 1}, solid}, {{2, 2}, solid}}},
        {"the last row's bottom changes no other cell", {400, 280}, borderOf(1, 1, 4, 1),
         {{{1, 1}, solid}, {{1, 2}, solid}, {{2, 1}, solid}, {{2, 2}, borderOf(1, 1, 4, 1)}}},
        {"no borders at the top left take both neighbours' facing sides", {200, 180}, borderOf(0, 0, 0, 0),
         {{{1, 1}, 0}, {{1, 2}, borderOf(1, 1, 1, 0)}, {{2, 1}, borderOf(0, 1, 1, 1)}, {{2, 2}, solid}}},
    };
    const std::map<std::pair<int, int>, std::int32_t> original = savedBorders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the solid table.
        document::CTableFld table;
        ASSERT_EQ(table.LoadCells(tablePath, false), document::kFltOk);
        for (const auto& [at, border] : original) {
            document::TableCellRecord cell{};
            ASSERT_EQ(table.GetCell(table.cells().front().table, at.first, at.second, cell), document::kFltOk);
            cell.border = border;
            table.SetCell(cell.table, at.first, at.second, cell);
        }
        ASSERT_EQ(table.SaveCells(tablePath), document::kFltOk);
        view->ResetDisplay();
        QColor inverted;
        std::int32_t offered = -1;
        host.cellDialog = [&](CellAttributes& values) {
            offered = values.border;
            // While the dialog is open the cell is shown inverted.
            inverted = view->viewport()->grab().toImage().pixelColor(client(c.cell.x(), c.cell.y()));
            values.border = c.border;
            values.horizontalAlign = 2;
            return true;
        };
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, client(c.cell.x(), c.cell.y()));
        EXPECT_EQ(offered, solid);
        EXPECT_LT(inverted.lightness(), 64);
        EXPECT_EQ(savedBorders(), c.expected);
        EXPECT_GT(view->viewport()->grab().toImage().pixelColor(client(c.cell.x(), c.cell.y())).lightness(), 192)
            << "the highlight is gone";
    }
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(CellAttributeTest, TheNewBorderShowsAndCancelChangesNothing) {
    const int thin = darkAlong(200, 120, 280);
    // Cancel: the file stays as it was, byte for byte.
    std::ifstream in(tablePath, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    host.cellDialog = [](CellAttributes& values) {
        values.border = 0;
        return false;
    };
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, client(200, 180));
    std::ifstream again(tablePath, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    // A thick bottom: the line between the rows is drawn heavier.
    host.cellDialog = [](CellAttributes& values) {
        values.border = borderOf(1, 1, 3, 1);
        return true;
    };
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, client(200, 180));
    EXPECT_GT(darkAlong(200, 120, 280), thin);
    // A double click outside the table places the caret as a click does.
    host.cellDialog = nullptr;
    EXPECT_NE(view->layoutDisplay().cellAt(QPointF(200, 180)), nullptr);
    EXPECT_EQ(view->layoutDisplay().cellAt(QPointF(50, 50)), nullptr);
}

// ---- The font dialog ----

TEST(LayoutFontDialog, DescribesFaceStyleAndScript) {
    struct Case {
        const char* name;
        int weight;
        bool italic;
        int charset;
        bool japanese;
        const char* style;
        const char* script;
    } const cases[] = {
        {"bold", 700, false, 0, false, "太字", "欧文"},
        {"italic", 400, true, 0, false, "斜体", "欧文"},
        {"bold italic", 700, true, 0, false, "太字 斜体", "欧文"},
        {"simplified Chinese", 400, false, 134, false, "標準", "中国語(簡体字)"},
        {"traditional Chinese", 400, false, 136, false, "標準", "中国語(繁体字)"},
        {"an unknown set", 400, false, 2, false, "標準", "不明"},
        {"the Japanese font is always Japanese", 400, false, 0, true, "標準", "日本語"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayFont font;
        font.face = "IPAexMincho";
        font.weight = c.weight, font.italic = c.italic, font.charset = c.charset;
        EXPECT_EQ(DescribeLayoutFont(font, c.japanese), std::string(" フォント名　: IPAexMincho\r\n スタイル　　: ") +
                                                            c.style + "\r\n 書体の種類: " + c.script);
    }
}

// The text of a read-only description box of the dialog.
QString controlText(CWnd& dialog, UINT id) {
    CString text;
    dialog.GetDlgItemText(static_cast<int>(id), text);
    return QString::fromUtf8(static_cast<const char*>(text));
}

TEST(LayoutFontDialog, OkTakesTheChosenFontsAndCancelKeepsTheCallers) {
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        DisplayFont japanese, western;
        japanese.face = "IPAexMincho", western.face = "DejaVu Serif", western.charset = 0;
        std::vector<bool> asked;
        CWwEditFontDlg dialog(japanese, western, [&](DisplayFont& font, bool forWestern) {
            asked.push_back(forWestern);
            font.face = forWestern ? "DejaVu Sans" : "IPAexGothic";
            font.weight = 700;
            return true;
        });
        QString shown;
        QTimer::singleShot(0, [&] {
            static_cast<QAbstractButton*>(dialog.GetDlgItem(CWwEditFontDlg::kChangeJapanese)->widget())->click();
            static_cast<QAbstractButton*>(dialog.GetDlgItem(CWwEditFontDlg::kChangeWestern)->widget())->click();
            shown = controlText(dialog, CWwEditFontDlg::kWesternInfo);
            static_cast<QAbstractButton*>(dialog.GetDlgItem(button)->widget())->click();
        });
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_EQ(asked, (std::vector<bool>{false, true}));
        EXPECT_TRUE(shown.contains(QStringLiteral("DejaVu Sans"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("太字"))) << shown.toStdString();
        EXPECT_EQ(japanese.face, button == IDOK ? "IPAexGothic" : "IPAexMincho");
        EXPECT_EQ(western.face, button == IDOK ? "DejaVu Sans" : "DejaVu Serif");
    }
}

TEST_F(LayoutViewTest, LayoutFontsTravelWithThePage) {
    DisplayFont japanese, western;
    japanese.face = "IPAexGothic", western.face = "DejaVu Sans", western.weight = 700;
    view->SetLayoutFonts(japanese, western);
    // Read again from the page's file.
    ASSERT_EQ(doc.ChangeCurrentTextPage(1), 1);
    view->ResetDisplay();
    EXPECT_EQ(view->LayoutFont(false).face, "IPAexGothic");
    EXPECT_EQ(view->LayoutFont(true).face, "DejaVu Sans");
    EXPECT_EQ(view->LayoutFont(true).weight, 700);
}

}  // namespace
}  // namespace varnel::text
