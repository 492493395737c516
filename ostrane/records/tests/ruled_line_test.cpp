// Ruled-line segment lists: cuts at a rectangle, slant and length filters,
// normalising sorts and moves.
#include <functional>
#include <vector>

#include "records/ruled_line.h"
#include "records/status.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

using RuledLineTest = LeakCheckedTest;

// The two end points of a segment, comparable so that whole lists can be checked with one
// EXPECT_EQ.
struct Seg {
    int x1, y1, x2, y2;
    bool operator==(const Seg&) const = default;
};

// GoogleTest finds this by its name and the type of the argument, and prints a failed comparison
// as (10,50)-(40,50).
void PrintTo(const Seg& s, std::ostream* os) { *os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")"; }

RuledLineSegment* addSeg(RuledLineSegment** list, Seg s, int id = 0) {
    RuledLineSegment* k = createRuledLine(list);
    EXPECT_NE(k, nullptr);
    k->x1 = s.x1;
    k->y1 = s.y1;
    k->x2 = s.x2;
    k->y2 = s.y2;
    // The id travels in kind, which lets kindsOf tell the segments apart after a sort or a
    // removal.
    k->kind = static_cast<std::uint16_t>(id);
    return k;
}

std::vector<Seg> segsOf(const RuledLineSegment* head) {
    std::vector<Seg> out;
    // A null list and a list with only a head both give an empty vector, so callers need not know
    // which of the two a removal leaves.
    if (head == nullptr) return out;
    for (const RuledLineSegment* k = head->next; k != head; k = k->next) out.push_back({k->x1, k->y1, k->x2, k->y2});
    return out;
}

std::vector<int> kindsOf(const RuledLineSegment* head) {
    return idsOf(head, [](const RuledLineSegment& k) { return int{k.kind}; });
}

