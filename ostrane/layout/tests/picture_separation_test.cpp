// Picture and table-region separation: the sorting of components in table
// and other areas, the confirmation, merging and growth of candidates, the
// table test, and a drawn picture beside text-like boxes.
#include "layout/pictures/picture_separation.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/bit_image_fixture.h"
#include "layout/driver/driver_services.h"
#include "records/outline.h"
#include "records/status.h"
#include "fld_attr.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for rectOf, setRect
#include "testing/leak_check.h"
#include "morvash_testing.h"  // for failAllocationAt

namespace ostrane {
namespace {

constexpr int kNone = -1;  // the component was dropped

struct Box {
    int left, top, width, height;
};

class PictureSeparationTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 250);
        createLayoutContext(context);
        image.info()->effectiveDpi = 250;
        context.image = const_cast<CPICT_INFO*>(image.info());
        context.areaRect = context.extractRect = {0, 0, 1599, 1199};
        context.charWidth = context.charHeight = 25;
    }
    void TearDown() override {
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }
    Outline* add(int list, const Box& b, int pixels = 0, std::int16_t classCode = -1, std::int16_t mark = 0) {
        Outline* o = createOutline(&context.outlineLists[list]);
        o->left = b.left;
        o->top = b.top;
        o->right = b.left + b.width - 1;
        o->bottom = b.top + b.height - 1;
        o->pixelCount = pixels;
        o->classCode = classCode;
        o->mark = mark;
        return o;
    }
    // The list holding a record with this rectangle, or kNone.
    int listOf(const Box& b) const {
        for (int id : {outlines, pictures, smallOutlines, tables}) {
            const Outline* head = context.outlineLists[id];
            if (head == nullptr) continue;
            for (const Outline* o = head->next; o != head; o = o->next)
                if (o->left == b.left && o->top == b.top && o->right == b.left + b.width - 1) return id;
        }
        return kNone;
    }
    const Outline* first(int list) const {
        const Outline* head = context.outlineLists[list];
        return head == nullptr || head->next == head ? nullptr : head->next;
    }

    BitImage image{1600, 1200};
    LayoutContext context{};
};

TEST_F(PictureSeparationTest, tableAreaSortsComponentsBySizeAndShape) {
    struct Case {
        const char* name;
        Box box;
        int pixelPercent;
        std::int16_t classCode, mark;
        int expectedList;
        std::int16_t expectedMark;
    };
    // At 250 dpi 10 mm are 100 px, 20 mm 200 px and 6.5 mm 65 px.
    const std::vector<Case> cases = {
        {"rule 5 x 100 is line-like", {10, 10, 5, 100}, 100, -1, 0, kNone, 0},
        {"blob over 10 mm high is a picture", {100, 10, 150, 150}, 50, -1, 0, pictures, 553},
        {"confirmed blob keeps its mark", {300, 10, 150, 150}, 50, -1, 552, pictures, 552},
        {"wider than 20 mm is a picture", {500, 10, 210, 60}, 50, -1, 0, pictures, 553},
        {"picture class is a picture at any size", {800, 10, 30, 30}, 50, 104, 0, pictures, 553},
        {"character stays", {900, 10, 25, 25}, 40, -1, 0, outlines, 0},
        {"solid patch over 6.5 mm is dropped", {1000, 10, 80, 80}, 95, -1, 0, kNone, 0},
        {"sparse patch over 6.5 mm stays", {1100, 10, 80, 80}, 50, -1, 0, outlines, 0},
        {"dot goes to the small components", {1200, 10, 3, 3}, 100, -1, 0, smallOutlines, 0},
    };
    context.attr.areaType = kAreaTable;
    for (const Case& c : cases)
        add(outlines, c.box, c.box.width * c.box.height * c.pixelPercent / 100, c.classCode, c.mark);
    ASSERT_EQ(separatePicturesInTable(context), kSuccess);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listOf(c.box), c.expectedList);
        if (c.expectedList != pictures) continue;
        for (const Outline* p = first(pictures); p != context.outlineLists[pictures]; p = p->next) {
            if (p->left != c.box.left) continue;
            EXPECT_EQ(p->classCode, 101);
            EXPECT_EQ(p->mark, c.expectedMark);
        }
    }
}

