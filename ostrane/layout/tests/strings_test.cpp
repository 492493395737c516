// Character boxes to strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/lines/layout_strings.h"
#include "morvash_testing.h"
#include "layout/lines/strings_area_classifier.h"
#include "strings_fixture.h"

namespace {

using namespace strings_test;
using Picture = std::vector<std::string>;

// The allowance a string of one character height may bridge, px: more than
// the typewriter gap, less than a space.
constexpr int kAllowance = 20;

// Every test works on lists of the shared context, so a test that runs several cases must empty
// the lists it filled before the next case starts.
class BuildStringsTest : public LayoutTest {
protected:
    // Draws the page into the outline list, builds the strings and draws the list back as a
    // picture with one letter per string. It appends to what the list already holds and leaves the
    // strings there, so the caller releases them before a second call.
    Picture stringsOf(const Picture& page) {
        addPicture(&list(ostrane::outlines), page);
        EXPECT_EQ(ostrane::buildStrings(context, kAllowance), 1);
        // Counted one level down, among the members of the strings: a box that was dropped or left
        // outside a string shows up here by number, apart from the comparison of pictures.
        EXPECT_EQ(countBoxes(list(ostrane::outlines), 1), boxesIn(page)) << "boxes lost";
        return drawPicture(list(ostrane::outlines), 1, page);
    }
    // Any character but a space stands for one box, so a dot counts like a full box: "###." over
    // "##" gives 6.
    static int boxesIn(const Picture& page) {
        int n = 0;
        for (const std::string& row : page) n += static_cast<int>(row.size() - std::count(row.begin(), row.end(), ' '));
        return n;
    }
};

// Both pictures have the same layout: page marks where boxes stand, strings has in each place the
// letter of the string that must own the box.
struct PictureCase {
    const char* name;
    Picture page;
    Picture strings;
};

TEST_F(BuildStringsTest, TypewriterPages) {
    const PictureCase cases[] = {
        {"words split at a space", {"### ##"}, {"aaa bb"}},
        {"lines that touch stay apart", {"#####", "#####"}, {"aaaaa", "bbbbb"}},
        {"a column gap", {"###   ###", "###   ###"}, {"aaa   bbb", "ccc   ddd"}},
        // the dot's own centre band lies within the line
        {"a dot at the foot of a line joins it", {"###.", "##"}, {"aaaa", "bb"}},
        {"equal keys keep one string per line", {"# # #", "# # #"}, {"a b c", "d e f"}},
    };
    for (const PictureCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stringsOf(row.page), row.strings);
        // Without this the next case's boxes would be added to the strings of this one.
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(BuildStringsTest, EmptyListChangesNothing) {
    // An empty list comes in two states, and both must succeed: as the fixture leaves it, and
    // after ensureOutlineList has prepared it.
    EXPECT_EQ(ostrane::buildStrings(context, kAllowance), 1);
    ostrane::ensureOutlineList(&list(ostrane::outlines));
    EXPECT_EQ(ostrane::buildStrings(context, kAllowance), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 0);
}

// Even a lone box moves one level down and gets a string above it, so later code can rely on
// members being there. The box keeps its edges and its mark on the way.
TEST_F(BuildStringsTest, SingleBoxBecomesAStringOfOneMember) {
    appendOutlineList(&list(ostrane::outlines), {10, 20, 29, 49}, 7);
    ASSERT_EQ(ostrane::buildStrings(context, kAllowance), 1);
    const auto strings = records(list(ostrane::outlines));
    ASSERT_EQ(strings.size(), 1u);
    const auto members = records(strings[0]->subOutlines);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->left, 10);
    EXPECT_EQ(members[0]->top, 20);
    EXPECT_EQ(members[0]->right, 29);
    EXPECT_EQ(members[0]->bottom, 49);
    EXPECT_EQ(members[0]->mark, 7);
}

// Two boxes of one height side by side, `gap` px of white between them.
struct GapCase {
    const char* name;
    int height;
    int gap;
    bool joined;
};

// The allowance scales with the height of the string relative to the character height, within 60 %
// to 150 %. Twice the height would give 40 but is held at 30, so 29 px of white join and 30 do
// not; a quarter of the height is raised to 12, so 11 px join and 12 do not.
TEST_F(BuildStringsTest, AllowedGapFollowsTheStringHeight) {
    const GapCase cases[] = {
        {"one character high: the allowance", kBoxHeight, kAllowance - 1, true},
        {"one pixel beyond the allowance", kBoxHeight, kAllowance, false},
        {"twice as high: clamped to 150 %", 2 * kBoxHeight, kAllowance * 150 / 100 - 1, true},
        {"twice as high, one pixel more", 2 * kBoxHeight, kAllowance * 150 / 100, false},
        {"a quarter high: raised to 60 %", kBoxHeight / 4, kAllowance * 60 / 100 - 1, true},
        {"a quarter high, one pixel more", kBoxHeight / 4, kAllowance * 60 / 100, false},
    };
    for (const GapCase& row : cases) {
        SCOPED_TRACE(row.name);
        // C.left <= group.right + g joins: a white gap of g - 1 px.
        appendOutlineList(&list(ostrane::outlines), {0, 0, 19, row.height - 1});
        // Edges are inclusive: the first box ends at 19, so a left edge at 20 + gap leaves exactly
        // gap white columns.
        appendOutlineList(&list(ostrane::outlines), {20 + row.gap, 0, 39 + row.gap, row.height - 1});
        ASSERT_EQ(ostrane::buildStrings(context, kAllowance), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.joined ? 1 : 2);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

struct SeparatorCase {
    const char* name;
    int separatorHeight;
    std::int16_t mark;
    int strings;
};

// A separator counts from three times the height of the two boxes' union, here 90 px, and mark 1
// lifts that limit. At 89 px it still runs from -30 to 58, past both boxes, so only its height or
// mark can decide the result.
TEST_F(BuildStringsTest, TallVerticalSeparatorKeepsBoxesApart) {
    const SeparatorCase cases[] = {
        {"three times the union", 3 * kBoxHeight, 0, 2},
        {"shorter: ignored", 3 * kBoxHeight - 1, 0, 1},
        {"shorter but marked 1", 3 * kBoxHeight - 1, 1, 2},
    };
    for (const SeparatorCase& row : cases) {
        SCOPED_TRACE(row.name);
        addPicture(&list(ostrane::outlines), {"##"});
        const int x = kBoxWidth + 1;  // in the 4 px between the boxes
        appendOutlineList(&list(ostrane::vSeparators), {x, -30, x, -30 + row.separatorHeight - 1}, row.mark);
        ASSERT_EQ(ostrane::buildStrings(context, kAllowance), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.strings);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::vSeparators));
    }
}

TEST_F(BuildStringsTest, MissingCharacterHeightIsTwelvePercentOfTheResolution) {
    // Zero means no measured height. buildStrings then derives one from the resolution and stores
    // it in the context, where the last check reads it.
    context.charHeight = 0;
    EXPECT_EQ(stringsOf({"## ##"}), (Picture{"aa bb"}));
    EXPECT_EQ(context.charHeight, 30);  // trunc(250 x 0.04 x 3)
}

// Calls the chaining steps one by one instead of buildStrings, to show which of them joins the
// boxes. They stand only 4 px apart, so the gap is not what keeps them separate.
TEST_F(BuildStringsTest, VeryTallBoxesJoinOnlyAcrossBands) {
    const int tall = 10 * kBoxHeight + 5;
    for (int i = 0; i < 2; ++i) appendOutlineList(&list(ostrane::outlines), {i * 24, 0, i * 24 + 19, tall});
    // In a ring of two records the head's next and prev are the two boxes; each gets a member by
    // hand, as buildStrings is not there to do it.
    for (Outline* r : {list(ostrane::outlines)->next, list(ostrane::outlines)->prev}) {
        ASSERT_NE(ostrane::createOutline(&r->subOutlines), nullptr);
    }
    // Neighbouring bands overlap, but none reaches row 305, where both boxes end.
    const int bands[][2] = {{0, 45}, {30, 75}, {60, 105}, {90, 150}, {132, 300}};
    for (const auto& band : bands) ASSERT_EQ(ostrane::chainStringsInBand(context, kAllowance, band[0], band[1]), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 2);
    ASSERT_EQ(ostrane::chainStringsAcrossBands(context, kAllowance), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1);
}

// The accent lies within the character's width with 4 white rows between them, so only the area
// type differs between the two runs.
TEST_F(BuildStringsTest, AccentOverACharacterJoinsItInTablesOnly) {
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "table" : "text");
        context.attr.areaType = table ? kAreaTable : kAreaText;
        appendOutlineList(&list(ostrane::outlines), {0, 10, 19, 29});  // character
        appendOutlineList(&list(ostrane::outlines), {8, 2, 11, 5});    // accent: union 28 px high, below H
        ASSERT_EQ(ostrane::buildStrings(context, kAllowance), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), table ? 1 : 2);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