TEST_F(RuledLineTest, HorizontalCutAtRectangle) {
    struct Case {
        const char* name;
        Seg segment;
        std::vector<Seg> expected;
    };
    // The rectangle is (40, 0)-(60, 100).
    const Case cases[] = {
        {"crossing: left part kept, right part appended", {10, 50, 90, 50}, {{10, 50, 40, 50}, {60, 50, 90, 50}}},
        {"right end inside", {10, 50, 50, 50}, {{10, 50, 40, 50}}},
        {"left end inside", {50, 50, 90, 50}, {{60, 50, 90, 50}}},
        {"inside: removed", {45, 50, 55, 50}, {}},
        {"end exactly on the left edge: unchanged", {10, 50, 40, 50}, {{10, 50, 40, 50}}},
        {"end exactly on the right edge: unchanged", {60, 50, 90, 50}, {{60, 50, 90, 50}}},
        {"below the rectangle: unchanged", {10, 100, 90, 100}, {{10, 100, 90, 100}}},
        // m = 8 / 80: at x = 40 the line is at 53, at x = 60 at 55.
        {"slanted crossing", {10, 50, 90, 58}, {{10, 50, 40, 53}, {60, 55, 90, 58}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuledLineSegment* list = nullptr;
        // Mark 7 differs from the 1 expected on the new piece, so a mark simply taken over from
        // the original would be noticed.
        addSeg(&list, c.segment)->mark = 7;
        ASSERT_EQ(cutHorizontalRuledLinesAtRect(&list, 40, 0, 60, 100), kSuccess);
        EXPECT_EQ(segsOf(list), c.expected);
        if (c.expected.size() == 2) {
            EXPECT_EQ(list->prev->mark, 1);  // the new piece counts as a separator
        }
        freeRuledLineList(&list);
    }
    // A null list is reported as nothing done, not as success.
    RuledLineSegment* none = nullptr;
    EXPECT_EQ(cutHorizontalRuledLinesAtRect(&none, 0, 0, 1, 1), kNothingDone);
}

TEST_F(RuledLineTest, VerticalCutAtRectangle) {
    RuledLineSet set{};
    // Runs from y = 10 to 90 across the band from 40 to 60, so it is split into 10 to 40 and 60 to
    // 90.
    addSeg(&set.vertical, {50, 10, 50, 90}, 3);
    addSeg(&set.vertical, {20, 45, 20, 55});  // inside
    ASSERT_EQ(cutVerticalRuledLinesAtRect(set, 0, 40, 100, 60), kSuccess);
    EXPECT_EQ(segsOf(set.vertical), (std::vector<Seg>{{50, 10, 50, 40}, {50, 60, 50, 90}}));
    EXPECT_EQ(set.vertical->prev->kind, 3);  // the new piece keeps the kind
    freeRuledLineList(&set.vertical);
    // The release above nulled the vertical list, so this call finds nothing to cut.
    EXPECT_EQ(cutVerticalRuledLinesAtRect(set, 0, 0, 1, 1), kNothingDone);
}

TEST_F(RuledLineTest, CutFailsWithOutOfMemoryWhenThePieceCannotBeMade) {
    RuledLineSegment* list = nullptr;
    addSeg(&list, {10, 50, 90, 50});
    // Armed after addSeg, so the failure hits the record for the right-hand piece and not the
    // setup. The list must still be releasable afterwards.
    morvash::failAllocationAt(1);
    EXPECT_EQ(cutHorizontalRuledLinesAtRect(&list, 40, 0, 60, 100), kOutOfMemory);
    freeRuledLineList(&list);
}

// The angle is measured from the direction of each list: from the x axis for horizontal lines and
// from the y axis for vertical ones. Its sign does not count, so a rise and a fall of 6 over 100
// both exceed the limit of 3 degrees.
TEST_F(RuledLineTest, RemoveSlantedKeepsLinesWithinTheAngle) {
    RuledLineSet set{};
    addSeg(&set.horizontal, {0, 6, 100, 0}, 1);   // 3.43 degrees: removed
    addSeg(&set.horizontal, {0, 5, 100, 0}, 2);   // 2.86 degrees: kept
    addSeg(&set.horizontal, {0, 0, 100, 6}, 3);   // -3.43 degrees: removed
    addSeg(&set.horizontal, {7, 0, 7, 90}, 4);    // no extent along x: kept
    addSeg(&set.vertical, {6, 0, 0, 100}, 5);     // removed
    addSeg(&set.vertical, {0, 0, 5, 100}, 6);     // kept
    removeSlantedRuledLines(set, 3.0);
    EXPECT_EQ(kindsOf(set.horizontal), (std::vector<int>{2, 4}));
    EXPECT_EQ(kindsOf(set.vertical), (std::vector<int>{6}));
    freeRuledLineList(&set.horizontal);
    freeRuledLineList(&set.vertical);
}

TEST_F(RuledLineTest, SortsNormaliseAndOrder) {
    struct Case {
        const char* name;
        // Returns nothing: the head stays the same and the records are relinked behind it.
        std::function<void(RuledLineSegment*)> sort;
        std::vector<Seg> segments;  // kinds 1, 2, ...
        std::vector<int> expected;
    };
    // The expected lists fix the exact order of ties as well, and not all of these sorts are
    // stable. Normalising comes before comparing: in the sort by top, segment 2 runs from y = 9 to
    // 1 and comes first with top 1, whereas an unswapped y1 of 9 would put it last.
    const Case cases[] = {
        {"horizontal by y sum then x sum, stable",
         sortHorizontalRuledLines, {{90, 10, 10, 10}, {0, 5, 5, 5}, {10, 10, 90, 10}, {0, 10, 9, 10}}, {2, 4, 1, 3}},
        {"vertical by x sum then y sum", sortVerticalRuledLines, {{5, 90, 5, 10}, {5, 0, 5, 9}, {1, 0, 1, 99}}, {3, 2, 1}},
        {"horizontal by x1 then y1, equals in place (three equal: outer pair swapped)",
         sortHorizontalRuledLinesByX, {{1, 1, 9, 1}, {1, 1, 9, 1}, {1, 1, 9, 1}}, {3, 2, 1}},
        // The partition leaves 2, 1, 3 (a range of two is left to the final
        // pass), which then moves 3 in front of its equal 1.
        {"vertical by top, equals first", sortVerticalRuledLinesByTop, {{0, 5, 0, 9}, {0, 9, 0, 1}, {0, 5, 0, 6}},
         {2, 3, 1}},
        // Midpoints 5 and 5 tie in the partition; the sums 10 and 11 order the final pass.
        {"vertical by mid y", sortVerticalRuledLinesByMidY, {{0, 5, 0, 6}, {0, 0, 0, 10}, {0, 0, 0, 2}}, {3, 2, 1}},
        {"by y sum without normalising", sortRuledLinesByYSum, {{0, 9, 0, 1}, {0, 0, 0, 4}, {0, 2, 0, 2}}, {2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuledLineSegment* list = nullptr;
        int id = 0;
        for (const Seg& s : c.segments) addSeg(&list, s, ++id);
        c.sort(list);
        EXPECT_EQ(kindsOf(list), c.expected);
        expectWellLinked(list);
        freeRuledLineList(&list);
    }
}

TEST_F(RuledLineTest, NormalisingSwapsEndPointsAsPairs) {
    RuledLineSegment* list = nullptr;
    addSeg(&list, {90, 12, 10, 10});
    sortHorizontalRuledLines(list);
    // Both coordinates move together. Swapping x alone would give (10,12)-(90,10), a line that
    // slants the other way.
    EXPECT_EQ(segsOf(list), (std::vector<Seg>{{10, 10, 90, 12}}));
    freeRuledLineList(&list);
}

TEST_F(RuledLineTest, RemoveShortAndOffsetAndAppend) {
    RuledLineSet set{};
    // Length counts both end points, so 0 to 58 is 59 long and falls below the minimum of 60.
    addSeg(&set.horizontal, {0, 0, 58, 0}, 1);  // 59 long: removed
    addSeg(&set.horizontal, {0, 9, 59, 9}, 2);  // 60 long: kept
    removeShortHorizontalRuledLines(set.horizontal, 60);
    EXPECT_EQ(kindsOf(set.horizontal), (std::vector<int>{2}));
    addSeg(&set.vertical, {3, 0, 3, 10}, 3);
    offsetRuledLineSet(set, 100, -5);
    // The offset adds 100 to both x values and -5 to both y values: y = 9 becomes 4.
    EXPECT_EQ(segsOf(set.horizontal), (std::vector<Seg>{{100, 4, 159, 4}}));
    EXPECT_EQ(segsOf(set.vertical), (std::vector<Seg>{{103, -5, 103, 5}}));

    // The first append creates the head for the null destination; the second adds behind the
    // records already there.
    RuledLineSegment* destination = nullptr;
    ASSERT_EQ(appendRuledLineList(&set.horizontal, &destination), kSuccess);
    ASSERT_EQ(appendRuledLineList(&set.vertical, &destination), kSuccess);
    EXPECT_EQ(kindsOf(destination), (std::vector<int>{2, 3}));
    EXPECT_EQ(set.horizontal, nullptr);
    EXPECT_EQ(countRuledLines(set.vertical), 0);
    EXPECT_EQ(freeRuledLineList(&destination), kSuccess);
    // The first release nulled the pointer, so the repeat has nothing to free and returns 0.
    EXPECT_EQ(freeRuledLineList(&destination), 0);
}

}  // namespace
