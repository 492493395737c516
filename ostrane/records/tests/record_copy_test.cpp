// Copies, deep copies and releases of field trees, with the allocator made to
// fail at every call of a copy in turn.
#include <functional>

#include "records/layout_lists.h"
#include "records/record_alloc.h"
#include "layout_result.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

using CopyTest = LeakCheckedTest;

// A field tree of every kind of child: lines with text and chars, recognition
// records, exclusions, and cells that have cells and exclusions of their own.
Fld* buildTree(Fld** list, int id) {
    // The rectangle and the order both derive from id: id 1 gives the box 1, 2, 3, 4 and order 1,
    // so trees built with different ids can be told apart after a copy.
    Fld* f = addFld(list, {id, id + 1, id + 2, id + 3}, id);
    f->attr.areaType = kAreaTable;
    f->attr.language = 2003;
    f->attr.charKinds[1] = -5;
    f->meanScore = 77;
    // Both lines get text records 100, 101 and 102 and one char record 200. lastLine is 0 on the
    // first line and 1 on the second, so a copy that mixed up the two would show.
    for (int l = 0; l < 2; ++l) {
        FldLine* line = addLine(&f->lines, {l, l, l + 10, l + 10}, l);
        line->lastLine = static_cast<std::uint8_t>(l);
        line->lineValues[7] = 99;
        for (int c = 0; c < 3; ++c) addRecg(&line->text, {c, 0, c, 0}, 100 + c);
        addRecg(&line->chars, {}, 200);
    }
    addRecg(&f->recgs, {1, 2, 3, 4}, 300)->alternatives = nullptr;
    addFld(&f->exclusions, {5, 5, 6, 6}, 400);
    // Cell 500 takes children of its own, cell 600 and exclusion 700. This second level shows
    // whether a copy really recurses or stops at the direct children of the field.
    Fld* cell = addFld(&f->cells, {7, 7, 8, 8}, 500);
    addFld(&cell->cells, {9, 9, 9, 9}, 600);
    addFld(&cell->exclusions, {1, 1, 1, 1}, 700);
    return f;
}

// Compares sampled values and the ids of the child lists, then calls itself for the first cell.
// Field exclusions and recognition records are compared by id alone.
void expectSameTree(const Fld& a, const Fld& b) {
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(a.order, b.order);
    EXPECT_EQ(a.meanScore, b.meanScore);
    EXPECT_EQ(a.attr.language, b.attr.language);
    EXPECT_EQ(a.attr.charKinds[1], b.attr.charKinds[1]);
    EXPECT_EQ(countLines(a.lines), countLines(b.lines));
    // A list is a ring: its records start at head->next and end on the return to the head. The
    // cells of the tree have no lines, so their pointer is null and must be tested before it is
    // followed.
    if (a.lines != nullptr) {
        for (const FldLine *la = a.lines->next, *lb = b.lines->next; la != a.lines; la = la->next, lb = lb->next) {
            EXPECT_EQ(la->lastLine, lb->lastLine);
            EXPECT_EQ(la->lineValues[7], lb->lineValues[7]);
            EXPECT_EQ(recgIds(la->text), recgIds(lb->text));
            EXPECT_EQ(recgIds(la->chars), recgIds(lb->chars));
        }
    }
    EXPECT_EQ(recgIds(a.recgs), recgIds(b.recgs));
    EXPECT_EQ(fldIds(a.exclusions), fldIds(b.exclusions));
    EXPECT_EQ(fldIds(a.cells), fldIds(b.cells));
    if (a.cells != nullptr) {
        EXPECT_NE(a.cells, b.cells);  // deep: the copy owns its own records
        // Goes from the field to cell 500 and from there to cell 600, whose null cell list ends
        // the recursion.
        expectSameTree(*a.cells->next, *b.cells->next);
    }
}

TEST_F(CopyTest, ReplaceFldListCopiesTheWholeTree) {
    Fld* source = nullptr;
    buildTree(&source, 1);
    buildTree(&source, 20);
    Fld* target = nullptr;
    addFld(&target, {}, 99);  // replaced, and released on the way
    ASSERT_EQ(replaceFldList(source, &target), kSuccess);
    // Two records, not three: record 99 did not survive the replacement. The check is fatal
    // because the loop below steps both lists together and watches only the source for its end.
    ASSERT_EQ(countFlds(target), 2);
    for (const Fld *a = source->next, *b = target->next; a != source; a = a->next, b = b->next) {
        expectSameTree(*a, *b);
        EXPECT_NE(a->lines, b->lines);
    }
    freeFldList(&source);
    freeFldList(&target);
}

// A flat copy takes the values held in the record itself, such as order and language, and leaves
// the four child lists null. Source and target then share no children, and each can be released by
// itself.
TEST_F(CopyTest, CopyFldListIsFlat) {
    Fld* source = nullptr;
    buildTree(&source, 1);
    Fld* target = nullptr;
    ASSERT_EQ(copyFldList(source, &target), kSuccess);
    const Fld* copy = target->next;
    EXPECT_EQ(copy->order, 1);
    EXPECT_EQ(copy->attr.language, 2003);
    EXPECT_EQ(copy->lines, nullptr);
    EXPECT_EQ(copy->recgs, nullptr);
    EXPECT_EQ(copy->cells, nullptr);
    EXPECT_EQ(copy->exclusions, nullptr);
    freeFldList(&source);
    freeFldList(&target);
}

