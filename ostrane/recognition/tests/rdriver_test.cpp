// The recognition driver over the scripted engine: the already-recognised
// test, a stop during the line loop, the kana kinds of ruby lines (in the line
// loop and in the field reading), the oblique retry and its decision, the
// tree recogniser's scoring passes and the small-field filter.
#include "recognition/rdriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cpict_info.h"
#include "records/layout_lists.h"
#include "fake_engine.h"
#include "fld.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "layout_result.h"
#include "pemblor.h"  // for the kind flags
#include "recg.h"
#include "recognition/char_measures.h"
#include "recognition/engine_choice_japanese.h"
#include "recognition/rdriver_field.h"
#include "recognition/rdriver_layout_services.h"
#include "recognition/rdriver_settings.h"
#include "recognition/recognition_monitor.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

// The code most rows answer with. Its high byte is 0x88, which Shift-JIS uses for kanji, so a box
// read as this code is told apart from the kana codes below.
constexpr std::uint16_t kKanji = 0x88A0;

// Reads every box of the line with the engine, as the line segmentation does.
int readEveryBox(FldLine* line, const FldAttr*, const CPICT_INFO* image) {
    // A line without a box list counts as read and returns 1. The lists are circular: text is a
    // head element that holds no box, so the walk starts at its next and ends on coming back to
    // the head. An engine result below 1 ends the walk and is passed on.
    if (line->text == nullptr) return 1;
    for (Recg* box = line->text->next; box != line->text; box = box->next)
        if (const int result = engineCalls().recognizeBox(image, box, line, 0); result < 1) return result;
    return 1;
}

// The user's stop, as the monitor reports it.
class StopFlagMonitor final : public RecognitionMonitor {
public:
    // Raised by readAndStop and lowered by SetUp. A test that runs the driver more than once has
    // to lower it itself before each run.
    bool stop = false;
    bool isStopRequested() override { return stop; }
};
// A single object at namespace scope, because the line segmenters are installed as plain functions
// and could not reach a member of the fixture.
StopFlagMonitor stopMonitor;

// Stops the run after reading the line.
int readAndStop(FldLine* line, const FldAttr* attributes, const CPICT_INFO* image) {
    // The flag goes up before the boxes are read, yet the reading still completes and returns its
    // normal result. The 99 the test expects therefore has to come from the driver asking the
    // monitor, not from a failed segmenter.
    stopMonitor.stop = true;
    return readEveryBox(line, attributes, image);
}

// Puts the driver over scripted parts: the fake engine answers by box rectangle, readEveryBox
// takes the place of both line segmenters, and stopMonitor reports the stop. These hooks and the
// driver's settings outlive a test, so what SetUp replaces and what tests change is put back in
// TearDown.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier segmenters are kept here, so a test may install its own later without saving
        // anything: TearDown still returns to the ones from before the fixture.
        previousSegmenters = installLineSegmenters({readEveryBox, readEveryBox});
        stopMonitor.stop = false;
        previousMonitor = setRecognitionMonitor(&stopMonitor);
    }
    void TearDown() override {
        installLineSegmenters(previousSegmenters);
        setRecognitionMonitor(previousMonitor);
        // Both settings return to fixed values rather than saved ones: no oblique retry, and both
        // kana for ruby.
        SetObliqueRecog(0);
        SetRubyCharKind(kKindHiragana | kKindKatakana);
    }
    // A horizontal text field of standard 20 x 20 characters.
    Fld* textField(Box box, std::uint8_t classCode = kClassText) {
        Fld* field = addField(&fields.head, box, classCode, kAreaText);
        field->charWidth = field->charHeight = 20;
        field->charGap = 2;
        field->lineHeight = 20;
        return field;
    }
    // A line with n segmentation boxes of 20 x 20, 10 pixels apart.
    FldLine* boxedLine(Fld* field, int top, int n, int left = 0) {
        // Rectangles include their right and bottom pixels. With n = 2 and left = 0 the boxes span
        // 0 to 19 and 30 to 49, and the line ends at 0 + 60 - 11 = 49, flush with its last box.
        FldLine* line = addLine(field, {left, top, left + n * 30 - 11, top + 19});
        for (int i = 0; i < n; ++i) addBox(&line->text, {left + i * 30, top, left + i * 30 + 19, top + 19});
        return line;
    }

    FakeEngine engine;
    FieldList fields;
    // Zeroed and without pixels, which is enough because the readings are scripted by rectangle.
    CPICT_INFO page{};
    LineSegmenters previousSegmenters{};
    RecognitionMonitor* previousMonitor = nullptr;
};

}  // namespace

