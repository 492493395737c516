// Rules that the characters along them touch: drawn lines of characters with
// an underline (or a side line of a column) against their look-alikes that
// must stay whole: a dash between characters or after a letter, a line struck
// through them, a frame round them, a short underline, and letters joined
// along a baseline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/components/outline_extract.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "morvash_testing.h"  // for failAllocationAt
#include "records/outline.h"
#include "records/status.h"
#include "testing/bit_image_fixture.h"
#include "testing/leak_check.h"

namespace ostrane {
namespace {

// Characters of 40 x 40 pixels at a pitch of 44, text from across 50 to 89.
constexpr int kChar = 40;
constexpr int kPitch = 44;
constexpr int kStart = 20;
constexpr int kTextTop = 50;
constexpr int kTextBottom = 89;
constexpr int kStroke = 4;
// The skewed underline drops a pixel every this many pixels along.
constexpr int kSkewRun = 12;

enum class Drawing {
    underline,             // six characters standing on a rule that touches their legs
    raggedUnderline,       // the same with a pixel more under the rule where the legs touch it
    skewedUnderline,       // the same on a page skewed by about 5 degrees, the first character's thick
                           // bottom stroke lying on the rule
    crossingDescender,     // the same, one leg going on through the rule
    dashBetween,           // a character, a dash two characters long at mid-height, a character
    struckThrough,         // six characters with a rule through their middle
    shortUnderline,        // two characters on a rule two characters long
    oneCharUnderline,      // one character on a rule one character long
    joinedBottomBars,      // two characters whose full-width bottom bars a coarse scan joined (上陸)
    frame,                 // a frame round six characters that touch it
    joinedBaseline,        // six letters whose wide feet meet along their baseline
    letterWithDash,        // a ring with a high bar that goes on as a dash three characters long
};

struct Case {
    const char* name;
    Drawing drawing;
    bool vertical;  // the rule runs down the right side of a column
    bool cut;
};

class TouchingRulesTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        createLayoutContext(context);
        context.image = image.info();
        context.areaRect = context.extractRect = {0, 0, 399, 399};
        context.charWidth = context.charHeight = kChar;
    }
    void TearDown() override {
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }

    // Fills along a1..a2 and across c1..c2 (inclusive) of the page's text direction.
    void fill(bool vertical, int a1, int c1, int a2, int c2) {
        if (vertical) image.fill(c1, a1, c2, a2);
        else image.fill(a1, c1, a2, c2);
    }
    bool black(bool vertical, int along, int across) const {
        return vertical ? image.black(across, along) : image.black(along, across);
    }
    // A character with a dot on top, a bar and two legs down to the text's bottom.
    void character(bool vertical, int left, int legBottom = kTextBottom) {
        fill(vertical, left + 18, kTextTop, left + 21, kTextTop + 9);
        fill(vertical, left + 2, kTextTop + 10, left + 37, kTextTop + 10 + kStroke - 1);
        fill(vertical, left + 8, kTextTop + 10, left + 8 + kStroke - 1, kTextBottom);
        fill(vertical, left + 28, kTextTop + 10, left + 28 + kStroke - 1, legBottom);
    }
    int charLeft(int i) const { return kStart + i * kPitch; }
    // The first pixel of the underline across at `along`.
    static int ruleTopAt(Drawing drawing, int along) {
        return kTextBottom + 1 + (drawing == Drawing::skewedUnderline ? (along - kStart) / kSkewRun : 0);
    }