// Answers every rectangle with one kind.
std::int16_t answeredKind = 0;
// The classifier is a plain function pointer and can carry no state, so the answer comes from
// answeredKind, set before each run. The two double results stay unwritten.
int fakeClassifier(std::int16_t* kind, const CPICT_INFO*, const ostrane::LayoutRect&, double*, double*) {
    *kind = answeredKind;
    return 1;
}

struct SetAsideCase {
    const char* name;
    Rect picture;
    std::int16_t kind;  // the classifier's answer; 0: no classifier
    bool attached;
};

// Reach and height decide for a picture of ordinary width; a wide one, here 100 px by 30, joins
// only if a classifier calls it text.
TEST_F(BuildStringsTest, SetAsidePicturesOfStringHeightJoinTheString) {
    const SetAsideCase cases[] = {
        // the string "###" ends at 67 and reaches 12 px (0.4 of its height)
        {"within reach", {79, 0, 98, 29}, 0, true},
        {"one pixel too far", {80, 0, 99, 29}, 0, false},
        {"twice as high", {79, 0, 98, 59}, 0, false},
        {"wide, no classifier", {79, 0, 178, 29}, 0, false},
        {"wide, text", {79, 0, 178, 29}, ostrane::kAreaKindText, true},
        {"wide, picture", {79, 0, 178, 29}, 101, false},
    };
    for (const SetAsideCase& row : cases) {
        SCOPED_TRACE(row.name);
        answeredKind = row.kind;
        // The classifier is set outside the context, so the fixture's lists do not carry it; the
        // previous one is kept and put back after the case.
        const auto previous = ostrane::setStringAreaClassifier(row.kind != 0 ? fakeClassifier : nullptr);
        addPicture(&list(ostrane::outlines), {"###"});
        appendOutlineList(&list(ostrane::pictures), row.picture);
        ASSERT_EQ(ostrane::buildStrings(context, kAllowance), 1);
        ASSERT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1);
        // An attached picture is moved, not copied: the string grows from 3 members to 4 and the
        // picture list becomes empty.
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)->next->subOutlines), row.attached ? 4 : 3);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::pictures)), row.attached ? 0 : 1);
        ostrane::setStringAreaClassifier(previous);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::pictures));
    }
}

