// Creation, counting, sorting, moving and refitting of field, line and
// recognition lists.
#include <climits>
#include <functional>
#include <tuple>

#include "records/layout_lists.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

using ListsTest = LeakCheckedTest;

// Null means that no list exists, while an empty list is a head linked to itself. Both count zero,
// and a sort returns the pointer it was given.
TEST_F(ListsTest, NullAndEmptyListsCountZeroAndSortUnchanged) {
    EXPECT_EQ(countFlds(nullptr), 0);
    EXPECT_EQ(countLines(nullptr), 0);
    EXPECT_EQ(countRecgs(nullptr), 0);
    EXPECT_EQ(sortFldByY(nullptr), nullptr);
    EXPECT_EQ(sortLineByY(nullptr), nullptr);
    EXPECT_EQ(sortRecgByX(nullptr), nullptr);

    Fld* fields = nullptr;
    // Adding a record to a null list also creates the head; removing that record does not take the
    // head away.
    removeFld(addFld(&fields, {0, 0, 1, 1}, 1));  // leaves the head only
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->next, fields);
    EXPECT_EQ(countFlds(fields), 0);
    EXPECT_EQ(sortFldByX(fields), fields);
    freeFldList(&fields);
    EXPECT_EQ(fields, nullptr);
    freeFldList(&fields);  // a second release of a null list does nothing
}

// The first createRecg on a null list makes two records, the head and the record returned. The
// head has -1 in its rectangle and the record has 0, while both start with mark -1.
TEST_F(ListsTest, RecgHeadAndRecordStartAsStated) {
    Recg* list = nullptr;
    Recg* r = createRecg(&list);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(list->left, -1);
    EXPECT_EQ(list->bottom, -1);
    EXPECT_EQ(list->segMark, -1);
    EXPECT_EQ(r->segMark, -1);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->alternatives, nullptr);
    // With one record in the ring, the head's next and prev both point to it.
    EXPECT_EQ(list->next, r);
    EXPECT_EQ(list->prev, r);
    freeRecgList(&list);
}

TEST_F(ListsTest, RemoveReturnsThePredecessorSoAWalkContinues) {
    Fld* fields = nullptr;
    for (int id = 1; id <= 5; ++id) addFld(&fields, {id, 0, id, 0}, id);
    for (Fld* f = fields->next; f != fields; f = f->next) {
        // Removing 2 returns 1, and the loop step then goes on to 3. Without the assignment the
        // step would read next from a freed record.
        if (f->order % 2 == 0) f = removeFld(f);
    }
    EXPECT_EQ(fldIds(fields), (std::vector<int>{1, 3, 5}));
    expectWellLinked(fields);
    EXPECT_EQ(removeLine(nullptr), nullptr);
    freeFldList(&fields);
}

TEST_F(ListsTest, SetFieldNumNumbersInListOrder) {
    Fld* fields = nullptr;
    // Column 4 is set so that the reset to -1 below is visible.
    for (int id : {7, 3, 9}) addFld(&fields, {0, 0, 0, 0}, id)->column = 4;
    setFieldNum(fields);
    // The old ids 7, 3, 9 become 1, 2, 3 by position; the old numbers have no influence on the
    // order.
    EXPECT_EQ(fldIds(fields), (std::vector<int>{1, 2, 3}));
    for (Fld* f = fields->next; f != fields; f = f->next) EXPECT_EQ(f->column, -1);
    freeFldList(&fields);
}

// Every sort is stable: records with equal keys keep their list order.
struct FldSortCase {
    const char* name;
    // Takes the head and returns it, since a sort relinks the records behind the same head.
    std::function<Fld*(Fld*)> sort;
    std::vector<Box> boxes;  // ids 1, 2, ... in this order
    // The ids in the order the sort must leave them.
    std::vector<int> expected;
};

TEST_F(ListsTest, FieldSortsKeepEqualKeysInOrder) {
    // In the first case the tops are 5, 1, 5, 1: records 2 and 4 come first, then 1 and 3, each
    // pair in its old order. In the last case the edge sums are 4294967294 and 4294967292, which
    // do not fit in 32 bits, so the centre sort has to add in a wider type.
    const FldSortCase cases[] = {
        {"by top", sortFldByY, {{0, 5, 0, 0}, {0, 1, 0, 0}, {0, 5, 0, 0}, {0, 1, 0, 0}}, {2, 4, 1, 3}},
        {"by left", sortFldByX, {{3, 0, 0, 0}, {3, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}}, {3, 1, 2, 4}},
        {"by right descending", sortFldByRightDesc, {{0, 0, 4, 0}, {0, 0, 9, 0}, {0, 0, 4, 0}, {0, 0, 9, 0}},
         {2, 4, 1, 3}},
        // 2+8 = 4+6 = 10: equal centres keep their order.
        {"by centre x", sortFldByCenterX, {{2, 0, 8, 0}, {0, 0, 1, 0}, {4, 0, 6, 0}}, {2, 1, 3}},
        {"by centre y", sortFldByCenterY, {{0, 4, 0, 6}, {0, 2, 0, 8}, {0, 0, 0, 1}}, {3, 1, 2}},
        {"centre x with edges near the i32 limit",
         sortFldByCenterX, {{INT_MAX, 0, INT_MAX, 0}, {INT_MAX - 1, 0, INT_MAX - 1, 0}}, {2, 1}},
    };
    for (const FldSortCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fld* fields = nullptr;
        int id = 0;
        for (const Box& b : c.boxes) addFld(&fields, b, ++id);
        EXPECT_EQ(c.sort(fields), fields);
        EXPECT_EQ(fldIds(fields), c.expected);
        // The ids are read along one direction only; this covers the links of the ring itself,
        // which a sort has to rebuild.
        expectWellLinked(fields);
        freeFldList(&fields);
    }
}