    // Draws the case; returns how many characters it holds.
    int draw(const Case& c) {
        const bool v = c.vertical;
        const int ruleTop = kTextBottom + 1, ruleBottom = kTextBottom + kStroke;
        switch (c.drawing) {
        case Drawing::skewedUnderline:
            // The characters stand upright; their legs reach down to the rule.
            for (int i = 0; i < 6; ++i) {
                character(v, charLeft(i));
                for (const int leg : {charLeft(i) + 8, charLeft(i) + 28})
                    fill(v, leg, kTextBottom, leg + kStroke - 1, ruleTopAt(c.drawing, leg) - 1);
            }
            for (int along = kStart - 2; along <= charLeft(5) + kChar + 1; ++along) {
                const int top = ruleTopAt(c.drawing, along);
                fill(v, along, top, along, top + kStroke - 1);
                // Rule and stroke together are too thick for a rule: the rule is
                // followed from beyond them, along its slope.
                if (along >= charLeft(0) && along < charLeft(0) + kChar) fill(v, along, top - 8, along, top - 1);
            }
            return 6;
        case Drawing::underline:
        case Drawing::raggedUnderline:
        case Drawing::crossingDescender:
            for (int i = 0; i < 6; ++i) {
                const bool descender = c.drawing == Drawing::crossingDescender && i == 2;
                character(v, charLeft(i), descender ? ruleBottom + 8 : kTextBottom);
                // A blurred scan's rule is a pixel thicker in places.
                if (c.drawing == Drawing::raggedUnderline) {
                    fill(v, charLeft(i) + 8, ruleBottom + 1, charLeft(i) + 11, ruleBottom + 1);
                    fill(v, charLeft(i) + 28, ruleBottom + 1, charLeft(i) + 31, ruleBottom + 1);
                }
            }
            fill(v, kStart - 2, ruleTop, charLeft(5) + kChar + 1, ruleBottom);
            return 6;
        case Drawing::dashBetween:
            character(v, charLeft(0));
            character(v, charLeft(3));
            fill(v, charLeft(0) + kChar - 3, 70, charLeft(3) + 3, 70 + kStroke - 1);
            return 2;
        case Drawing::struckThrough:
            for (int i = 0; i < 6; ++i) character(v, charLeft(i));
            fill(v, kStart - 2, 72, charLeft(5) + kChar + 1, 72 + kStroke - 1);
            return 6;
        case Drawing::shortUnderline:
            for (int i = 0; i < 2; ++i) character(v, charLeft(i));
            fill(v, kStart - 2, ruleTop, charLeft(1) + kChar + 1, ruleBottom);
            return 2;
        case Drawing::oneCharUnderline:
            character(v, charLeft(0));
            fill(v, kStart - 2, ruleTop, charLeft(0) + kChar + 1, ruleBottom);
            return 1;
        case Drawing::joinedBottomBars:
            for (int i = 0; i < 2; ++i) {
                character(v, charLeft(i));
                fill(v, charLeft(i), kTextBottom - kStroke + 1, charLeft(i) + kPitch - 1, kTextBottom);
            }
            return 2;
        case Drawing::frame:
            for (int i = 0; i < 6; ++i) character(v, charLeft(i));
            fill(v, kStart - 6, kTextTop - 4, charLeft(5) + kChar + 5, kTextTop - 1);
            fill(v, kStart - 6, ruleTop, charLeft(5) + kChar + 5, ruleBottom);
            fill(v, kStart - 6, kTextTop - 4, kStart - 3, ruleBottom);
            fill(v, charLeft(5) + kChar + 2, kTextTop - 4, charLeft(5) + kChar + 5, ruleBottom);
            return 6;
        case Drawing::letterWithDash:
            fill(v, kStart, kTextTop, kStart + kChar - 1, kTextTop + kStroke - 1);
            fill(v, kStart, kTextBottom - kStroke + 1, kStart + kChar - 1, kTextBottom);
            fill(v, kStart, kTextTop, kStart + kStroke - 1, kTextBottom);
            fill(v, kStart + kChar - kStroke, kTextTop, kStart + kChar - 1, kTextBottom);
            fill(v, kStart, kTextTop + 10, kStart + 3 * kChar + kChar / 2, kTextTop + 10 + kStroke - 1);
            return 1;
        case Drawing::joinedBaseline:
            for (int i = 0; i < 6; ++i) {
                fill(v, charLeft(i) + 8, kTextTop + 10, charLeft(i) + 31, kTextBottom - 6);
                fill(v, charLeft(i), kTextBottom - 5, charLeft(i) + kPitch - 1, kTextBottom);
            }
            return 6;
        }
        return 0;
    }

    // Draws the case, cuts the rules along its text and checks what is left:
    // the case's ink untouched, or one component a character with the rule gone.
    void expectCutOrKept(const Case& c) {
        image.clear();
        releaseOutlines(&context.outlineLists[outlines]);
        const int characters = draw(c);
        ASSERT_EQ(extractOutlines(&context.outlineLists[outlines], image.info(), context.extractRect, 1,
                                  layoutThresholds[minComponentSize], 1000000, 1),
                  kSuccess);
        const std::vector<LayoutRect> before = components();
        const int ink = image.blackCount();
        ASSERT_EQ(cutRulesAlongText(context, nullptr), kSuccess);
        const std::vector<LayoutRect> after = components();
        if (!c.cut) {
            EXPECT_EQ(image.blackCount(), ink) << "nothing is cut";
            EXPECT_EQ(after.size(), before.size());
            return;
        }
        // One component a character, none longer than a character, nothing
        // left of the rule between the characters.
        EXPECT_EQ(static_cast<int>(after.size()), characters);
        for (const LayoutRect& r : after) {
            const int along = c.vertical ? r.bottom - r.top + 1 : r.right - r.left + 1;
            EXPECT_LE(along, kChar) << "a component still runs along the rule";
        }
        for (int i = 0; i + 1 < characters; ++i) {
            const int gap = charLeft(i) + kChar + 1;
            EXPECT_FALSE(black(c.vertical, gap, ruleTopAt(c.drawing, gap) + 1))
                << "the rule is left between characters " << i;
        }
        // Nothing of the rule is left under it, where no stroke goes through.
        for (int along = kStart - 2; along <= charLeft(5) + kChar + 1; ++along) {
            if (c.drawing == Drawing::crossingDescender && along >= charLeft(2) + 28 && along <= charLeft(2) + 31)
                continue;
            const int top = ruleTopAt(c.drawing, along);
            for (int across = top; across <= top + kStroke; ++across)
                ASSERT_FALSE(black(c.vertical, along, across)) << "the rule is left at " << along << ',' << across;
        }
        if (c.drawing == Drawing::crossingDescender) {
            // The leg through the rule stays whole, and its character reaches below the rule.
            const int leg = charLeft(2) + 29;
            for (int across = kTextBottom; across <= kTextBottom + kStroke + 8; ++across)
                EXPECT_TRUE(black(c.vertical, leg, across)) << "the descender is broken at " << across;
            bool below = false;
            for (const LayoutRect& r : after)
                below = below || (c.vertical ? r.right : r.bottom) > kTextBottom + kStroke;
            EXPECT_TRUE(below);
        }
    }

