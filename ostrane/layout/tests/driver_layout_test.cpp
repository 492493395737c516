// The layout drivers on small synthetic pages: the kinds of area, blank and
// crowded areas, and the recognition image.
#include "layout/driver/driver_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "fld.h"
#include "fld_line.h"
#include "layout_result.h"
#include "layout/driver/block_directions.h"
#include "layout/layout_context.h"
#include "layout_tables_fixture.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

class DriverLayoutTest : public LayoutTablesTest {
protected:
    void TearDown() override {
        freeLayoutResult(result);
        LayoutTablesTest::TearDown();
    }
    Fld* addArea(Box b, std::uint8_t areaType, std::uint8_t classCode = 'd') {
        Fld* f = addFld(&result.inputFlds, b, 0);
        f->attr.areaType = areaType;
        f->attr.classCode = classCode;
        return f;
    }
    int layout() {
        CPICT_INFO reduced{};
        const LayoutImages images{page.info(), lineFree.info(), nullptr, &reduced};
        const int status = layoutUserFlds(result, images, &rules, kLayoutFull);
        std::free(reduced.bits);
        return status;
    }
    // Characters of 24 x 24 px (a frame with a bar) in rows.
    void drawText(int left, int top, int rows, int columns) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int x = left + c * 30;
                const int y = top + r * 40;
                page.fill(x, y, x + 23, y + 2);
                page.fill(x, y + 21, x + 23, y + 23);
                page.fill(x, y, x + 2, y + 23);
                page.fill(x + 21, y, x + 23, y + 23);
                page.fill(x + 6, y + 11, x + 17, y + 12);
            }
        }
    }

    BitImage page{800, 600};
    BitImage lineFree{800, 600};
    RuledLineSet rules{};
    LayoutResult result{};
};

TEST_F(DriverLayoutTest, onlyExcludedAreasGiveAnEmptyResult) {
    drawText(50, 50, 3, 10);
    addArea({0, 0, 799, 599}, kAreaExcluded);
    ASSERT_EQ(layout(), 1);
    EXPECT_EQ(result.inputFlds, nullptr);
    EXPECT_EQ(countFlds(result.blockFlds), 0);
}

TEST_F(DriverLayoutTest, figureAndDrawnLineAreasAreTakenAsTheyAre) {
    addArea({-20, 500, 900, 700}, kAreaFigure);
    addArea({10, 10, 20, 20}, kAreaDrawnLine, 0xFF);     // as wide as high: vertical
    addArea({10, 100, 300, 102}, kAreaDrawnLine, 0x02);  // wider than high: horizontal
    ASSERT_EQ(layout(), 1);
    ASSERT_EQ(countFlds(result.blockFlds), 1);
    const Fld& figure = *result.blockFlds->next;
    EXPECT_EQ(figure.attr.classCode, 'e');
    EXPECT_EQ(figure.left, -20) << "a figure keeps its own rectangle";
    EXPECT_EQ(figure.right, 900);
    ASSERT_EQ(countFlds(result.vertSeparators), 1);
    // A user line is no double line: the separator measurement clears that flag.
    EXPECT_EQ(result.vertSeparators->next->attr.classCode, (0xFF & 0xE4 & ~0x20) | 4);
    ASSERT_EQ(countFlds(result.horzSeparators), 1);
    EXPECT_EQ(result.horzSeparators->next->attr.classCode, 4);
}

TEST_F(DriverLayoutTest, blankAreaGivesNoField) {
    addArea({0, 0, 799, 599}, kAreaAuto);
    ASSERT_EQ(layout(), 1);
    EXPECT_EQ(countFlds(result.blockFlds), 0);
}

TEST_F(DriverLayoutTest, textAreaBecomesOneBlockWithItsLinesAndBoxes) {
    drawText(100, 100, 3, 12);
    addArea({0, 0, 799, 599}, kAreaAuto);
    ASSERT_EQ(layout(), 1);
    ASSERT_EQ(countFlds(result.blockFlds), 1);
    const Fld& field = *result.blockFlds->next;
    EXPECT_EQ(field.attr.classCode, 'd');
    EXPECT_EQ(field.attr.areaType, kAreaText);
    EXPECT_EQ(field.order, 1);
    EXPECT_EQ(field.left, 100);
    EXPECT_EQ(field.top, 100);
    ASSERT_EQ(countLines(field.lines), 3);
    for (const FldLine* line = field.lines->next; line != field.lines; line = line->next) {
        EXPECT_EQ(countRecgs(line->text), 12);
    }
}

