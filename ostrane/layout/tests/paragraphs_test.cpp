// Line kinds and paragraph splits of text fields: indentation, a change of
// line size, ruby lines, and the new fields a split makes.
#include <gtest/gtest.h>

#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/finishing/paragraphs.h"
#include "layout/layout_thresholds.h"
#include "records/layout_lists.h"
#include "recg.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

// Builds text fields from short line descriptions, runs the line classifier and the paragraph
// splits on them, and compares the line ids left in each field. field() stacks the lines and
// numbers them from 1, and paragraphs() reads the ids back field by field, so an expected result
// such as {{1}, {2, 3}} shows where the split fell. The tests call classifyLines before a split,
// as the splits are meant to work on classified lines. All fields hang on one list, which
// table-driven tests free after each case.
constexpr int kCharWidth = 20, kCharHeight = 20, kGap = 4, kLineHeight = 20;
constexpr int kFieldLeft = 100;
// White rows between stacked lines.
constexpr int kLineSpace = 5;

// One horizontal line at row top: `boxes` characters from indent pitches
// right of the field's left edge, each height pixels high.
struct LineSpec {
    // Counted in pitches of 24 pixels, a character and its gap: an indent of 2 puts the line's
    // left edge at 148.
    int indent;
    int height = kCharHeight;
    int boxes = 10;
};

class ParagraphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 250);
    }
    void TearDown() override { freeFldList(&blocks_); }

    // A text field of stacked lines, kLineSpace rows apart.
    Fld* field(const std::vector<LineSpec>& lines, std::uint8_t direction = 0) {
        // The rectangle starts as a single point and gets its real extent from refitFldToLines
        // once the lines exist.
        Fld* f = addFld(&blocks_, {kFieldLeft, 100, kFieldLeft, 100}, 1);
        f->attr.classCode = kClassText;
        f->attr.areaType = kAreaText;
        f->attr.direction = direction;
        f->attr.splitAtIndentation = 1;
        f->attr.splitAtLineSize = 1;
        f->charWidth = kCharWidth, f->charHeight = kCharHeight, f->charGap = kGap, f->lineHeight = kLineHeight;
        int top = 100, id = 0;
        for (const LineSpec& spec : lines) {
            const int left = kFieldLeft + spec.indent * (kCharWidth + kGap);
            // The line starts one pixel wide and its right edge follows each added box: ten boxes
            // from 100 end at 335.
            FldLine* l = addLine(&f->lines, {left, top, left, top + spec.height - 1}, ++id);
            for (int i = 0; i < spec.boxes; ++i) {
                const int x = left + i * (kCharWidth + kGap);
                addRecg(&l->text, {x, top, x + kCharWidth - 1, top + spec.height - 1}, i);
                l->right = x + kCharWidth - 1;
            }
            top += spec.height + kLineSpace;
        }
        refitFldToLines(f);
        return f;
    }

    // The line ids of each field of the list.
    std::vector<std::vector<int>> paragraphs() const {
        std::vector<std::vector<int>> out;
        // The list is a ring whose head holds no field, so the walk ends on returning to the head.
        // It needs a list already made by field().
        for (const Fld* f = blocks_->next; f != blocks_; f = f->next) out.push_back(lineIds(f->lines));
        return out;
    }

    Fld* blocks_ = nullptr;
};

using Paragraphs = std::vector<std::vector<int>>;

