// Bracketed text read badly is laid out and read again over the scripted
// engine; the new reading replaces the old only when its mean score is better.
#include "recognition/bracket_rereading.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_engine.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/driver/driver_services.h"
#include "layout/layout_thresholds.h"
#include "layout/vert_pass_params.h"
#include "layout/vert_seg_params.h"
#include "recg.h"
#include "recognition/engine_calls.h"
#include "recognition/horz_seg_params.h"
#include "recognition/rdriver_settings.h"  // for installLineSegmenters
#include "records/layout_lists.h"
#include "recognition_fixtures.h"
#include "testing/bit_image_fixture.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

constexpr std::uint16_t kOpen = 0x8175, kClose = 0x8176, kRoundOpen = 0x8169;  // 「 」 （
constexpr std::uint16_t kOld = 0x88A0, kNew = 0x88A1;
// The pitch exceeds the size by 6, so neighbouring characters stand six blank columns apart: the
// first covers 100 to 123 and the second starts at 130.
constexpr int kTop = 100, kSize = 24, kPitch = 30;

// Used for both line segmenters: it keeps the boxes of the line as they are and sends each to the
// engine. The ring's head, line->text, is not a character, so the walk starts after it and ends on
// coming back to it. A result below 1 stops the walk and is passed up, while a line without a text
// list counts as read.
int readEveryBox(FldLine* line, const FldAttr*, const CPICT_INFO* image) {
    if (line->text == nullptr) return 1;
    for (Recg* box = line->text->next; box != line->text; box = box->next)
        if (const int result = engineCalls().recognizeBox(image, box, line, 0); result < 1) return result;
    return 1;
}

// Engine, page and fields belong to one test, but the thresholds, parameters, services and
// segmenters are global. SetUp therefore sets them for each test, and TearDown puts the segmenters
// back and empties the services.
class BracketTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeLayoutThresholdDefaults();
        initLayPassParams();
        initHorzSegParams();
        initVertSegParams();
        recognitionServices = {resetHorzSegParams, nullptr};
        // The call returns the pair that was installed before, which must be kept so that TearDown
        // can restore it.
        previousSegmenters = installLineSegmenters({readEveryBox, readEveryBox});
    }
    void TearDown() override {
        installLineSegmenters(previousSegmenters);
        recognitionServices = {};
    }

    // A line of characters drawn on the page, the i-th read as codes[i] with scores[i].
    Fld* line(const std::vector<std::uint16_t>& codes, const std::vector<std::int16_t>& scores) {
        const int right = 100 + static_cast<int>(codes.size()) * kPitch;
        Fld* field = addField(&fields.head, {100, kTop, right, kTop + kSize - 1}, kClassText, kAreaText);
        FldLine* l = addLine(field, {100, kTop, right, kTop + kSize - 1});
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int x = 100 + static_cast<int>(i) * kPitch;
            // The ink is a bar along the top, the bottom and the left, with a separate block in
            // the middle. Together the bars span the whole 24 by 24 rectangle that addChar gets
            // below, so the drawn shape and the box agree.
            page.fill(x, kTop, x + kSize - 1, kTop + 2);
            page.fill(x, kTop + kSize - 3, x + kSize - 1, kTop + kSize - 1);
            page.fill(x, kTop, x + 2, kTop + kSize - 1);
            page.fill(x + 8, kTop + 8, x + 14, kTop + 14);
            addChar(l, {x, kTop, x + kSize - 1, kTop + kSize - 1}, codes[i], scores[i]);
        }
        return field;
    }

    // Takes the first candidate of each character and looks at the field's first line only, which
    // is enough because line() makes one line per field.
    static std::vector<std::uint16_t> codesOf(const Fld* field) {
        std::vector<std::uint16_t> codes;
        const Recg* chars = field->lines->next->chars;
        for (const Recg* r = chars->next; r != chars; r = r->next) codes.push_back(r->codes[0]);
        return codes;
    }

    FakeEngine engine;
    FieldList fields;
    BitImage page{800, 300};
    LineSegmenters previousSegmenters{};
};

}  // namespace

// A lower score is better here. In the first row the old inside has a mean of (1500 + 1500) / 2 =
// 1500, above the limit of 1300, and the new mean of 500 beats it, so both characters change.
TEST_F(BracketTest, TheInsideIsReadAgainOnlyWhenItWasReadBadlyAndTheNewReadingIsBetter) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> codes;
        std::vector<std::int16_t> scores;
        std::int16_t newScore;  // what the second reading scores
        std::vector<std::uint16_t> expected;
    };
    const Case cases[] = {
        {"a poor inside is replaced by a better reading",
         {kOpen, kOld, kOld, kClose}, {300, 1500, 1500, 300}, 500, {kOpen, kNew, kNew, kClose}},
        {"a mean of exactly 1300 is left alone",
         {kOpen, kOld, kOld, kClose}, {300, 1300, 1300, 300}, 500, {kOpen, kOld, kOld, kClose}},
        {"an equal new mean keeps the old reading",
         {kOpen, kOld, kOld, kClose}, {300, 1500, 1500, 300}, 1500, {kOpen, kOld, kOld, kClose}},
        {"any closing bracket closes any opening one",
         {kRoundOpen, kOld, kClose}, {300, 1400, 300}, 500, {kRoundOpen, kNew, kClose}},
        {"an opening bracket read poorly is no bracket",
         {kOpen, kOld, kOld, kClose}, {900, 1500, 1500, 300}, 500, {kOpen, kOld, kOld, kClose}},
        {"two characters are never looked at", {kOpen, kClose}, {300, 300}, 500, {kOpen, kClose}},
        {"an inside of symbols only counts nothing",
         {kOpen, 0x8145, kClose}, {300, 1500, 300}, 500, {kOpen, 0x8145, kClose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldList local;
        // The previous row's fields move to local, which lasts until the end of this row, so
        // line() starts a new list instead of adding to the old one. The page is not cleared, but
        // each row draws the same pattern at the same places.
        std::swap(local.head, fields.head);
        engine.setDefaultReading(reading(kNew, c.newScore));
        Fld* field = line(c.codes, c.scores);
        // The result is 1 whether or not the text was replaced, so only the codes tell the two
        // outcomes apart.
        ASSERT_EQ(rerecognizeBracketedText(field, page.info(), nullptr), 1);
        EXPECT_EQ(codesOf(field), c.expected);
    }
}

// Both insides score 1500 and would gain from a reading of 500, so the scores cannot explain why
// the second pair keeps kOld; only its place in the line does.
TEST_F(BracketTest, OnlyTheFirstPairOfALineIsReadAgain) {
    engine.setDefaultReading(reading(kNew, 500));
    Fld* field = line({kOpen, kOld, kClose, kOpen, kOld, kClose}, {300, 1500, 300, 300, 1500, 300});
    ASSERT_EQ(rerecognizeBracketedText(field, page.info(), nullptr), 1);
    EXPECT_EQ(codesOf(field), (std::vector<std::uint16_t>{kOpen, kNew, kClose, kOpen, kOld, kClose}));
}

// A field that is not text and a null field both count as success, and the empty log shows that no
// box reached the engine.
TEST_F(BracketTest, OtherFieldsAreLeftAlone) {
    Fld* figure = addField(&fields.head, {0, 0, 10, 10}, kClassFigure, kAreaFigure);
    EXPECT_EQ(rerecognizeBracketedText(figure, page.info(), nullptr), 1);
    EXPECT_EQ(rerecognizeBracketedText(nullptr, page.info(), nullptr), 1);
    EXPECT_EQ(engine.boxLog().size(), 0u);
}