TEST_F(PictureSeparationTest, denseCandidateIsPictureWithoutClassifierAndSwallowsInside) {
    // The image is white: only the density can make these pictures.
    const Box dense{100, 100, 300, 300}, inside{150, 150, 25, 25}, sparse{600, 100, 300, 300};
    const Box character{1000, 100, 25, 25}, pageWide{0, 0, 1600, 1200};
    add(outlines, dense, 300 * 300 * 90 / 100);
    add(outlines, inside, 300);
    add(outlines, sparse, 300 * 300 * 5 / 100);
    add(outlines, character, 300);
    add(outlines, pageWide, 1000);
    ASSERT_EQ(separatePictures(context), kSuccess);
    EXPECT_EQ(listOf(dense), pictures);
    EXPECT_EQ(first(pictures)->mark, kPictureConfirmed);
    EXPECT_EQ(listOf(inside), kNone);
    // Too sparse to be confirmed; still too large for text.
    EXPECT_EQ(listOf(sparse), pictures);
    EXPECT_EQ(context.outlineLists[pictures]->prev->mark, kPictureCandidate);
    EXPECT_EQ(listOf(character), outlines);
    EXPECT_EQ(listOf(pageWide), kNone);
}

TEST_F(PictureSeparationTest, drawnPictureEndsInPicturesAndTextInOutlines) {
    std::vector<Box> characters;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 12; ++column) {
            const Box b{60 + column * 32, 100 + row * 40, 24, 24};
            // A hollow square stands for a character: ink on its border only.
            image.fill(b.left, b.top, b.left + b.width - 1, b.top + 2);
            image.fill(b.left, b.top + b.height - 3, b.left + b.width - 1, b.top + b.height - 1);
            image.fill(b.left, b.top, b.left + 2, b.top + b.height - 1);
            image.fill(b.left + b.width - 3, b.top, b.left + b.width - 1, b.top + b.height - 1);
            add(outlines, b, 24 * 24 - 18 * 18);
            characters.push_back(b);
        }
    }
    const Box picture{600, 80, 400, 300};
    image.fill(picture.left, picture.top, picture.left + picture.width - 1, picture.top + picture.height - 1);
    add(outlines, picture, picture.width * picture.height);
    context.attr.areaType = kAreaAuto;
    ASSERT_EQ(separatePictures(context), kSuccess);
    ASSERT_EQ(confirmSmallPictures(context), kSuccess);
    ASSERT_EQ(growPicturesOverComponents(context), kSuccess);
    ASSERT_EQ(classifyPictures(context), kSuccess);
    EXPECT_EQ(listOf(picture), pictures);
    EXPECT_EQ(countOutlines(context.outlineLists[pictures]), 1);
    for (const Box& b : characters) EXPECT_EQ(listOf(b), outlines);
    EXPECT_EQ(countOutlines(context.outlineLists[tables]), 0);
}

TEST_F(PictureSeparationTest, nearbyCandidatesMergeAndCandidatesGrowOverComponents) {
    // 2.5 mm are 25 px at 250 dpi.
    add(pictures, {100, 100, 200, 200}, 1000, 101, kPictureConfirmed);
    add(pictures, {320, 100, 200, 200}, 500, 101, kPictureCandidate);
    add(pictures, {900, 100, 200, 200}, 700, 101, kPictureConfirmed);
    ASSERT_EQ(confirmSmallPictures(context), kSuccess);
    ASSERT_EQ(countOutlines(context.outlineLists[pictures]), 2);
    const Outline* merged = first(pictures);
    EXPECT_EQ(merged->left, 100);
    EXPECT_EQ(merged->right, 519);
    EXPECT_EQ(merged->mark, kPictureCandidate);
    EXPECT_EQ(merged->pixelCount, 1500);

    // The merged candidate grows over a component crossing its edge (and on
    // over the one the growth reaches); the confirmed picture does not.
    add(outlines, {500, 250, 60, 30});
    add(outlines, {555, 270, 40, 40});
    add(outlines, {1090, 150, 40, 40});
    ASSERT_EQ(growPicturesOverComponents(context), kSuccess);
    EXPECT_EQ(merged->right, 594);
    EXPECT_EQ(merged->bottom, 309);
    EXPECT_EQ(context.outlineLists[pictures]->prev->right, 1099);
    EXPECT_EQ(countOutlines(context.outlineLists[outlines]), 3);
}