TEST_F(ParagraphsTest, IndentationStartsParagraphs) {
    struct Case {
        const char* name;
        std::vector<int> indents;
        Paragraphs expected;
    };
    const Case cases[] = {
        {"two lines never split", {0, 2}, {{1, 2}}},
        {"an indented second line splits once", {0, 2, 0, 0}, {{1}, {2, 3, 4}}},
        {"indented pairs make three paragraphs", {0, 0, 1, 1, 0}, {{1, 2}, {3, 4}, {5}}},
        {"even lines stay together", {0, 0, 0, 0}, {{1, 2, 3, 4}}},
        {"a first-line indent starts each paragraph", {1, 0, 0, 1, 0, 0}, {{1, 2, 3}, {4, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LineSpec> lines;
        for (int indent : c.indents) lines.push_back({indent});
        field(lines);
        classifyLines(blocks_);
        ASSERT_EQ(splitAtIndentation(blocks_), 1);
        EXPECT_EQ(paragraphs(), c.expected);
        // Builds the ids 1 to n for n expected paragraphs, so a split that left a gap or a
        // repeated number would fail.
        EXPECT_EQ(fldIds(blocks_), [&] {
            std::vector<int> orders;
            for (std::size_t i = 1; i <= c.expected.size(); ++i) orders.push_back(static_cast<int>(i));
            return orders;
        }()) << "the fields are renumbered";
        // Without this the next case's field would join the same list and paragraphs() would
        // return both.
        freeFldList(&blocks_);
    }
}

TEST_F(ParagraphsTest, ASplitFieldKeepsItsAttributesAndFitsItsLines) {
    Fld* f = field({{0}, {2}, {0}, {0}});
    // These are set before the split, so finding them on the second field shows that they were
    // carried over.
    f->attr.language = 7;
    f->hAlign = 2;
    classifyLines(blocks_);
    ASSERT_EQ(splitAtIndentation(blocks_), 1);
    const Fld* first = blocks_->next;
    const Fld* second = first->next;
    // If nothing was split, second would be the list head and the checks below would read a record
    // that is no field.
    ASSERT_NE(second, blocks_);
    EXPECT_EQ(second->attr.language, 7);
    EXPECT_EQ(second->hAlign, 2);
    EXPECT_EQ(second->charWidth, kCharWidth);
    // Lines are 20 high and 25 apart, so the first field should end at 119 and the second start at
    // 125.
    EXPECT_EQ(first->bottom, first->lines->next->bottom) << "the first field ends with its own line";
    EXPECT_EQ(second->top, second->lines->next->top);
    EXPECT_EQ(second->exclusions, nullptr);
    expectWellLinked(blocks_);
    expectWellLinked(first->lines);
    expectWellLinked(second->lines);
}

TEST_F(ParagraphsTest, AHeadingOverBodyTextIsItsOwnField) {
    struct Case {
        const char* name;
        std::vector<LineSpec> lines;
        Paragraphs expected;
    };
    // Against body lines of 20, a height of 30 is 1.5 times and splits, while 24 is 1.2 times and
    // does not.
    const Case cases[] = {
        {"a heading half again as high", {{0, 30}, {0}, {0}}, {{1}, {2, 3}}},
        {"lines of almost the same size", {{0, 24}, {0}, {0}}, {{1, 2, 3}}},
        {"a heading between paragraphs", {{0}, {0}, {0, 30}, {0}, {0}}, {{1, 2}, {3}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field(c.lines);
        classifyLines(blocks_);
        ASSERT_EQ(splitAtLineSize(blocks_), 1);
        EXPECT_EQ(paragraphs(), c.expected);
        freeFldList(&blocks_);
    }
}

TEST_F(ParagraphsTest, ASingleColumnOrAFieldWithoutTheOptionIsNotSplit) {
    // The tall first line and the indented third one give both splits a reason to act, so an
    // unchanged field shows that they were held back.
    Fld* f = field({{0, 30}, {0}, {2}, {0}});
    // Both split options are still on here, so the flag alone must prevent the splits. Below it is
    // cleared and the options are turned off instead, which tests each condition by itself.
    f->attr.directionFlag = 1;
    classifyLines(blocks_);
    splitAtIndentation(blocks_);
    splitAtLineSize(blocks_);
    EXPECT_EQ(paragraphs(), (Paragraphs{{1, 2, 3, 4}}));
    f->attr.directionFlag = 0;
    f->attr.splitAtIndentation = 0;
    f->attr.splitAtLineSize = 0;
    splitAtIndentation(blocks_);
    splitAtLineSize(blocks_);
    EXPECT_EQ(paragraphs(), (Paragraphs{{1, 2, 3, 4}}));
}

TEST_F(ParagraphsTest, LinesAreTallOrdinaryOrRuby) {
    // A small line just above a line twice its height: ruby over its base.
    Fld* f = field({{0, 10}, {0}, {0, 30}});
    classifyLines(blocks_);
    std::vector<int> kinds;
    for (const FldLine* l = f->lines->next; l != f->lines; l = l->next) kinds.push_back(l->flag);
    // The heights 10, 20 and 30 meet a character height of 20: the first is half the line below
    // it, the last 1.5 times the character height.
    EXPECT_EQ(kinds, (std::vector<int>{kRubyLine, kOrdinaryLine, kTallLine}));
}

TEST_F(ParagraphsTest, ARubyLineBeforeAnIndentedLineTakesTheSplit) {
    // Lines: body, body, ruby over an indented line, body.
    field({{0}, {0}, {1, 10}, {1}, {0}});
    classifyLines(blocks_);
    // Confirms that the third line really is ruby, as otherwise the split below would prove
    // nothing about ruby lines.
    ASSERT_EQ(blocks_->next->lines->next->next->next->flag, kRubyLine);
    ASSERT_EQ(splitAtIndentation(blocks_), 1);
    EXPECT_EQ(paragraphs()[0], (std::vector<int>{1, 2})) << "the ruby line goes with the line under it";
}

TEST_F(ParagraphsTest, IndentIsCountedInCharacterPitches) {
    Fld* f = field({{0}, {3}, {0}});
    const FldLine* second = f->lines->next->next;
    EXPECT_EQ(lineIndentH(*f, *f->lines->next), 0);
    // The line starts at 172, and (172 - 100) / 24 is 3.
    EXPECT_EQ(lineIndentH(*f, *second), 3);
    EXPECT_DOUBLE_EQ(lineWidthVariation(Fld{}), 0.0);
}

}  // namespace
