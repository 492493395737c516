// Outline lists: the sorts with their fixed tie orders, moves, copies and the
// removal operations.
#include <functional>
#include <vector>

#include "records/outline.h"
#include "records/status.h"
#include "fld.h"
#include "testing/leak_check.h"
#include "morvash.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

using OutlineTest = LeakCheckedTest;

// Each outline carries its id in pixelCount.
Outline* addOutlineBox(Outline** list, Box b, int id) {
    Outline* o = createOutline(list);
    EXPECT_NE(o, nullptr);
    o->left = b.left;
    o->top = b.top;
    o->right = b.right;
    o->bottom = b.bottom;
    o->pixelCount = id;
    return o;
}

std::vector<int> outlineIds(const Outline* head) {
    return idsOf(head, [](const Outline& o) { return o.pixelCount; });
}

// Ids run from 1 in the order of the boxes, so an expected list such as {3, 1, 2} reads as
// positions in the input. No boxes give a null list, not an empty one with a head.
Outline* listOf(const std::vector<Box>& boxes) {
    Outline* list = nullptr;
    int id = 0;
    for (const Box& b : boxes) addOutlineBox(&list, b, ++id);
    return list;
}

struct SortCase {
    const char* name;
    // Returning void lets one table hold sorts that return a status as well as those that return
    // nothing; the status is dropped here and checked in tests of its own.
    std::function<void(Outline*)> sort;
    std::vector<Box> boxes;  // ids 1, 2, ...
    std::vector<int> expected;
};