    std::vector<LayoutRect> components() const {
        std::vector<LayoutRect> boxes;
        const Outline* head = context.outlineLists[outlines];
        for (const Outline* o = head ? head->next : nullptr; o != nullptr && o != head; o = o->next)
            boxes.push_back({o->left, o->top, o->right, o->bottom});
        return boxes;
    }

    BitImage image{400, 400};
    LayoutContext context{};
};

TEST_F(TouchingRulesTest, rulesAlongTextAreCutAndLookAlikesStay) {
    const Case cases[] = {
        {"underline", Drawing::underline, false, true},
        {"side line of a column", Drawing::underline, true, true},
        {"ragged underline", Drawing::raggedUnderline, false, true},
        {"skewed underline", Drawing::skewedUnderline, false, true},
        {"skewed side line of a column", Drawing::skewedUnderline, true, true},
        {"descender through the underline", Drawing::crossingDescender, false, true},
        {"dash between characters", Drawing::dashBetween, false, false},
        {"dash between characters of a column", Drawing::dashBetween, true, false},
        {"struck through", Drawing::struckThrough, false, false},
        {"underline of two characters", Drawing::shortUnderline, false, false},
        {"frame round a line", Drawing::frame, false, false},
        {"letters joined along their baseline", Drawing::joinedBaseline, false, false},
        {"dash going on from a letter's bar", Drawing::letterWithDash, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCutOrKept(c);
    }
}

// On a page whose measured character size (36) is below its ideographs'
// height (40), as kana and punctuation make it, a word of one or two
// characters standing on its underline is a full character above the rule:
// the rule is cut. The joined bottom bars of two characters lie within the
// characters' height and stay, and so do short rules under Latin letters
// (E, L and Z stand on full rows), in an area whose script is not yet known,
// and beside a short column.
TEST_F(TouchingRulesTest, shortUnderlinesOfJapaneseWordsAreCut) {
    constexpr int kMeasuredSize = 36;
    context.charWidth = context.charHeight = kMeasuredSize;
    enum class Script { japanese, latin, notYetKnown };
    struct ShortCase {
        Case drawn;
        Script script;
    };
    const ShortCase cases[] = {
        {{"underline of two characters", Drawing::shortUnderline, false, true}, Script::japanese},
        {{"underline of one character", Drawing::oneCharUnderline, false, true}, Script::japanese},
        {{"joined bottom bars of two characters", Drawing::joinedBottomBars, false, false}, Script::japanese},
        {{"underline of two letters", Drawing::shortUnderline, false, false}, Script::latin},
        {{"underline in an area not yet probed", Drawing::shortUnderline, false, false}, Script::notYetKnown},
        {{"side line of a column two characters long", Drawing::shortUnderline, true, false}, Script::japanese},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.drawn.name);
        context.attr.language = c.script == Script::latin ? kLanguageEnglish : 0;
        context.attr.detectLanguage = c.script == Script::notYetKnown ? 1 : 0;
        expectCutOrKept(c.drawn);
    }
}

TEST_F(TouchingRulesTest, memoryShortageLeavesTheListWhole) {
    draw({"underline", Drawing::underline, false, true});
    ASSERT_EQ(extractOutlines(&context.outlineLists[outlines], image.info(), context.extractRect, 1,
                              layoutThresholds[minComponentSize], 1000000, 1),
              kSuccess);
    morvash::failAllocationAt(1);
    EXPECT_EQ(cutRulesAlongText(context, nullptr), kOutOfMemory);
    morvash::failAllocationAt(0);
    // The list is still a list: every record can be walked and released.
    EXPECT_GE(countOutlines(context.outlineLists[outlines]), 0);
}

}  // namespace
}  // namespace ostrane