// A line counts as read once it has a result, not one result per box: each line here has two
// boxes, but a single character in each is enough for the check to return 1.
TEST_F(DriverTest, AFieldWithEveryLineReadIsNotReadAgain) {
    Fld* field = textField({0, 0, 299, 49});
    FldLine* first = boxedLine(field, 0, 2);
    FldLine* second = boxedLine(field, 30, 2);
    // Only the first line gets a character, so the field is partly read and the check clears what
    // is there.
    addChar(first, {0, 0, 19, 19}, kKanji);
    EXPECT_EQ(isFldAlreadyRecognized(field), 0);
    EXPECT_EQ(first->chars, nullptr) << "a partly read field loses every result list";
    // The first line needs its character again, since the failed check above dropped its list.
    addChar(first, {0, 0, 19, 19}, kKanji);
    addChar(second, {0, 30, 19, 49}, kKanji);
    EXPECT_EQ(isFldAlreadyRecognized(field), 1);
    // Success without a field reading: the results already present are kept.
    EXPECT_EQ(recognizeFieldLines(field, &page), 1);
    EXPECT_EQ(engine.fieldCalls(), 0);
}

TEST_F(DriverTest, AStopDuringTheLineLoopReturns99) {
    // Replaces the segmenters from SetUp, so that the stop comes up while the first line is being
    // read.
    installLineSegmenters({readAndStop, readAndStop});
    struct Row {
        const char* name;
        int (*run)(Fld* fields, LayoutResult* layout);
    };
    // The two entry points take the fields differently: the tree recogniser gets the list head,
    // the group recogniser the first real field, which is the head's next, and a count.
    const Row rows[] = {
        {"tree", [](Fld* f, LayoutResult* layout) { return recognizeFldTree(f, nullptr, layout, 0, nullptr); }},
        {"group",
         [](Fld* f, LayoutResult* layout) {
             return recognizeJapaneseGroup(f->next, nullptr, countFlds(f), layout, 0, nullptr);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldList local;
        // Leaves the fixture with an empty list and moves the previous row's fields into local, so
        // the counts and results of a row concern its own fields only.
        std::swap(local.head, fields.head);
        Fld* field = textField({0, 0, 299, 49});
        boxedLine(field, 0, 2);
        boxedLine(field, 30, 2);
        textField({0, 100, 299, 149});
        LayoutResult layout{};
        // The previous row left the flag up. Without this the second run would start already
        // stopped and would not show a stop during the line loop.
        stopMonitor.stop = false;
        EXPECT_EQ(row.run(fields.head, &layout), 99);
        EXPECT_EQ(engine.fieldCalls(), 0) << "the run ends before the field reading";
    }
}

// The setter returns what it stored, and a value such as 5 is stored as 1.
TEST_F(DriverTest, ObliqueRecognitionSwitch) {
    EXPECT_EQ(SetObliqueRecog(5), 1);
    EXPECT_EQ(GetObliqueRecog(), 1);
    EXPECT_EQ(SetObliqueRecog(0), 0);
}

namespace {

constexpr std::uint16_t kHiraganaA = 0x82A0, kKatakanaA = 0x8341;

// The engine's current kinds, and the kinds of every box read in order;
// the kinds its field reading reads ruby lines with.
std::int16_t engineKinds = 0;
// One entry per box in reading order, so it shows both which kinds were in force and when they
// changed.
std::vector<std::int16_t> kindsRead;
int fieldRubyKinds = 0;

// Takes the place of the engine's kind setter. It keeps only the latest kinds, which readKanaBox
// then looks up for each box it answers.
int noteKinds(std::int16_t kinds, std::int16_t) {
    engineKinds = kinds;
    return 1;
}

int noteRubyKinds(int kinds) {
    fieldRubyKinds = kinds;
    return 1;
}

// A kana box: katakana when the engine may answer katakana only, else
// hiragana; any other kinds read a kanji.
int readKanaBox(const CPICT_INFO*, Recg* box, const FldLine*, int) {
    kindsRead.push_back(engineKinds);
    // True when at least one kind is set and none lies outside the two kana. Both kana together
    // pass and answer hiragana, as they do not equal katakana alone; a set that includes kanji
    // fails and answers the kanji.
    const bool kana = engineKinds != 0 && (engineKinds & ~(kKindHiragana | kKindKatakana)) == 0;
    const std::uint16_t code = !kana ? kKanji : engineKinds == kKindKatakana ? kKatakanaA : kHiraganaA;
    box->codes[0] = code;
    box->scores[0] = 500;
    box->candCount = 1;
    return 1;
}

}  // namespace

TEST_F(DriverTest, RubyLinesAreReadWithTheChosenKanaOnlyAndTheBodyWithTheFieldsKinds) {
    // The three replacements are assigned first and applyCalls follows them. Together they show
    // the kinds at each box and the ruby kinds given to the field reading.
    engine.calls().setRecogCharKind = noteKinds;
    engine.calls().recognizeBox = readKanaBox;
    engine.calls().setRubyCharKind = noteRubyKinds;
    engine.applyCalls();
    struct Row {
        const char* name;
        int chosen;
        std::int16_t rubyKinds;
        std::uint16_t rubyCode;
    };
    const Row rows[] = {
        {"kana", kKindHiragana | kKindKatakana, kKindHiragana | kKindKatakana, kHiraganaA},
        {"hiragana", kKindHiragana, kKindHiragana, kHiraganaA},
        {"katakana", kKindKatakana, kKindKatakana, kKatakanaA},
    };
    // Wider than every ruby choice, so a ruby line read with the field's kinds, or a body line
    // read with the ruby's, would show in the recorded kinds.
    constexpr std::int16_t kFieldKinds = kKindKanji | kKindHiragana | kKindKatakana;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldList local;
        std::swap(local.head, fields.head);
        kindsRead.clear();
        // Zero is not an expected value in any row, so a call that fails to come cannot pass on
        // the previous row's kinds.
        fieldRubyKinds = 0;
        ASSERT_EQ(SetRubyCharKind(row.chosen), row.chosen);
        Fld* field = textField({0, 0, 299, 49});
        field->attr.charKinds[0] = kFieldKinds;
        FldLine* ruby = boxedLine(field, 0, 2);
        ruby->flag = kRubyLine;
        FldLine* body = boxedLine(field, 30, 1);
        ASSERT_EQ(recognizeFieldLines(field, &page), 1);
        // Two ruby boxes, then one body box: the kinds narrow for the ruby line and are widened
        // again before the body is read.
        EXPECT_EQ(kindsRead, (std::vector<std::int16_t>{row.rubyKinds, row.rubyKinds, kFieldKinds}));
        EXPECT_EQ(engineKinds, kFieldKinds) << "the field's kinds are back after the ruby line";
        EXPECT_EQ(fieldRubyKinds, row.rubyKinds) << "the field reading reads the ruby line again";
        ASSERT_NE(ruby->chars, nullptr);
        EXPECT_EQ(ruby->chars->next->codes[0], row.rubyCode);
        EXPECT_EQ(body->chars->next->codes[0], kKanji);
    }
}

// The choice is reduced to its kana bits: hiragana with kanji leaves hiragana. If nothing is left,
// as with kanji and digits or with 0, both kana are stored.
TEST(RubyCharKind, OnlyTheKanaOfAChoiceCountAndNoKanaReadsBoth) {
    constexpr int kBoth = kKindHiragana | kKindKatakana;
    struct Row {
        const char* name;
        int chosen, stored;
    };
    const Row rows[] = {
        {"hiragana", kKindHiragana, kKindHiragana},
        {"katakana", kKindKatakana, kKindKatakana},
        {"both", kBoth, kBoth},
        {"hiragana and kanji", kKindHiragana | kKindKanji, kKindHiragana},
        {"no kana", kKindKanji | kKindDigits, kBoth},
        {"nothing", 0, kBoth},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SetRubyCharKind(row.chosen), row.stored);
        EXPECT_EQ(GetRubyCharKind(), row.stored);
    }
    // This test has no fixture to restore the setting, which would otherwise carry over to later
    // tests.
    SetRubyCharKind(kBoth);
}

