// Area measurement: character metrics and the writing-direction decision.
#include "layout/area_measure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/outline.h"
#include "layout/driver/driver_services.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "testing/leak_check.h"

namespace ostrane {
namespace {

// Checks how an area is measured and how its script is probed, working from lists of character
// boxes; no test draws into the image. The fixture joins a page image to a layout context, and
// addCharacters fills the context's outline list. A test then sets the area, its attributes or the
// character size and calls measureArea or probeLatinScript. The probe tests also swap the
// recognition service for readScripted, which takes its answers from the global scriptedReads, so
// both have to be set before the call.
class AreaMeasureTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 400);
        createLayoutContext(context);
        context.image = image.info();
    }
    void TearDown() override {
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }
    // Rows of 30 x 30 characters, 6 px apart, 20 px between rows.
    void addCharacters(int rows, int columns) {
        // Edges are inclusive: right = left + 29 makes a box 30 wide, and a pitch of 36 leaves 6
        // px to the next one. With 8 rows of 20 the last box ends at 723 across and 389 down,
        // inside the 1000 x 1000 areas.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                Outline* o = createOutline(&context.outlineLists[outlines]);
                o->left = 10 + c * 36;
                o->top = 10 + r * 50;
                o->right = o->left + 29;
                o->bottom = o->top + 29;
            }
        }
    }

    BitImage image{1600, 1600};
    LayoutContext context{};
};

TEST_F(AreaMeasureTest, directionFollowsTypeShapeAndScript) {
    struct Case {
        const char* name;
        std::uint8_t areaType, direction, multilingual;
        LayoutRect rect;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"table 1000 x 200 deciding: horizontal by shape, as 0", 255, 4, 0, {0, 0, 999, 199}, 0},
        {"text 100 x 1200 deciding: vertical by shape, stays 3", 2, 4, 0, {0, 0, 99, 1199}, 3},
        {"alphabetic area deciding: horizontal at once", 0, 4, 1, {0, 0, 999, 999}, 0},
        {"given vertical stays", 0, 1, 0, {0, 0, 999, 999}, 1},
        {"wide gaps between rows: horizontal decided", 0, 4, 0, {0, 0, 999, 999}, 2},
        {"decided horizontal of a table becomes 0", 255, 2, 0, {0, 0, 999, 999}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied context, so the boxes and the decided direction of the
        // case before cannot leak into it. The attributes are set after the clearing for the same
        // reason.
        clearLayoutContext(context);
        addCharacters(8, 20);
        context.attr.areaType = c.areaType;
        context.attr.direction = c.direction;
        context.attr.multilingual = c.multilingual;
        context.areaRect = c.rect;
        ASSERT_EQ(measureArea(context, c.rect), 1);
        EXPECT_EQ(context.attr.direction, c.expected);
        EXPECT_EQ(context.charWidth, 30);
        EXPECT_EQ(context.charHeight, 30);
        EXPECT_EQ(context.outlineLists[outlines]->next->classCode, -1);
    }
}

// No box is added, so the outline list is still null when measureArea runs; 0 sets this outcome
// apart from the 1 of a measured area.
TEST_F(AreaMeasureTest, areaWithoutComponentsMeasuresNothing) {
    context.areaRect = {0, 0, 999, 999};
    EXPECT_EQ(measureArea(context, context.areaRect), 0);
    EXPECT_EQ(context.outlineLists[outlines], nullptr);
}

// The script probe reads the character-sized boxes in turn; each answer
// comes from the script of the case.
struct ScriptedReads {
    std::vector<BoxCandidates> answers;
    std::size_t next = 0;
    bool fail = false;
};
// Global because readScripted is a plain function whose parameters leave no room for a script.
ScriptedReads scriptedReads;