TEST_F(ListsTest, LineAndRecgSortsKeepEqualKeysInOrder) {
    FldLine* lines = nullptr;
    for (auto [top, right, id] : {std::tuple{4, 10, 1}, {2, 30, 2}, {4, 30, 3}, {2, 10, 4}}) {
        addLine(&lines, {0, top, right, 0}, id);
    }
    sortLineByY(lines);
    EXPECT_EQ(lineIds(lines), (std::vector<int>{2, 4, 1, 3}));
    // Starts from the order 2, 4, 1, 3 left by the first sort, with right edges 30, 10, 10, 30.
    // Records 2 and 3 move to the front, and 4 stays before 1 because ties keep the current order,
    // not the order of creation.
    sortLineByRightDesc(lines);
    EXPECT_EQ(lineIds(lines), (std::vector<int>{2, 3, 4, 1}));
    freeLineList(&lines);

    Recg* recgs = nullptr;
    for (auto [left, top, id] : {std::tuple{5, 1, 1}, {5, 0, 2}, {2, 1, 3}}) addRecg(&recgs, {left, top, 0, 0}, id);
    sortRecgByX(recgs);
    EXPECT_EQ(recgIds(recgs), (std::vector<int>{3, 1, 2}));
    // The tops in the current order 3, 1, 2 are 1, 1, 0, so 2 comes first and 3 stays before 1.
    sortRecgByY(recgs);
    EXPECT_EQ(recgIds(recgs), (std::vector<int>{2, 3, 1}));
    freeRecgList(&recgs);
}

TEST_F(ListsTest, MovesAppendInOrderAndReleaseTheSourceHead) {
    Fld* source = nullptr;
    Fld* target = nullptr;
    addFld(&source, {}, 1);
    addFld(&source, {}, 2);
    EXPECT_EQ(addFldList(&source, &target), kSuccess);  // null target gets a head
    EXPECT_EQ(source, nullptr);
    // The move nulled source, so this addFld starts a new list with a new head.
    addFld(&source, {}, 3);
    EXPECT_EQ(addFldList(&source, &target), kSuccess);
    EXPECT_EQ(fldIds(target), (std::vector<int>{1, 2, 3}));
    expectWellLinked(target);

    Fld* none = nullptr;
    EXPECT_EQ(addFldList(&none, &target), kSuccess);  // null source: nothing done
    EXPECT_EQ(countFlds(target), 3);

    Fld* emptySource = nullptr;
    // Makes a source with a head and no records. Moving it frees that head but creates none for
    // the null target.
    removeFld(addFld(&emptySource, {}, 9));
    Fld* untouched = nullptr;
    EXPECT_EQ(addFldList(&emptySource, &untouched), kSuccess);  // an empty source only loses its head
    EXPECT_EQ(emptySource, nullptr);
    EXPECT_EQ(untouched, nullptr);
    freeFldList(&target);
}

TEST_F(ListsTest, MoveFailsCleanlyWhenTheTargetHeadCannotBeMade) {
    Recg* source = nullptr;
    addRecg(&source, {}, 1);
    Recg* target = nullptr;
    // The first allocation of the move is the head for the null target. It comes before any record
    // is relinked, so a failure leaves the source complete and still owned by the caller.
    morvash::failAllocationAt(1);
    EXPECT_EQ(addRecgList(&source, &target), kOutOfMemory);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(recgIds(source), (std::vector<int>{1}));
    freeRecgList(&source);

    // The armed failure is used up by now, so the line version of the move can run through.
    FldLine* lineSource = nullptr;
    addLine(&lineSource, {}, 1);
    FldLine* lineTarget = nullptr;
    EXPECT_EQ(addLineList(&lineSource, &lineTarget), kSuccess);
    EXPECT_EQ(lineIds(lineTarget), (std::vector<int>{1}));
    freeLineList(&lineTarget);
}