// Lower means are better. The new mean plus a margin for the slant must not exceed the old mean,
// and the margin per degree shrinks as the new mean grows: 75.6 at 500, 61.6 at 700. For 500 at 4
// degrees that gives 802.4, within 1000, so the new reading stays. Beyond 15 degrees each degree
// counts half, so 20 counts as 17.5.
TEST(ObliqueDecision, KeepsTheNewReadingOnlyWhenClearlyBetter) {
    struct Row {
        const char* name;
        int oldMean, newMean, slant, oldCount, newCount;
        bool keep;
    };
    const Row rows[] = {
        {"worse new reading", 1000, 1010, 10, 2, 2, false},
        {"better but within the margin (41 per degree)", 1000, 990, 10, 2, 2, false},
        {"better beyond the margin", 1000, 500, 4, 2, 2, true},  // 500 + 75.6 x 4 <= 1000
        {"a poor old reading takes any better one", 1200, 1190, 10, 2, 2, true},
        {"a long line is judged by the means alone", 1000, 990, 10, 10, 2, true},
        {"half a margin per degree beyond 15", 1000, 700, 20, 2, 2, false},  // 700 + 61.6 x 17.5 > 1000
        {"no margin for poor new readings", 1199, 1198, 40, 2, 2, false},    // H 26.8: 1198 + 804 > 1199
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keepObliqueReading(row.oldMean, row.newMean, row.slant, row.oldCount, row.newCount), row.keep);
    }
}