// Ids show what happens to ties. With three equal records the partition turns 1, 2, 3 into 3, 2,
// 1; a one-key final pass then puts 2 before 3 and 1 before both, which brings back 1, 2, 3, while
// a two-key pass leaves 3, 2, 1. In the centre sorts, spans 2 to 8 and 4 to 6 share the centre 5
// and keep their order.
TEST_F(OutlineTest, SortsGiveTheirFixedOrderToEqualKeys) {
    const Box same{4, 4, 9, 9};
    const SortCase cases[] = {
        // The partition swaps the outer two of three equal keys; the final
        // pass keeps equals in place for two keys and puts each record before
        // its equals for one key.
        {"qsort by x, y: three equal keys", qsortOutlineByXY, {same, same, same}, {3, 2, 1}},
        {"qsort by y, x: three equal keys", qsortOutlineByYX, {same, same, same}, {3, 2, 1}},
        {"qsort by right, y: three equal keys", qsortOutlineByRightY, {same, same, same}, {3, 2, 1}},
        {"qsort by y: three equal keys", qsortOutlineByY, {same, same, same}, {1, 2, 3}},
        {"right descending: three equal keys", sortOutlineList, {same, same, same}, {1, 2, 3}},
        {"two equal keys are left to the final pass", qsortOutlineByXY, {same, same}, {1, 2}},
        {"qsort by x, y", qsortOutlineByXY, {{5, 1, 0, 0}, {2, 9, 0, 0}, {5, 0, 0, 0}, {2, 3, 0, 0}}, {4, 2, 3, 1}},
        {"qsort by y, x", qsortOutlineByYX, {{5, 1, 0, 0}, {2, 9, 0, 0}, {3, 1, 0, 0}, {2, 0, 0, 0}}, {4, 3, 1, 2}},
        {"right descending, then top", qsortOutlineByRightY,
         {{0, 5, 7, 0}, {0, 1, 9, 0}, {0, 2, 7, 0}, {0, 0, 3, 0}}, {2, 3, 1, 4}},
        {"insertion by x keeps equals", sortOutlineByX, {{3, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}}, {2, 1, 3}},
        {"insertion by y keeps equals", sortOutlineByY, {{0, 3, 0, 0}, {0, 3, 0, 0}, {0, 1, 0, 0}}, {3, 1, 2}},
        {"insertion by centre x", sortOutlineByCenterX, {{2, 0, 8, 0}, {4, 0, 6, 0}, {0, 0, 1, 0}}, {3, 1, 2}},
        {"insertion by centre y", sortOutlineByCenterY, {{0, 9, 0, 9}, {0, 0, 0, 1}, {0, 4, 0, 6}}, {2, 3, 1}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        Outline* list = listOf(c.boxes);
        c.sort(list);
        EXPECT_EQ(outlineIds(list), c.expected);
        // The ids only show the order; the links between neighbours are checked separately,
        // because a sort has to rebuild them.
        expectWellLinked(list);
        releaseOutlines(&list);
    }
}

// Beyond 32 pending ranges the stack would overflow; a large shuffled list
// also checks that every record arrives in order.
TEST_F(OutlineTest, ArraySortOrdersALargeList) {
    Outline* list = nullptr;
    const int n = 5000;
    // 7919 and 5000 share no factor, so left takes each value from 0 to 4999 once in a scattered
    // order. The largest product is about 39.6 million, well within an int.
    for (int i = 0; i < n; ++i) addOutlineBox(&list, {(i * 7919) % n, (i * 31) % 17, 0, 0}, i);
    ASSERT_EQ(qsortOutlineByXY(list), kSuccess);
    // Starts below the smallest left, 0, so the first record passes.
    int previous = -1;
    for (const Outline* o = list->next; o != list; o = o->next) {
        ASSERT_LE(previous, o->left);
        previous = o->left;
    }
    EXPECT_EQ(countOutlines(list), n);
    expectWellLinked(list);
    releaseOutlines(&list);
}

// The boxes are out of order on purpose: a sort that went ahead would give 2, 1, so finding 1, 2
// shows that nothing moved before the allocation failed. A null list counts as sorted.
TEST_F(OutlineTest, ArraySortFailsWithTheListUnchanged) {
    Outline* list = listOf({{9, 0, 0, 0}, {1, 0, 0, 0}});
    morvash::failAllocationAt(1);
    EXPECT_EQ(qsortOutlineByXY(list), kOutOfMemory);
    EXPECT_EQ(outlineIds(list), (std::vector<int>{1, 2}));
    releaseOutlines(&list);
    EXPECT_EQ(qsortOutlineByY(nullptr), kSuccess);
}

// The class code of a head depends on how it came about: -1 when made by creating a record or by
// ensureOutlineList, 0 after resetOutlineList. Reset also empties the list but leaves its head in
// place.
TEST_F(OutlineTest, HeadsAndRecordsStartAsStated) {
    Outline* list = nullptr;
    Outline* o = addOutlineBox(&list, {}, 1);
    EXPECT_EQ(list->classCode, -1);
    EXPECT_EQ(o->classCode, -1);
    EXPECT_EQ(o->mark, 0);
    EXPECT_EQ(o->attached, nullptr);
    Outline* fresh = nullptr;
    ASSERT_EQ(resetOutlineList(&list), kSuccess);
    EXPECT_EQ(list->classCode, 0);
    EXPECT_EQ(countOutlines(list), 0);
    ASSERT_EQ(ensureOutlineList(&fresh), kSuccess);
    EXPECT_EQ(fresh->classCode, -1);
    releaseOutlines(&list);
    releaseOutlines(&fresh);
}

// Has no expectation of its own; the fixture's leak check decides. The outlines nest three deep,
// so a release that stopped at the first level of sub-outlines would leave the third behind.
TEST_F(OutlineTest, ReleaseFreesTheAttachedBlockAndSubOutlines) {
    Outline* list = nullptr;
    Outline* o = addOutlineBox(&list, {}, 1);
    // The outline owns this block from here on, and releasing the list has to free it.
    o->attached = CALLOC(1, 4);
    addOutlineBox(&o->subOutlines, {}, 2);
    addOutlineBox(&o->subOutlines->next->subOutlines, {}, 3);
    releaseOutlines(&list);
}

// A move uses up its source: the records go over and the source pointer becomes null. An empty
// source loses its head too, and no destination head is made for it. A null source is accepted as
// success.
TEST_F(OutlineTest, AddOutlineMovesAndHandlesEmptyAndNullSources) {
    Outline* source = listOf({{}, {}});
    Outline* destination = nullptr;
    ASSERT_EQ(appendOutlineList(&source, &destination), kSuccess);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(destination->classCode, 0);  // a head made here is all zero
    EXPECT_EQ(outlineIds(destination), (std::vector<int>{1, 2}));

    Outline* empty = nullptr;
    ASSERT_EQ(ensureOutlineList(&empty), kSuccess);
    Outline* none = nullptr;
    EXPECT_EQ(appendOutlineList(&empty, &none), kSuccess);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(appendOutlineList(&none, &destination), kSuccess);

    Outline* more = listOf({{}});
    Outline* lost = nullptr;
    // The first allocation is the new destination head. When it fails the source keeps its record,
    // so the caller still has to release it.
    morvash::failAllocationAt(1);
    EXPECT_EQ(appendOutlineList(&more, &lost), kOutOfMemory);
    EXPECT_EQ(countOutlines(more), 1);
    releaseOutlines(&more);
    releaseOutlines(&destination);
}

TEST_F(OutlineTest, InsertAfterAndCopy) {
    Outline* list = listOf({{}, {}, {}});
    Outline* source = nullptr;
    addOutlineBox(&source, {}, 8);
    addOutlineBox(&source, {}, 9);
    // Inserting after record 1 puts 8 and 9 between 1 and 2 in their own order and clears the
    // source pointer.
    insertOutlineListAfter(&source, list->next);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(outlineIds(list), (std::vector<int>{1, 8, 9, 2, 3}));
    expectWellLinked(list);

    list->next->classCode = 101;
    list->next->mark = 552;
    list->next->flag = 3;
    // The copy takes class, mark and flag but not the attached block. Each block keeps a single
    // owner that way, and releasing both lists does not free it twice.
    list->next->attached = CALLOC(1, 4);
    Outline* copy = nullptr;
    ASSERT_EQ(copyOutlineList(list, &copy), kSuccess);
    EXPECT_EQ(outlineIds(copy), outlineIds(list));
    EXPECT_EQ(copy->next->classCode, 101);
    EXPECT_EQ(copy->next->mark, 552);
    EXPECT_EQ(copy->next->flag, 3);
    EXPECT_EQ(copy->next->attached, nullptr);
    releaseOutlines(&copy);
    releaseOutlines(&list);
}

TEST_F(OutlineTest, KeepMarkedOutlines) {
    Outline* list = listOf({{}, {}, {}});
    // Every record gets 553 first, then the second alone is changed to 552, so just one matches
    // the mark to keep.
    setOutlineMark(list, 553);
    list->next->next->mark = 552;
    EXPECT_EQ(keepMarkedOutlines(&list, 552), 1);
    EXPECT_EQ(outlineIds(list), (std::vector<int>{2}));
    // No record carries mark 0, so the last one goes as well. The result is then 0 and the list
    // pointer is null, which means a caller may not assume that a head is left.
    EXPECT_EQ(keepMarkedOutlines(&list, 0), 0);
    EXPECT_EQ(list, nullptr);
}

// The two removals differ on box 6: it shares the corner point (10, 20), so the overlap test takes
// it, but its centre (7, 30) lies outside, so the centre test leaves it. Box 4 ends at x = 9, next
// to the edge at 10 without sharing a pixel, and both keep it.
TEST_F(OutlineTest, RemovalByCentreAndByOverlap) {
    struct Case {
        const char* name;
        std::function<void(Outline*)> remove;
        std::vector<int> left;
    };
    // The rectangle is (10, 10)-(20, 20).
    const std::vector<Box> boxes = {
        {0, 0, 20, 20},    // 1: centre (10, 10) exactly on the corner
        {21, 10, 30, 12},  // 2: beside it, one pixel off
        {20, 5, 40, 8},    // 3: above it, two rows off
        {0, 20, 9, 30},    // 4: left of it, one column off
        {15, 15, 16, 16},  // 5: inside
        {5, 20, 10, 40},   // 6: touches the corner point (10, 20)
    };
    const Case cases[] = {
        {"centred in, edges included", [](Outline* l) { removeOutlinesCenteredIn({10, 10, 20, 20}, l); },
         {2, 3, 4, 6}},
        {"overlapping or touching", [](Outline* l) { removeOutlinesOverlapping({10, 10, 20, 20}, l); }, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outline* list = listOf(boxes);
        c.remove(list);
        EXPECT_EQ(outlineIds(list), c.left);
        releaseOutlines(&list);
    }
}

TEST_F(OutlineTest, RemoveOutlinesInFieldList) {
    Fld* fields = nullptr;
    addFld(&fields, {0, 0, 10, 10}, 1);
    addFld(&fields, {100, 100, 110, 110}, 2);
    Outline* list = listOf({{4, 4, 6, 6}, {50, 50, 52, 52}, {104, 104, 106, 106}});
    // The first and third outlines lie in different fields, so both go only if each field in the
    // list is tried. The middle one lies in neither and stays.
    removeOutlinesInFldList(fields, list);
    EXPECT_EQ(outlineIds(list), (std::vector<int>{2}));
    releaseOutlines(&list);
    freeFldList(&fields);
}

}  // namespace