TEST_F(CopyTest, RecgCopiesNeverCopyAlternatives) {
    Recg* source = nullptr;
    Recg* owner = addRecg(&source, {1, 2, 3, 4}, 1);
    owner->segMark = 150;
    owner->candCount = 3;
    owner->charClass2 = 8;
    owner->reserved[16] = 0x5A;
    // The alternative belongs to the owner alone. Mark 150 tells freeRecgList to follow the chain
    // through alternatives, which is how this record is released at the end of the test.
    owner->alternatives = newRecg();

    Recg* copy = nullptr;
    ASSERT_EQ(copyRecgList(source, &copy), kSuccess);
    const Recg* c = copy->next;
    // The copy keeps mark 150 but has no alternative. Had the pointer been copied, both lists
    // would release the same record.
    EXPECT_EQ(c->alternatives, nullptr);
    EXPECT_EQ(c->segMark, 150);
    EXPECT_EQ(c->candCount, 3);
    EXPECT_EQ(c->charClass2, 8);
    EXPECT_EQ(c->reserved[16], 0x5A);

    EXPECT_EQ(appendRecgCopy(nullptr, &copy), kSuccess);  // a null record copies nothing
    EXPECT_EQ(countRecgs(copy), 1);
    freeRecgList(&copy);
    freeRecgList(&source);  // releases the owner's alternative too
}

TEST_F(CopyTest, CopyLayoutResultLeavesInputFldsAlone) {
    LayoutResult source{};
    LayoutResult target{};
    // Tree 1 goes into the one list that the copy must skip; the lists filled below are the ones
    // it must carry over.
    buildTree(&source.inputFlds, 1);
    buildTree(&source.blockFlds, 2);
    addFld(&source.horzSeparators, {}, 3);
    addFld(&source.erasedLines, {}, 4);
    addFld(&target.inputFlds, {}, 5);
    addFld(&target.vertSeparators, {}, 6);  // replaced by the source's empty list
    ASSERT_EQ(copyLayoutResult(source, target), kSuccess);
    // Still record 5 of the target, not record 1 of the source.
    EXPECT_EQ(fldIds(target.inputFlds), (std::vector<int>{5}));
    EXPECT_EQ(fldIds(target.blockFlds), (std::vector<int>{2}));
    EXPECT_EQ(fldIds(target.horzSeparators), (std::vector<int>{3}));
    EXPECT_EQ(target.vertSeparators, nullptr);
    EXPECT_EQ(fldIds(target.erasedLines), (std::vector<int>{4}));
    freeLayoutResult(source);
    freeLayoutResult(target);
    // The release also resets the list pointers, so the struct does not keep a pointer to freed
    // records.
    EXPECT_EQ(target.blockFlds, nullptr);
}