namespace {

// The scripted layout services of the oblique retry.
int scriptedSlant = 0;
// Counts the layouts of sheared lines, and so tells whether a retry took place.
int layoutCalls = 0;

int slantOf(const FldLine*, const CPICT_INFO*, int* degrees) {
    *degrees = scriptedSlant;
    return 1;
}

// Gives a blank one-bit image of the line's size, with rows padded to 32 bits. The test's line
// runs from 100 to 149, so it is 50 pixels wide and a row takes (50 + 31) / 32 * 4 = 8 bytes.
int shearToSmallImage(const FldLine* line, int, const CPICT_INFO*, CPICT_INFO* sheared) {
    sheared->width = line->right - line->left + 1;
    sheared->height = line->bottom - line->top + 1;
    sheared->bytesPerRow = (sheared->width + 31) / 32 * 4;
    sheared->bitsPerPixel = 1;
    sheared->bits = static_cast<std::uint8_t*>(
        std::calloc(static_cast<std::size_t>(sheared->bytesPerRow), static_cast<std::size_t>(sheared->height)));
    return 1;
}

// One field with the upright line: two boxes 2 pixels lower than the page's.
int layOutScripted(const FldAttr& attributes, CPICT_INFO*, LayoutResult& result) {
    // The boxes made below are in the small image's coordinates, and their rectangles are the keys
    // under which the test scripts the new reading.
    ++layoutCalls;
    Fld* field = createFld(&result.blockFlds);
    field->right = 49, field->bottom = 21;
    field->attr = attributes;
    field->charWidth = field->charHeight = 20, field->charGap = 2, field->lineHeight = 20;
    FldLine* line = createLine(&field->lines);
    line->right = 49, line->bottom = 21;
    for (int i = 0; i < 2; ++i) {
        Recg* box = createRecg(&line->text);
        box->left = i * 30, box->top = 2, box->right = i * 30 + 19, box->bottom = 21;
    }
    return 1;
}

// Brings the new characters back to the page. The extra 2 undoes the offset layOutScripted gave
// its boxes: a top of 2 with the line at 50 becomes 2 + 50 - 2 = 50.
int moveToOrigin(FldLine* line, const CPICT_INFO*, int, int left, int top) {
    for (Recg* r = line->chars->next; r != line->chars; r = r->next) {
        r->left += left, r->right += left;
        r->top += top - 2, r->bottom += top - 2;
    }
    return 1;
}

}  // namespace

TEST_F(DriverTest, SlantedLinesAreReadAgainAboveThreeDegrees) {
    struct Row {
        int slant;
        int layouts;
        std::uint16_t firstCode;  // the old reading is 0x88A0 at 1500, the new 0x88A1 at 500
    };
    // Three degrees brings no retry, four does. At 20 degrees the margin alone would refuse the
    // new reading, as 500 + 75.6 x 17.5 = 1823 exceeds 1500, but an old mean that poor gives way
    // to any better one.
    const Row rows[] = {{3, 0, 0x88A0}, {4, 1, 0x88A1}, {20, 1, 0x88A1}};
    // The bracketed-text service stays as installed; the other four are replaced by the scripted
    // ones.
    const LayoutServices previous = installLayoutServices(
        {layoutServices().rerecognizeBracketedText, slantOf, shearToSmallImage, moveToOrigin, layOutScripted});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slant);
        FieldList local;
        std::swap(local.head, fields.head);
        scriptedSlant = row.slant;
        layoutCalls = 0;
        // The old and new readings are kept apart by rectangle: the first pair lies at the line's
        // place on the page, the second at the small image's origin.
        engine.setReading({100, 50, 119, 69}, reading(0x88A0, 1500));
        engine.setReading({130, 50, 149, 69}, reading(0x88A0, 1500));
        engine.setReading({0, 2, 19, 21}, reading(0x88A1, 500));
        engine.setReading({30, 2, 49, 21}, reading(0x88A1, 500));
        SetObliqueRecog(1);
        Fld* field = textField({100, 50, 299, 69});
        boxedLine(field, 50, 2, 100);
        ASSERT_EQ(recognizeFieldLines(field, &page), 1);
        EXPECT_EQ(layoutCalls, row.layouts);
        ASSERT_EQ(countLines(field->lines), 1);
        const FldLine* line = field->lines->next;
        ASSERT_NE(line->chars, nullptr);
        EXPECT_EQ(line->chars->next->codes[0], row.firstCode);
        EXPECT_EQ(line->chars->next->left, 100) << "characters stand in page coordinates";
        EXPECT_EQ(line->chars->next->top, 50);
        EXPECT_EQ(line->left, 100) << "the line keeps its page rectangle";
    }
    // TearDown does not cover the layout services, so they are put back here.
    installLayoutServices(previous);
}