TEST_F(DriverLayoutTest, pageWithMoreComponentsThanTheLimitGivesNothing) {
    // A million 8 x 8 squares one pixel apart.
    BitImage crowded(9000, 9000);
    for (int y = 0; y < 9000; y += 9) {
        for (int x = 0; x < 9000; x += 9) crowded.fill(x, y, x + 7, y + 7);
    }
    BitImage crowdedLineFree(crowded);
    addArea({0, 0, 8999, 8999}, kAreaText);
    CPICT_INFO reduced{};
    const LayoutImages images{crowded.info(), crowdedLineFree.info(), nullptr, &reduced};
    ASSERT_EQ(layoutUserFlds(result, images, &rules, kLayoutFull), 1);
    EXPECT_EQ(countFlds(result.blockFlds), 0);
}

TEST_F(DriverLayoutTest, textLinesReachTheRecognitionImage) {
    drawText(100, 100, 2, 10);
    addArea({0, 0, 799, 599}, kAreaAuto);
    ASSERT_EQ(layout(), 1);
    EXPECT_TRUE(lineFree.black(100, 100));
    EXPECT_EQ(lineFree.blackCount(), page.blackCount());
}

TEST_F(DriverLayoutTest, horizontalSegmentationParametersResetToTheirDefaults) {
    horzSegParams[0] = 1;
    resetHorzSegParams();
    EXPECT_EQ(horzSegParams[0], 120);
    EXPECT_EQ(horzSegParams[19], 250);
}

// Fields set across in a vertical area (and set down in a horizontal one)
// are laid out again by their own pipeline, in place; what gives nothing goes
// when it was set across, and stays when it was set down.
TEST_F(DriverLayoutTest, fieldsOfTheOtherDirectionAreLaidOutAgainInPlace) {
    struct Case {
        const char* name;
        std::uint8_t areaDirection;
        std::uint8_t otherDirection;
        int blankFieldsLeft;
    };
    const Case cases[] = {
        {"across in a vertical area", kDirectionMeasuredVertical, kDirectionHorizontal, 0},
        {"down in a horizontal area", kDirectionMeasuredHorizontal, kDirectionVertical, 1},
    };
    drawText(100, 100, 3, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeLayoutResult(result);
        const auto addField = [&](Box b, std::uint8_t direction) {
            Fld* f = addFld(&result.blockFlds, b, 0);
            f->attr.classCode = kClassText;
            f->attr.direction = direction;
            f->laidOut = 1;
        };
        addField({560, 60, 700, 500}, c.areaDirection == kDirectionMeasuredVertical ? kDirectionVertical
                                                                                     : kDirectionHorizontal);
        addField({90, 90, 470, 200}, c.otherDirection);
        addField({100, 400, 400, 500}, c.otherDirection);  // white
        LayoutContext context{};
        context.image = page.info();
        context.lineFreeImage = lineFree.info();
        context.rules = &rules;
        context.attr.direction = c.areaDirection;
        const int status = c.areaDirection == kDirectionMeasuredVertical ? relayoutHorizontalFields(context, result)
                                                                         : relayoutVerticalBlocks(context, result);
        ASSERT_EQ(status, 1);
        ASSERT_EQ(countFlds(result.blockFlds), 2 + c.blankFieldsLeft);
        const Fld* first = result.blockFlds->next;
        const Fld* text = first->next;
        EXPECT_EQ(first->left, 560) << "a field of the area's own direction stays first";
        EXPECT_EQ(text->left, 100) << "the text's field takes the place of the one laid out again";
        EXPECT_EQ(text->top, 100);
        EXPECT_EQ(countLines(text->lines), c.otherDirection == kDirectionHorizontal ? 3 : 12);
        int order = 1;
        for (const Fld* f = first; f != result.blockFlds; f = f->next) EXPECT_EQ(f->order, order++);
    }
}