TEST_F(PictureSeparationTest, duplicateAndNeighbouringPicturesMergeAndAreConfirmed) {
    // At 250 dpi 2 mm are 20 px and 100 mm 1000 px.
    struct Row {
        const char* name;
        Box box;
        std::int16_t mark;
    };
    const Row rows[] = {
        {"dark candidate", {100, 100, 200, 200}, kPictureCandidate},
        {"its near-duplicate, every edge within 2 mm", {110, 105, 195, 200}, kPictureCandidate},
        {"blank candidate", {600, 100, 200, 200}, kPictureCandidate},
        {"confirmed neighbour 15 px to its right", {815, 100, 200, 200}, kPictureConfirmed},
        {"picture far from the others", {1300, 100, 200, 200}, kPictureCandidate},
        {"over 100 mm wide: merges with no neighbour", {0, 600, 1100, 200}, kPictureCandidate},
        {"its neighbour 11 px to the right", {1110, 600, 100, 100}, kPictureCandidate},
    };
    for (const Row& r : rows) add(pictures, r.box, 100, 0, r.mark);
    image.fill(100, 100, 304, 304);             // the duplicates cover a black picture
    add(outlines, {150, 150, 20, 20});           // a component inside it
    add(outlines, {650, 150, 20, 20});           // a component in the blank merged pair
    ASSERT_EQ(mergePictures(context.outlineLists[pictures], context), kSuccess);

    ASSERT_EQ(countOutlines(context.outlineLists[pictures]), 5);
    const Outline* duplicate = first(pictures);
    EXPECT_EQ(duplicate->right, 304);
    EXPECT_EQ(duplicate->bottom, 304);
    EXPECT_EQ(duplicate->pixelCount, 200);
    EXPECT_EQ(duplicate->mark, kPictureConfirmed) << "the black picture is confirmed";
    const Outline* pair = duplicate->next;
    EXPECT_EQ(pair->left, 600);
    EXPECT_EQ(pair->right, 1014);
    EXPECT_EQ(pair->mark, kPictureConfirmed) << "the confirmed neighbour's mark";
    EXPECT_EQ(pair->next->left, 1300);
    EXPECT_EQ(pair->next->next->right, 1099) << "the wide picture stays as it was";
    for (const Outline* p = first(pictures); p != context.outlineLists[pictures]; p = p->next)
        EXPECT_EQ(p->classCode, 101);
    EXPECT_EQ(listOf({150, 150, 20, 20}), kNone) << "the confirmed picture takes the component inside";
    EXPECT_EQ(listOf({650, 150, 20, 20}), outlines) << "a blank merged pair is not confirmed again";
}