// Once the picture is attached the string ends at 98 instead of 67, which leaves 4 px of white
// before the box at 103. The strings must therefore be chained again after attaching: 3 boxes, the
// picture and the last box make 5 members.
TEST_F(BuildStringsTest, AttachedPictureBringsInTheStringBeyondIt) {
    addPicture(&list(ostrane::outlines), {"###"});
    appendOutlineList(&list(ostrane::pictures), {79, 0, 98, 29});
    appendOutlineList(&list(ostrane::outlines), {103, 0, 122, 29});  // 36 px from "###": too far to chain
    ASSERT_EQ(ostrane::buildStrings(context, kAllowance), 1);
    ASSERT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)->next->subOutlines), 5);
    EXPECT_EQ(list(ostrane::outlines)->next->right, 122);
}

TEST_F(BuildStringsTest, OutOfMemoryAtAnyAllocationLosesNoBox) {
    const Picture page = {"### ##.", "#####", "#  #"};
    // Fails the first allocation, then the second, and so on; the loop ends when n lies beyond the
    // last allocation and buildStrings succeeds.
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        addPicture(&list(ostrane::outlines), page);
        morvash::failAllocationAt(n);
        const int result = ostrane::buildStrings(context, kAllowance);
        // Switched off at once, so that the counting below and the next page's boxes are not hit.
        morvash::failAllocationAt(0);
        int boxes = 0;
        for (const Outline* s : records(list(ostrane::outlines))) {
            // After a failure some boxes may not have a string yet; such a record has no members
            // and counts as the one box it is.
            boxes += std::max(ostrane::countOutlines(s->subOutlines), 1);
        }
        EXPECT_EQ(boxes, boxesIn(page));
        ostrane::releaseOutlines(&list(ostrane::outlines));
        if (result == 1) break;
        ASSERT_EQ(result, ostrane::kOutOfMemory);
    }
}

}  // namespace