// Characters 30 x 30 px: lines at most 10 px both ways are specks; a lone
// ruby kana (15 px) and a tall narrow "1" stay.
TEST(DropSpeckLinesTest, SpecksGoAndFieldsOfSpecksOnly) {
    LayoutResult specks{};
    Fld* text = addFld(&specks.blockFlds, {100, 80, 400, 129}, 1);
    addLine(&text->lines, {100, 80, 109, 89}, 1);      // a speck above the text
    addLine(&text->lines, {100, 100, 400, 129}, 2);    // text
    Fld* ruby = addFld(&specks.blockFlds, {500, 100, 514, 114}, 2);
    addLine(&ruby->lines, {500, 100, 514, 114}, 3);    // a lone ruby kana
    Fld* one = addFld(&specks.blockFlds, {600, 100, 607, 129}, 3);
    addLine(&one->lines, {600, 100, 607, 129}, 4);     // "1": narrow but a character high
    Fld* dust = addFld(&specks.blockFlds, {700, 500, 800, 520}, 4);
    addLine(&dust->lines, {700, 500, 709, 509}, 5);    // specks at the page's corner
    addLine(&dust->lines, {795, 515, 800, 520}, 6);
    LayoutContext context{};
    context.charWidth = context.charHeight = 30;
    ASSERT_EQ(dropSpeckLines(specks.blockFlds, context), 1);
    EXPECT_EQ(fldIds(specks.blockFlds), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lineIds(text->lines), (std::vector<int>{2}));
    EXPECT_EQ(text->top, 100) << "the field is refitted to the lines left";
    EXPECT_EQ(lineIds(ruby->lines), (std::vector<int>{3}));
    EXPECT_EQ(lineIds(one->lines), (std::vector<int>{4}));
    freeLayoutResult(specks);
}