TEST_F(PictureSeparationTest, tableDecisionNeedsSizeAndGivenLining) {
    struct Case {
        const char* name;
        std::uint8_t areaType, lined, rows, columns;
        LayoutRect rect;
        std::int16_t kind, form;
    };
    // Three character heights are 75 px.
    const std::vector<Case> cases = {
        {"narrower than three characters", kAreaTable, 1, 1, 1, {100, 100, 170, 400}, 100, 0},
        {"table area, nothing lined", kAreaTable, 1, 0, 0, {100, 100, 400, 400}, 103, 1},
        {"table area, columns lined", kAreaTable, 1, 0, 1, {100, 100, 400, 400}, 103, 2},
        {"table area, rows lined", kAreaTable, 1, 1, 0, {100, 100, 400, 400}, 103, 3},
        {"table area, both lined", kAreaTable, 1, 1, 1, {100, 100, 400, 400}, 103, 4},
        // Laid out on trial, the blank rectangle shows no ruled rows or columns.
        {"lining from a trial layout", kAreaTable, 0, 1, 1, {100, 100, 400, 400}, 103, 1},
        {"empty rectangle in a text area", kAreaAuto, 1, 1, 1, {100, 100, 400, 400}, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.attr.areaType = c.areaType;
        context.attr.layoutOpt1 = c.lined;
        context.attr.layoutOpt2 = c.rows;
        context.attr.layoutOpt3 = c.columns;
        std::int16_t kind = 0, form = 0;
        ASSERT_EQ(decideTable(&kind, &form, c.rect, context), kSuccess);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(form, c.form);
    }
}

TEST_F(PictureSeparationTest, ruledGridInTextAreaIsTableRegion) {
    // Four long rows and four long columns of separators over a grid of text.
    const LayoutRect r{100, 100, 700, 500};
    for (int i = 0; i < 4; ++i) {
        add(hSeparators, {r.left, r.top + 60 + i * 90, r.right - r.left + 1, 3});
        add(vSeparators, {r.left + 80 + i * 140, r.top, 3, r.bottom - r.top + 1});
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A one-character string: its member box is what a reader would read.
            Outline* text = add(outlines, {r.left + 120 + column * 140, r.top + 90 + row * 90, 25, 25});
            Outline* box = createOutline(&text->subOutlines);
            setRect(*box, rectOf(*text));
        }
    }
    context.attr.layoutOpt1 = 1;
    context.attr.layoutOpt2 = 1;
    context.attr.layoutOpt3 = 1;
    add(pictures, {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1}, 5000, 101, kPictureCandidate);
    std::int16_t kind = 0, form = 0;
    ASSERT_EQ(decideTable(&kind, &form, r, context), kSuccess);
    ASSERT_EQ(kind, 103);
    EXPECT_EQ(form, 4);

    // The candidate becomes a table region that takes the text and rules it
    // covers (no reader is attached to settle the classifier's doubt).
    context.attr.areaType = kAreaAuto;
    const auto saved = recognitionServices.readSingleBox;
    recognitionServices.readSingleBox = nullptr;
    ASSERT_EQ(classifyPictures(context), kSuccess);
    recognitionServices.readSingleBox = saved;
    ASSERT_EQ(countOutlines(context.outlineLists[tables]), 1);
    const Outline* table = first(tables);
    EXPECT_EQ(table->classCode, 103);
    EXPECT_EQ(table->mark, 4);
    EXPECT_EQ(countOutlines(context.outlineLists[pictures]), 0);
    EXPECT_EQ(countOutlines(context.outlineLists[outlines]), 0);
    EXPECT_EQ(countOutlines(context.outlineLists[hSeparators]), 0);
    EXPECT_EQ(countOutlines(context.outlineLists[vSeparators]), 0);
}

TEST_F(PictureSeparationTest, reducedPageCandidatesKeepPictureSizedBlobs) {
    // At 250 dpi: 60 mm are 600 px, 10 mm 100 px, 15 mm 150 px. Pixel counts
    // are those of the 1/8 reduced page.
    const Box blob{100, 100, 300, 300}, narrow{500, 100, 90, 300}, pageSized{0, 0, 1600, 1200};
    const Box empty{800, 100, 300, 300};
    image.fill(blob.left, blob.top, blob.left + blob.width - 1, blob.top + blob.height - 1);
    Outline* list = nullptr;
    for (const Box& b : {blob, narrow, pageSized, empty}) {
        Outline* o = createOutline(&list);
        o->left = b.left;
        o->top = b.top;
        o->right = b.left + b.width - 1;
        o->bottom = b.top + b.height - 1;
        o->pixelCount = b.width * b.height / 64;
    }
    list->prev->pixelCount = 10;  // the empty one: far below 1.5 % black
    ASSERT_EQ(selectPictureOutlines(&list, context), kSuccess);
    ASSERT_EQ(countOutlines(list), 1);
    EXPECT_EQ(list->next->left, blob.left);
    EXPECT_EQ(list->next->classCode, 101);
    EXPECT_EQ(list->next->mark, kPictureCandidate);
    EXPECT_EQ(list->next->pixelCount, 300 * 300 / 64 * 40);
    releaseOutlines(&list);
}

// A reader answering a fixed score for every box.
int gReadResult = 1;
std::int16_t gReadScore = 0;
int readFixedScore(const CPICT_INFO*, const LayoutRect&, const FldAttr&, bool, std::int16_t* score) {
    *score = gReadScore;
    return gReadResult;
}