int readScripted(const CPICT_INFO*, const LayoutRect&, const FldAttr&, BoxCandidates* out) {
    // A failing read leaves both the output and the position in the script as they were.
    if (scriptedReads.fail) return 0;
    // Answers repeat in a cycle: two answers over six boxes are given three times each. An empty
    // script yields default candidates and does not advance next.
    const ScriptedReads& s = scriptedReads;
    *out = s.answers.empty() ? BoxCandidates{} : s.answers[scriptedReads.next++ % s.answers.size()];
    return 1;
}

BoxCandidates answer(std::uint16_t code, std::int16_t score = 500) {
    BoxCandidates c;
    c.count = 1;
    c.codes[0] = code;
    c.scores[0] = score;
    return c;
}

TEST_F(AreaMeasureTest, latinProbeTalliesTheAnswersByScript) {
    constexpr std::uint16_t kA = 0x8260, kKanji = 0x88A0, kDigit = 0x8250, kRoundO = 0x826E, kSymbol = 0x8141;
    // The first candidate, 0x82A0, scores 500 and the Latin one 700, so the case depends on the
    // second candidate being considered.
    BoxCandidates secondLatin = answer(0x82A0);
    secondLatin.count = 2;
    secondLatin.codes[1] = 0x8281;
    secondLatin.scores[1] = 700;
    struct Case {
        const char* name;
        int boxes;
        std::vector<BoxCandidates> answers;
        bool fail;
        int expected;
    };
    // The cycle decides the tallies. Eight boxes over four answers give two Latin and two kanji
    // that count, four in all; ten boxes over kanji, kanji, Latin give seven against three.
    const Case cases[] = {
        {"four Latin and a kanji: 4 / 5 is enough", 5, {answer(kA), answer(kA), answer(kA), answer(kA), answer(kKanji)},
         false, 1},
        {"four Latin answers only: too few", 4, {answer(kA)}, false, 0},
        {"round letters are not counted", 5, {answer(kA), answer(kA), answer(kA), answer(kA), answer(kRoundO)}, false,
         0},
        {"digits count with Latin", 6, {answer(kDigit), answer(kA)}, false, 1},
        {"symbols and poor scores are not counted", 8,
         {answer(kA), answer(kSymbol), answer(kA, 1400), answer(kKanji)}, false, 0},
        {"a close second Latin candidate", 6, {secondLatin}, false, 1},
        {"mostly kanji", 10, {answer(kKanji), answer(kKanji), answer(kA)}, false, 0},
        {"a failing read answers not Latin", 10, {answer(kA)}, true, 0},
    };
    const auto saved = recognitionServices.readSingleBoxCandidates;
    recognitionServices.readSingleBoxCandidates = readScripted;
    // The checks in this loop are EXPECT, not ASSERT: an early return would skip the restore below
    // and leave the scripted reader installed for later tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&context.outlineLists[outlines]);
        addCharacters(1, c.boxes);
        context.areaRect = {0, 0, 999, 999};
        context.charWidth = 30;
        context.charHeight = 30;
        scriptedReads = {c.answers, 0, c.fail};
        EXPECT_EQ(probeLatinScript(context), c.expected);
    }
    recognitionServices.readSingleBoxCandidates = saved;
}

TEST_F(AreaMeasureTest, latinProbeSkipsBoxesFarFromTheCharacterSize) {
    const auto saved = recognitionServices.readSingleBoxCandidates;
    recognitionServices.readSingleBoxCandidates = readScripted;
    addCharacters(1, 6);
    context.areaRect = {0, 0, 999, 999};
    context.charWidth = 60;  // the 30 px boxes are half the size: none is read
    context.charHeight = 60;
    scriptedReads = {{answer(0x8260)}, 0, false};
    EXPECT_EQ(probeLatinScript(context), 0);
    // next moves with every scripted answer, so 0 proves that no box was read; the result 0 alone
    // could also come from a tally.
    EXPECT_EQ(scriptedReads.next, 0u);
    recognitionServices.readSingleBoxCandidates = saved;
}

}  // namespace
}  // namespace ostrane