// Characters 30 x 30 px, the text's lines at 100..400 x 100..179: strokes at
// most 10 px thick, 30 px or more beyond the text, whose ink breaks into
// stretches of unequal length (the shaded edge of a book block) go; drawn
// strokes, marks set at one pitch, thicker lines and grains near the text stay.
TEST(DropMarginStrokeLinesTest, BrokenStrokesInTheMarginGo) {
    struct Case {
        const char* name;
        std::vector<Box> ink;  // the line's box is their union
        bool dropped;
    };
    const std::vector<Box> grains{{100, 300, 126, 308}, {130, 303, 146, 306}, {161, 300, 164, 308},
                                  {172, 302, 175, 305}, {184, 304, 186, 306}};
    const auto shifted = [](std::vector<Box> boxes, int dx, int dy) {
        for (Box& b : boxes) b = {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
        return boxes;
    };
    const auto turned = [](std::vector<Box> boxes) {
        for (Box& b : boxes) b = {b.top + 200, b.left, b.bottom + 200, b.right};
        return boxes;
    };
    const Case cases[] = {
        {"grains of a book block's bottom edge below the text", grains, true},
        {"the same grains along a side edge beside the text", turned(grains), true},
        {"grains a third of a character under the last line", shifted(grains, 0, -110), false},
        {"grains over the height of a line", {{100, 300, 126, 320}, {130, 303, 146, 306}, {184, 304, 186, 306}}, false},
        {"a lone \"一\" heading", {{100, 300, 127, 303}}, false},
        {"\"一、\"", {{100, 300, 127, 303}, {133, 306, 141, 314}}, false},
        {"a dash line of four dashes", {{100, 300, 139, 301}, {144, 300, 183, 301}, {188, 300, 227, 301}, {232, 300, 271, 301}}, false},
        {"a dotted line", {{100, 300, 103, 303}, {111, 300, 114, 303}, {122, 300, 125, 303}, {133, 300, 136, 303}}, false},
        {"an underline", {{100, 300, 400, 301}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitImage page{800, 600};
        Box box = c.ink.front();
        for (const Box& b : c.ink) {
            page.fill(b.left, b.top, b.right, b.bottom);
            box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                   std::max(box.bottom, b.bottom)};
        }
        LayoutResult strokes{};
        Fld* text = addFld(&strokes.blockFlds, {100, 100, 400, 179}, 1);
        addLine(&text->lines, {100, 100, 400, 129}, 1);
        addLine(&text->lines, {100, 150, 400, 179}, 2);
        Fld* alone = addFld(&strokes.blockFlds, box, 2);
        addLine(&alone->lines, box, 3);
        LayoutContext context{};
        context.charWidth = context.charHeight = 30;
        context.image = page.info();
        ASSERT_EQ(dropMarginStrokeLines(strokes.blockFlds, context), 1);
        EXPECT_EQ(fldIds(strokes.blockFlds), (c.dropped ? std::vector<int>{1} : std::vector<int>{1, 2}));
        EXPECT_EQ(lineIds(text->lines), (std::vector<int>{1, 2}));
        freeLayoutResult(strokes);
    }
}

// A stroke that shares its field with text goes from it and the field shrinks
// to the text; without a 1-bit image nothing is judged.
TEST(DropMarginStrokeLinesTest, TheFieldIsRefittedAndNoImageKeepsAll) {
    BitImage page{800, 600};
    for (const Box& b : {Box{100, 300, 126, 308}, Box{130, 303, 146, 306}, Box{180, 302, 183, 305}})
        page.fill(b.left, b.top, b.right, b.bottom);
    for (const bool withImage : {true, false}) {
        SCOPED_TRACE(withImage ? "1-bit image" : "no image");
        LayoutResult strokes{};
        Fld* text = addFld(&strokes.blockFlds, {100, 100, 400, 308}, 1);
        addLine(&text->lines, {100, 100, 400, 129}, 1);
        addLine(&text->lines, {100, 300, 183, 308}, 2);
        LayoutContext context{};
        context.charWidth = context.charHeight = 30;
        context.image = withImage ? page.info() : nullptr;
        ASSERT_EQ(dropMarginStrokeLines(strokes.blockFlds, context), 1);
        EXPECT_EQ(lineIds(text->lines), (withImage ? std::vector<int>{1} : std::vector<int>{1, 2}));
        EXPECT_EQ(text->bottom, withImage ? 129 : 308);
        freeLayoutResult(strokes);
    }
}

// Characters 30 x 30 px, the text's lines at 100..400 x 100..179: a field of
// one line no larger than a character and a half that stands at least half a
// character beyond the text both across and along (a blot off the text's
// corner) goes; page numbers level with the text's edge, marks beside the
// text or close to its corner, and larger or fuller fields stay.
TEST(DropStrayCornerMarksTest, LoneMarksOffTheTextsCornerGo) {
    struct Case {
        const char* name;
        std::vector<Box> lines;  // the lines of the field tried
        bool dropped;
    };
    const Case cases[] = {
        {"a blot below and right of the text", {{430, 215, 450, 230}}, true},
        {"a blot above and left of the text", {{50, 50, 70, 65}}, true},
        {"a page number above the text, level with its edge", {{390, 50, 400, 65}}, false},
        {"a page number centred below the text", {{245, 215, 255, 230}}, false},
        {"a mark beside the text, within its height", {{430, 150, 450, 165}}, false},
        {"a mark off the corner by less than half a character", {{410, 185, 430, 200}}, false},
        {"a word off the corner, wider than a character and a half", {{430, 215, 480, 230}}, false},
        {"two marks in one field", {{430, 215, 440, 230}, {445, 215, 450, 230}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutResult marks{};
        Fld* text = addFld(&marks.blockFlds, {100, 100, 400, 179}, 1);
        addLine(&text->lines, {100, 100, 400, 129}, 1);
        addLine(&text->lines, {100, 150, 400, 179}, 2);
        Box box = c.lines.front();
        for (const Box& b : c.lines) {
            box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                   std::max(box.bottom, b.bottom)};
        }
        Fld* mark = addFld(&marks.blockFlds, box, 2);
        int id = 3;
        for (const Box& b : c.lines) addLine(&mark->lines, b, id++);
        LayoutContext context{};
        context.charWidth = context.charHeight = 30;
        ASSERT_EQ(dropStrayCornerMarks(marks.blockFlds, context), 1);
        EXPECT_EQ(fldIds(marks.blockFlds), (c.dropped ? std::vector<int>{1} : std::vector<int>{1, 2}));
        EXPECT_EQ(lineIds(text->lines), (std::vector<int>{1, 2}));
        freeLayoutResult(marks);
    }
}

// A page of lone marks only has no text to stand off from: all stay.
TEST(DropStrayCornerMarksTest, MarksWithoutTextStay) {
    LayoutResult marks{};
    Fld* first = addFld(&marks.blockFlds, {100, 100, 120, 120}, 1);
    addLine(&first->lines, {100, 100, 120, 120}, 1);
    Fld* second = addFld(&marks.blockFlds, {500, 500, 520, 520}, 2);
    addLine(&second->lines, {500, 500, 520, 520}, 2);
    LayoutContext context{};
    context.charWidth = context.charHeight = 30;
    ASSERT_EQ(dropStrayCornerMarks(marks.blockFlds, context), 1);
    EXPECT_EQ(fldIds(marks.blockFlds), (std::vector<int>{1, 2}));
    freeLayoutResult(marks);
}

}  // namespace
}  // namespace ostrane