TEST_F(PictureSeparationTest, recognisedMembersDecideTextOrPicture) {
    struct Case {
        const char* name;
        int members, readResult;
        std::int16_t score;
        int expectedResult;
        std::int16_t expectedKind;
    };
    const std::vector<Case> cases = {
        {"no members is a picture", 0, 1, 1000, kSuccess, 101},
        {"mean 1400 is text", 5, 1, 1400, kSuccess, 100},
        {"mean over 1400 is a picture", 40, 1, 1401, kSuccess, 101},
        {"scores below 300 are not counted", 5, 1, 299, kSuccess, 101},
        {"over 100 members are text unread", 101, 0, 5000, kSuccess, 100},
        {"a failed read is reported", 5, 0, 1000, kOutOfMemory, 0},
    };
    const auto saved = recognitionServices.readSingleBox;
    recognitionServices.readSingleBox = readFixedScore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&context.outlineLists[outlines]);
        Outline* line = add(outlines, {0, 0, 1600, 30});
        for (int i = 0; i < c.members; ++i) {
            Outline* box = createOutline(&line->subOutlines);
            box->left = 10 + i * 12;
            box->right = box->left + 9;
            box->top = 100;
            box->bottom = 109;
        }
        gReadResult = c.readResult;
        gReadScore = c.score;
        std::int16_t kind = 0;
        EXPECT_EQ(textOrPictureByRecognition(&kind, context, {0, 0, 1599, 1199}), c.expectedResult);
        EXPECT_EQ(kind, c.expectedKind);
    }
    recognitionServices.readSingleBox = saved;
}

// The GBK engine's language numbers, as the layout is told them.
constexpr int kGbkOff = 0;
constexpr int kGbkSimplified = 100;
constexpr int kGbkKorean = 300;
int gbkLanguageOfTest = kGbkOff;
int testGbkLanguage() { return gbkLanguageOfTest; }

// Korean text measures a letter's size (25 here), half a syllable's: the
// vowel strokes of 이 and 르 run a whole syllable (48 pixels), longer than a
// rule along text must be elsewhere, and beside their letters they look
// like one. In a Korean area they stay; a rule four syllables long under
// the same letters still goes.
TEST_F(PictureSeparationTest, hangulVowelStrokesStayInKoreanAreas) {
    const Box ring{100, 113, 22, 22};         // ㅇ of 이
    const Box upright{126, 100, 5, 48};       // its ㅣ
    const Box letter{200, 100, 40, 20};       // ㄹ of 르
    const Box flat{196, 126, 48, 4};          // its ㅡ
    const Box word{100, 300, 200, 20};        // a line of text further down
    const Box underline{100, 326, 200, 4};    // and a rule under it
    struct Case {
        const char* name;
        int gbkLanguage;
        int strokes;    // where the vowel strokes end
        int rule;       // where the underline ends
    };
    const Case cases[] = {
        {"Korean", kGbkKorean, outlines, kNone},
        {"Japanese: strokes this long are rules", kGbkOff, kNone, kNone},
        {"simplified Chinese", kGbkSimplified, kNone, kNone},
    };
    const auto saved = recognitionServices.gbkLanguage;
    recognitionServices.gbkLanguage = testGbkLanguage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbkLanguageOfTest = c.gbkLanguage;
        for (const Box& b : {ring, upright, letter, flat, underline, word}) {
            image.fill(b.left, b.top, b.left + b.width - 1, b.top + b.height - 1);
            add(outlines, b, b.width * b.height);
        }
        context.attr.areaType = kAreaAuto;
        ASSERT_EQ(separatePictures(context), kSuccess);
        EXPECT_EQ(listOf(upright), c.strokes);
        EXPECT_EQ(listOf(flat), c.strokes);
        EXPECT_EQ(listOf(underline), c.rule);
        EXPECT_EQ(listOf(ring), outlines);
        releaseOutlines(&context.outlineLists[outlines]);
        releaseOutlines(&context.outlineLists[smallOutlines]);
    }
    recognitionServices.gbkLanguage = saved;
}

TEST_F(PictureSeparationTest, outOfMemoryLeavesListsConsistent) {
    add(outlines, {100, 10, 150, 150}, 5000);
    add(outlines, {1200, 10, 3, 3}, 9);
    context.attr.areaType = kAreaTable;
    morvash::failAllocationAt(1);
    EXPECT_EQ(separatePicturesInTable(context), kOutOfMemory);
    morvash::failAllocationAt(0);
    EXPECT_EQ(countOutlines(context.outlineLists[outlines]) + countOutlines(context.outlineLists[pictures]) +
                  countOutlines(context.outlineLists[smallOutlines]),
              2);
}

}  // namespace
}  // namespace ostrane
