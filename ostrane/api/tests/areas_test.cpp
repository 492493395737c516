// The program's areas and the editing of laid-out fields by number.
#include <gtest/gtest.h>

#include "api/areas.h"
#include "layout/driver/single_area_layouts.h"  // for layoutFixedCharsArea
#include "layout/layout_thresholds.h"
#include "layout/vert_pass_params.h"
#include "layout/vert_seg_params.h"
#include "recg.h"
#include "records/field_create_fixed_chars.h"
#include "records/layout_lists.h"
#include "globalmem.h"
#include "testing/history_state_fixture.h"
#include "ostrane.h"

using ostrane::libraryState;

namespace {

class AreasTest : public HistoryStateTest {};

TEST_F(AreasTest, ExchangeMovesAFieldNextToTheTarget) {
    struct Row {
        const char* name;
        std::int16_t target, moved;
        int result;
        std::vector<int> order;
    };
    // A field moved towards the front lands before the target, one moved towards the back lands
    // after it. An unknown number on either side gives 0 and leaves the order alone.
    const Row rows[] = {
        {"forward: before the target", 2, 5, 1, {1, 5, 2, 3, 4}},
        {"backward: after the target", 5, 2, 1, {1, 3, 4, 5, 2}},
        {"same field", 3, 3, 1, {1, 2, 3, 4, 5}},
        {"no such target", 6, 2, 0, {1, 2, 3, 4, 5}},
        {"no such moved field", 1, 0, 0, {1, 2, 3, 4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setCurrentFields({1, 2, 3, 4, 5});
        EXPECT_EQ(ExchangeFld(row.target, row.moved), row.result);
        EXPECT_EQ(currentIds(), row.order);
        // The order alone would not show a broken link in the list.
        expectWellLinked(libraryState().layoutResult.blockFlds);
    }
}

TEST_F(AreasTest, DeleteRemovesTheNumberedFieldOrTheWholeSingleFieldResult) {
    EXPECT_EQ(DeleteFld(1, 0), 0);  // no result
    setCurrentFields({1, 2, 3});
    EXPECT_EQ(DeleteFld(2, 0), 1);
    EXPECT_EQ(currentIds(), (std::vector<int>{1, 3}));
    // An unknown number still returns 1 as long as there is a result; 0 above stands for no result
    // at all.
    EXPECT_EQ(DeleteFld(9, 0), 1);  // no such field: unchanged
    EXPECT_EQ(currentIds(), (std::vector<int>{1, 3}));

    LayoutResult& result = libraryState().layoutResult;
    setCurrentFields({4});
    addFld(&result.horzSeparators, {0, 0, 9, 1}, 1);
    addFld(&result.erasedLines, {0, 0, 9, 1}, 1);
    // The result holds field 4 alone, yet asking for 5 clears it: with a single field the number
    // does not matter, and the separators and erased lines go too.
    EXPECT_EQ(DeleteFld(5, 0), 1);
    EXPECT_EQ(result.blockFlds, nullptr);
    EXPECT_EQ(result.horzSeparators, nullptr);
    EXPECT_EQ(result.erasedLines, nullptr);
}

TEST_F(AreasTest, ChangeFormCopiesOneAttribute) {
    FldAttr given{};
    given.language = 1002;
    given.outputBlanks = 1;
    given.lineFeedMode = 2;
    given.charKinds[0] = 0x55;
    // Differs from charKinds[0] and from zero, so that copying the second word by mistake would
    // show in the row for kind 5.
    given.charKinds[1] = 0x66;
    given.mixedEuropean = 1;
    given.mixingGrade = 3;
    struct Row {
        std::int16_t kind;
        std::string expected;  // language, blanks, line feed, kinds, mixed, grade
    };
    // Kind 5 copies the first kind word alone (0x55 is 85). Kinds 3 and 8 change none of the seven
    // values but still return 1.
    const Row rows[] = {{1, "1002 0 0 0 0 0 0"}, {2, "0 1 0 0 0 0 0"}, {3, "0 0 0 0 0 0 0"}, {4, "0 0 2 0 0 0 0"},
                        {5, "0 0 0 85 0 0 0"},   {6, "0 0 0 0 0 1 0"}, {7, "0 0 0 0 0 0 3"}, {8, "0 0 0 0 0 0 0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Rebuilt for each row, so an attribute set by one kind cannot show up in the next.
        setCurrentFields({1, 2});
        EXPECT_EQ(ChangeFldForm(&given, 2, row.kind), 1);
        const FldAttr& a = ostrane::fldByNumber(2)->attr;
        const std::string got = std::to_string(a.language) + ' ' + std::to_string(a.outputBlanks) + ' ' +
                                std::to_string(a.lineFeedMode) + ' ' + std::to_string(a.charKinds[0]) + ' ' +
                                std::to_string(a.charKinds[1]) + ' ' + std::to_string(a.mixedEuropean) + ' ' +
                                std::to_string(a.mixingGrade);
        EXPECT_EQ(got, row.expected);
    }
    EXPECT_EQ(ChangeFldForm(&given, 3, 1), 0);
}

TEST_F(AreasTest, ChangeFormLeavesATableGroupAsItIs) {
    setCurrentFields({1});
    Fld* group = ostrane::fldByNumber(1);
    group->attr.classCode = kClassGroup;
    FldAttr given{};
    given.language = 7;
    EXPECT_EQ(ChangeFldForm(&given, 1, 1), 0);  // no cells
    addFld(&group->cells, {0, 0, 5, 5}, 1);
    EXPECT_EQ(ChangeFldForm(&given, 1, 1), 1);
    // The call reports success once the group has a cell, but the group's own language stays 0
    // instead of becoming 7.
    EXPECT_EQ(group->attr.language, 0);
}

TEST_F(AreasTest, ReleasingAreasLeavesTheResultsLines) {
    setCurrentFields({1});
    Fld* field = ostrane::fldByNumber(1);
    addLine(&field->lines, {0, 0, 9, 9}, 4);
    Fld* areas = nullptr;
    Fld* area = create_userfld(&areas);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->laidOut, 0);
    // Field and area now point at one list. If releasing the area freed it, the last check would
    // read freed memory and the result would lose its lines.
    area->lines = field->lines;  // shared, as layout hands areas back
    addFld(&area->exclusions, {1, 1, 2, 2}, 1);
    EXPECT_EQ(free_userfld_all(&areas), 0);
    EXPECT_EQ(areas, nullptr);
    EXPECT_EQ(lineIds(field->lines), (std::vector<int>{4}));
}

// free_Sfld_all with history: a restored state is saved first; memory
// shortage at any allocation releases nothing and changes no slot.
TEST_F(AreasTest, FreeAllWithHistoryAndItsMemoryShortage) {
    for (int k = 1; k <= 3; ++k) {
        setCurrentFields({k, k + 10});
        ASSERT_EQ(SaveHistory(), k);
    }
    // The states lie newest first, so position 1 is the middle one, {2, 12}.
    libraryState().historyPosition = 1;
    Fld* areas = nullptr;
    create_userfld(&areas);
    // Fails the first allocation, then the second and so on, until a call gets through without
    // meeting the failure; this covers each allocation point without knowing their number.
    for (std::size_t n = 1;; ++n) {
        const std::string before = dumpLibraryLayout();
        morvash::failAllocationAt(n);
        const int result = free_Sfld_all(&areas, 1);
        // Reset before the comparison, so that the dump's own allocations are not affected.
        morvash::failAllocationAt(0);
        if (result != -111) {
            EXPECT_EQ(result, 0);
            break;
        }
        EXPECT_EQ(dumpLibraryLayout(), before) << "allocation " << n;
        // The caller's areas must survive a failure as well, since the next round passes the same
        // list again.
        EXPECT_NE(areas, nullptr);
    }
    EXPECT_EQ(areas, nullptr);
    EXPECT_EQ(currentIds(), std::vector<int>{});
    // Two entries came in front of the three saved ones: first the restored {2, 12}, then the
    // empty result. That makes five.
    const std::vector<std::vector<int>> slots{{}, {2, 12}, {3, 13}, {2, 12}, {1, 11}};
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(fldIds(libraryState().history[slot].blockFlds), slots[slot]);
    EXPECT_EQ(libraryState().historyCount, 5);
}

}  // namespace

namespace {

// The registered page is the library's own copy, with the program's 16-bit
// row padding; a block too small for the page it describes is refused.
TEST_F(AreasTest, RegisteringAFixedCharsAreaCopiesThePage) {
    const std::int32_t width = 20, height = 3;  // rows of 4 bytes
    // GHND gives a movable, zeroed block, so it must be locked for a pointer and the bytes not set
    // below are 0.
    HGLOBAL bits = GlobalAlloc(GHND, 4 * height);
    auto* rows = static_cast<std::uint8_t*>(GlobalLock(bits));
    rows[0] = 0x80;
    // Byte 2 of the last row covers pixels 16 to 23; 0x0F sets 20 to 23, beyond the width of 20,
    // so finding it in the copy shows that padding bits are kept.
    rows[4 * 2 + 2] = 0x0F;
    GlobalUnlock(bits);

    Fld area{};
    EXPECT_EQ(RegstFixedCharsArea(&area, bits, width, height, 300), 0);
    // A reference, so the checks after the later calls see the library's page as it is then.
    const CPICT_INFO& page = libraryState().binaryImage[0];
    ASSERT_NE(page.bits, nullptr);
    EXPECT_EQ(page.bytesPerRow, 4);
    EXPECT_EQ(page.height, height);
    EXPECT_EQ(page.effectiveDpi, 300);
    EXPECT_EQ(page.bits[0], 0x80);
    EXPECT_EQ(page.bits[10], 0x0F);
    EXPECT_EQ(GlobalFlags(bits) & GMEM_LOCKCOUNT, 0u);  // the caller's block is unlocked again

    // Changing the caller's block afterwards leaves the library's page alone.
    static_cast<std::uint8_t*>(GlobalLock(bits))[0] = 0;
    GlobalUnlock(bits);
    EXPECT_EQ(page.bits[0], 0x80);

    // 21 pixels need rows of 4 bytes but 5 rows do not fit 12 bytes.
    EXPECT_EQ(RegstFixedCharsArea(&area, bits, 21, 5, 300), 0);
    EXPECT_EQ(page.height, height);
    GlobalFree(bits);
}

// A box of ten digit cells gives one registered box per cell, relative to
// the area's corner, when the library's layout boxes the area.
TEST_F(AreasTest, AFixedCharsAreaOfTenDigitsRegistersTenBoxes) {
    ostrane::writeLayoutThresholdDefaults();
    ostrane::initLayPassParams();
    ostrane::initVertSegParams();
    // The boxer is shared by the whole process; the previous one is kept and put back at the end.
    const ostrane::FixedCharsBoxer previous = ostrane::installFixedCharsBoxer(ostrane::layoutFixedCharsArea);
    const std::int32_t width = 400, height = 100, bytesPerRow = 50;  // rows padded to 16 bits
    HGLOBAL bits = GlobalAlloc(GHND, bytesPerRow * height);
    auto* rows = static_cast<std::uint8_t*>(GlobalLock(bits));
    // The leftmost pixel is the highest bit: x = 12 sets 0x08 in byte 1.
    const auto set = [&](int x, int y) { rows[y * bytesPerRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8)); };
    for (int digit = 0; digit < 10; ++digit) {
        // Digits are 20 pixels wide at a pitch of 38, so the last one spans 354 to 373 and stays
        // inside the area.
        const int left = 12 + 38 * digit;
        for (int y = 30; y < 60; ++y)
            for (int x = left; x < left + 20; ++x)
                if (y < 33 || y >= 57 || x < left + 3 || x >= left + 17) set(x, y);  // a zero
    }
    GlobalUnlock(bits);

    Fld area{};
    area.left = 0, area.top = 20, area.right = 399, area.bottom = 70;
    area.attr.areaType = kAreaText;
    area.attr.fixedChars = 1;
    EXPECT_EQ(RegstFixedCharsArea(&area, bits, width, height, 300), 0);
    ASSERT_EQ(ostrane::countRecgs(area.recgs), 10);
    // The list is circular and its head holds no box, so the walk starts after the head and ends
    // on reaching it again.
    for (const Recg* r = area.recgs->next; r != area.recgs; r = r->next) {
        EXPECT_EQ(r->top, 10) << "relative to the area's top";
        // Edges are inclusive: rows 30 to 59 give a difference of 29, and the area's top of 20
        // makes the first row 10.
        EXPECT_EQ(r->bottom - r->top, 29);
        EXPECT_EQ((r->left - 12) % 38, 0);
    }
    // The boxes belong to the caller's area, so the test frees them itself.
    ostrane::freeRecgList(&area.recgs);
    GlobalFree(bits);
    ostrane::installFixedCharsBoxer(previous);
}

}  // namespace