// In mode 0 the line at 1400 goes and the one at 800 stays, while the field's mean is (800 + 1400)
// / 2 = 1100, over both. In mode 100 both lines stay and no mean is stored.
TEST_F(DriverTest, TheTreeRecogniserDropsPoorLinesUnlessMode100) {
    for (int mode : {0, 100}) {
        SCOPED_TRACE(mode);
        FieldList local;
        std::swap(local.head, fields.head);
        Fld* field = textField({0, 0, 299, 49});
        field->attr.removeUnreadable = 1;
        boxedLine(field, 0, 2);
        boxedLine(field, 30, 2);
        engine.setReading({0, 0, 19, 19}, reading(kKanji, 800));
        engine.setReading({30, 0, 49, 19}, reading(kKanji, 800));
        engine.setReading({0, 30, 19, 49}, reading(kKanji, 1400));
        engine.setReading({30, 30, 49, 49}, reading(kKanji, 1400));
        EXPECT_EQ(recognizeFldTree(fields.head, &page, nullptr, mode, nullptr), 1);
        EXPECT_EQ(countLines(field->lines), mode == 100 ? 2 : 1);
        EXPECT_EQ(field->meanScore, mode == 100 ? 0 : 1100) << "the mean is taken before the poor lines go";
        EXPECT_EQ(field->lines->prev->lastLine, 1) << "line feeds are inserted in every mode";
    }
}

TEST_F(DriverTest, SmallFieldsAreReadAndDroppedWhenUnreadable) {
    // 400 dpi: fields up to 160 x 160 pixels' area are read, below 16 x 16 removed unread.
    struct Row {
        const char* name;
        Box box;
        std::int16_t score;
        bool stays;
        int fieldCalls;
    };
    // In pixels: 10 x 10 is 100, below 256, so the field goes without a reading; 100 x 30 is 3000,
    // within 25600, so its score decides; 300 x 200 is 60000, so it stays unread despite the poor
    // score.
    const Row rows[] = {
        {"below 16 x 16", {0, 0, 9, 9}, 800, false, 0},
        {"read well", {0, 0, 99, 29}, 800, true, 1},
        {"read poorly", {0, 0, 99, 29}, 1200, false, 1},
        {"larger than 160 x 160", {0, 0, 299, 199}, 1200, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The engine serves every row and its count keeps growing, so each row compares the
        // difference.
        const int callsBefore = engine.fieldCalls();
        LayoutResult result{};
        Fld* field = addField(&result.blockFlds, row.box, kClassText, kAreaText);
        field->charWidth = field->charHeight = 20, field->charGap = 2, field->lineHeight = 20;
        if (row.box.right > 20) boxedLine(field, 0, 2);
        engine.setDefaultReading(reading(kKanji, row.score));
        CPICT_INFO image{};
        // The size limits in pixels follow from this resolution, so the rows hold for 400 dpi
        // only.
        image.effectiveDpi = 400;
        EXPECT_EQ(removeUnreadableSmallFlds(result, &image), 1);
        EXPECT_EQ(countFlds(result.blockFlds), row.stays ? 1 : 0);
        EXPECT_EQ(engine.fieldCalls() - callsBefore, row.fieldCalls);
        // The result is local to the row and not part of the fixture's list, so its remaining
        // fields are released here.
        freeLayoutResult(result);
    }
}