// A text field with lines whose text records are given (an empty inner list
// is a line whose text list exists but holds nothing).
Fld* fieldWithLines(Fld** list, std::uint8_t classCode, Box rect, const std::vector<std::vector<Box>>& lines) {
    Fld* f = addFld(list, rect, 1);
    f->attr.classCode = classCode;
    for (const auto& boxes : lines) {
        FldLine* line = addLine(&f->lines, {}, 0);
        Recg* text = nullptr;
        // Creates a record and frees it at once, because a list gets its head along with its first
        // record. An empty inner list then leaves an existing but empty text list, which differs
        // from a null one.
        freeRecgBp(createRecg(&text));  // leaves the head only
        for (const Box& b : boxes) addRecg(&text, b, 0);
        // The line owns the text list from here on, and it is released together with the field.
        line->text = text;
    }
    return f;
}

TEST_F(ListsTest, RefitFieldToTheUnionOfItsLines) {
    Fld* list = nullptr;
    // The field starts far larger than its content, so the refit has to shrink it and not just
    // extend it.
    Fld* f = fieldWithLines(&list, kClassText, {0, 0, 500, 500},
                            {{{10, 20, 30, 40}, {35, 18, 50, 41}}, {}, {{12, 60, 44, 80}}});
    EXPECT_EQ(refitFldToLines(f), kSuccess);
    EXPECT_EQ(countLines(f->lines), 2);  // the line without text is removed
    // The lines become (10, 18)-(50, 41) and (12, 60)-(44, 80). The smallest left and top and the
    // largest right and bottom of the two give (10, 18)-(50, 80).
    EXPECT_EQ(std::vector<int>({f->left, f->top, f->right, f->bottom}), std::vector<int>({10, 18, 50, 80}));
    const FldLine* first = f->lines->next;
    EXPECT_EQ(std::vector<int>({first->left, first->top, first->right, first->bottom}),
              std::vector<int>({10, 18, 50, 41}));
    freeFldList(&list);
}

// Both lines of the field have empty text lists, so no rectangle remains to form a union. The
// class code and the area type decide whether the field is zeroed, kept or not touched.
TEST_F(ListsTest, RefitWhenEveryLineLosesItsText) {
    struct Case {
        const char* name;
        std::uint8_t classCode;
        std::uint8_t areaType;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"a cell keeps its rectangle", kClassLineOrCell, kAreaText, {5, 6, 7, 8}},
        {"a text field becomes all zeros", kClassText, kAreaText, {0, 0, 0, 0}},
        {"a figure is left alone", kClassFigure, kAreaText, {5, 6, 7, 8}},
        {"a group is left alone", kClassGroup, kAreaText, {5, 6, 7, 8}},
        {"a drawn line is left alone", kClassText, kAreaDrawnLine, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fld* list = nullptr;
        Fld* f = fieldWithLines(&list, c.classCode, {5, 6, 7, 8}, {{}, {}});
        // The builder sets only the class code. The area type must be in place before the refit,
        // which reads both.
        f->attr.areaType = c.areaType;
        refitFldToLines(f);
        EXPECT_EQ(std::vector<int>({f->left, f->top, f->right, f->bottom}), c.expected);
        freeFldList(&list);
    }
}

TEST_F(ListsTest, RefitLineReleasesAnEmptyTextList) {
    FldLine* lines = nullptr;
    FldLine* line = addLine(&lines, {1, 2, 3, 4}, 1);
    // The text list exists but is empty, which is the case that zeroes the rectangle and drops the
    // list.
    freeRecgBp(createRecg(&line->text));
    refitLineToRecgs(line);
    EXPECT_EQ(line->text, nullptr);
    EXPECT_EQ(std::vector<int>({line->left, line->top, line->right, line->bottom}), std::vector<int>({0, 0, 0, 0}));
    // Without a text list the line keeps its rectangle.
    line->left = 9;
    // The text pointer is null since the first refit, so this second call must leave the 9 in
    // place.
    refitLineToRecgs(line);
    EXPECT_EQ(line->left, 9);
    freeLineList(&lines);
}

TEST_F(ListsTest, RefitListRemovesExcludedAreasAndSkipsFiguresAndLines) {
    Fld* list = nullptr;
    // Excluded areas stand first and last, so the removal is tried on both sides of the head.
    const std::uint8_t types[] = {kAreaExcluded, kAreaFigure, kAreaText, kAreaDrawnLine, kAreaExcluded};
    int id = 0;
    for (std::uint8_t type : types) {
        Fld* f = addFld(&list, {1, 1, 9, 9}, ++id);
        f->attr.areaType = type;
        // All five fields share the text class, so the area type alone makes the difference.
        f->attr.classCode = kClassText;
    }
    refitFldList(list);
    EXPECT_EQ(fldIds(list), (std::vector<int>{2, 3, 4}));
    expectWellLinked(list);
    const Fld* figure = list->next;
    // The figure has no lines, and a refit as an ordinary text field would have zeroed its
    // rectangle.
    EXPECT_EQ(figure->right, 9);
    freeFldList(&list);
}

}  // namespace