// Alternatives of each shape the release code knows, each released exactly once.
TEST_F(CopyTest, FreeRecgListReleasesAlternativesByTheirShape) {
    struct Case {
        const char* name;
        // The mark of the owner decides how freeRecgList walks what hangs on it: through
        // alternatives or through next.
        std::int16_t segMark;
        // Gets the list head as well as the owner, because one of the shapes closes on the head.
        std::function<void(Recg* owner, Recg* head)> attach;
    };
    const Case cases[] = {
        {"chain through alternatives ending at null", -1,
         [](Recg* owner, Recg*) {
             owner->alternatives = newRecg();
             owner->alternatives->alternatives = newRecg();
         }},
        {"chain of mark 150 ending at the list head", 150,
         [](Recg* owner, Recg* head) {
             // The chain runs owner, first, second, head. The release has to stop at the head,
             // which is not an alternative and is freed with the list itself.
             owner->alternatives = newRecg();
             owner->alternatives->alternatives = newRecg();
             owner->alternatives->alternatives->alternatives = head;
         }},
        {"run of mark 60 whose next links lead back to the owner", 60,
         [](Recg* owner, Recg*) {
             // Here the run hangs together by next: first, second, third and back to the owner.
             // Reaching the owner ends the run, so the owner is not freed as one of its own
             // alternatives.
             Recg* first = newRecg();
             Recg* second = newRecg();
             Recg* third = newRecg();
             first->next = second;
             second->next = third;
             third->next = owner;
             owner->alternatives = first;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the list exists, so an equal count afterwards means that the head, both
        // records and all alternatives are gone.
        const std::size_t live = morvash::liveBlocks();
        Recg* list = nullptr;
        addRecg(&list, {}, 1);
        Recg* owner = addRecg(&list, {}, 2);
        owner->segMark = c.segMark;
        c.attach(owner, list);
        freeRecgList(&list);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(morvash::liveBlocks(), live);
    }
}

TEST_F(CopyTest, OtherMarksAndSingleReleasesLeaveAlternativesAllocated) {
    Recg* list = nullptr;
    Recg* owner = addRecg(&list, {}, 1);
    Recg* alternative = newRecg();
    owner->alternatives = alternative;
    // A mark of 5 is none of the shapes above, so freeRecgList frees the owner and leaves its
    // alternative to the caller.
    owner->segMark = 5;
    freeRecgList(&list);
    deleteRecg(alternative);  // still ours: released once, with its size

    owner = addRecg(&list, {}, 1);
    alternative = newRecg();
    owner->alternatives = alternative;
    // Releasing a single record does not follow alternatives. The list keeps its head, which the
    // last call frees.
    freeRecgBp(owner);
    deleteRecg(alternative);
    freeRecgList(&list);
}

// Fails the allocator at every call a copy makes, one after the other: each
// failure is reported as -111, and releasing the target then frees all.
TEST_F(CopyTest, EveryFailedCopyReportsOutOfMemoryAndLeaksNothing) {
    Fld* source = nullptr;
    buildTree(&source, 1);
    buildTree(&source, 30);
    struct Case {
        const char* name;
        std::function<int(Fld** target)> copy;
    };
    const Case cases[] = {
        {"replaceFldList", [&](Fld** t) { return replaceFldList(source, t); }},
        {"copyFldList", [&](Fld** t) { return copyFldList(source, t); }},
        {"appendFldCopy", [&](Fld** t) { return appendFldCopy(source->next, t); }},
        {"copyLineList", [&](Fld** t) {
             // The line copy needs a field to hang on, so that freeFldList on the target releases
             // it too. Creating the holder allocates as well, and a failure there is reported with
             // the same code as a failed copy.
             Fld* holder = createFld(t);
             return holder == nullptr ? kOutOfMemory : copyLineList(source->next->lines, &holder->lines);
         }},
        {"replaceRecgList", [&](Fld** t) {
             Fld* holder = createFld(t);
             return holder == nullptr ? kOutOfMemory : replaceRecgList(source->next->lines->next->text, &holder->recgs);
         }},
        {"copyLayoutResult", [&](Fld** t) {
             // The same source stands in three lists. That works because from is only read and is
             // not released here.
             LayoutResult from{nullptr, source, source, nullptr, source};
             LayoutResult to{};
             const int result = copyLayoutResult(from, to);
             // Whatever the target slot holds is handed over to be released with the result, and
             // the slot is then nulled. The caller's own freeFldList finds nothing left to free.
             to.inputFlds = *t;
             freeLayoutResult(to);
             *t = nullptr;
             return result;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t live = morvash::liveBlocks();
        // A first run without failures counts the allocations. If a copy makes five calls, the
        // loop below runs it five times and fails call 1, then call 2, up to call 5.
        const std::size_t before = morvash::allocationCalls();
        Fld* target = nullptr;
        ASSERT_EQ(c.copy(&target), kSuccess);
        const std::size_t calls = morvash::allocationCalls() - before;
        freeFldList(&target);
        for (std::size_t n = 1; n <= calls; ++n) {
            SCOPED_TRACE(n);
            morvash::failAllocationAt(n);
            EXPECT_EQ(c.copy(&target), kOutOfMemory);
            // A failed copy may leave part of its records in the target. This call frees them and
            // nulls the pointer, so the next round starts as the first did.
            freeFldList(&target);
            // Checked after each single failure, so the trace names the call whose failure left a
            // block behind.
            ASSERT_EQ(morvash::liveBlocks(), live);
        }
    }
    freeFldList(&source);
}

// Many records created, deep-copied and released: the allocator's size check
// and AddressSanitizer watch every release.
TEST_F(CopyTest, HundredThousandRecordsCreatedCopiedAndFreed) {
    Fld* fields = nullptr;
    int records = 0;
    // One round adds 1 field, 1 line and 8 text records, 10 in all, so the loop ends at exactly
    // 100000 records after 10000 fields. List heads are not counted.
    for (int f = 0; records < 100000; ++f) {
        Fld* field = addFld(&fields, {f, f, f + 5, f + 5}, f);
        ++records;
        FldLine* line = addLine(&field->lines, {}, f);
        ++records;
        for (int c = 0; c < 8; ++c, ++records) addRecg(&line->text, {c, 0, c, 0}, c);
    }
    Fld* copy = nullptr;
    ASSERT_EQ(replaceFldList(fields, &copy), kSuccess);
    EXPECT_EQ(countFlds(copy), countFlds(fields));
    Fld* moved = nullptr;
    // The move hands the records over and nulls copy, so only fields and moved are left to
    // release.
    ASSERT_EQ(addFldList(&copy, &moved), kSuccess);
    sortFldByRightDesc(moved);
    // Field f has the right edge f + 5, so the last one built, order 9999 with right edge 10004,
    // comes first.
    EXPECT_EQ(moved->next->order, countFlds(fields) - 1);
    freeFldList(&fields);
    freeFldList(&moved);
}

}  // namespace
