// Candidate replacement, base lists and the lattice alternatives.
#include <gtest/gtest.h>

#include <vector>

#include "records/layout_lists.h"
#include "recg.h"
#include "recognition/base_list.h"
#include "recognition/candidate.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using recognition_test::addBox;
using recognition_test::Box;
using recognition_test::newAlternative;

namespace {

// A box list that is released at the end of the test.
struct BoxList {
    // Stays null until the first add, and lefts() reads through it, so a list needs at least one
    // box before lefts() is called.
    Recg* head = nullptr;
    // Boxes handed over to another list must not be released here as well. The replacing calls set
    // the head of the pieces to null, which leaves their boxes to the line that took them.
    ~BoxList() { freeRecgList(&head); }
    // Top and bottom are the same for each box, so the tests differ in horizontal position only.
    Recg* add(int left, int right) { return addBox(&head, {left, 0, right, 20}); }
    std::vector<int> lefts() const {
        std::vector<int> result;
        for (Recg* r = head->next; r != head; r = r->next) result.push_back(r->left);
        return result;
    }
};

}  // namespace

// With nothing to put in its place the box itself is returned, so a caller can go on from the
// result in either case.
TEST(ReplaceByCandidate, EmptyPiecesLeaveTheBox) {
    BoxList line;
    Recg* box = line.add(0, 10);
    Recg* pieces = nullptr;
    EXPECT_EQ(replaceBoxByPiecesSorted(box, &pieces, line.head), box);
    EXPECT_EQ(replaceBoxByPieces(box, &pieces, line.head), box);
    EXPECT_EQ(countRecgs(line.head), 1);
}

// The box 20 to 40 gives way to 20 to 28 and 30 to 40, and the last piece is returned. The
// neighbour before it loses its mark 3 and goes back to -1, while the one after it carries
// kKeptMark and is not reset.
TEST(ReplaceByCandidate, PiecesTakeThePlaceAndNeighboursRestart) {
    BoxList line;
    Recg* before = line.add(0, 10);
    Recg* box = line.add(20, 40);
    line.add(50, 60)->segMark = kKeptMark;
    before->segMark = 3;
    BoxList pieces;
    pieces.add(20, 28);
    Recg* last = pieces.add(30, 40);
    EXPECT_EQ(replaceBoxByPiecesSorted(box, &pieces.head, line.head), last);
    EXPECT_EQ(pieces.head, nullptr);
    EXPECT_EQ(line.lefts(), (std::vector<int>{0, 20, 30, 50}));
    EXPECT_EQ(before->segMark, -1);
    EXPECT_EQ(line.head->prev->segMark, kKeptMark) << "mark 5 is kept";
}

// A piece that starts left of the box before it is moved in front of it.
TEST(ReplaceByCandidate, ReordersAPieceThatStartsLeftOfItsNeighbour) {
    BoxList line;
    line.add(0, 10);
    Recg* neighbour = line.add(30, 40);
    Recg* box = line.add(45, 60);
    Recg* after = line.add(70, 80);
    // This alternative reaches from the neighbour to the right edge of the box about to be
    // replaced. Once that box is gone it no longer fits the line, and the test expects it to be
    // dropped.
    neighbour->alternatives = newAlternative({30, 0, 60, 20});
    BoxList pieces;
    pieces.add(25, 29);
    pieces.add(50, 60);
    // The piece at 25 moves in front of the neighbour at 30, while the one at 50 stays in the
    // box's old place. The result is that second piece, the one directly before the box at 70.
    EXPECT_EQ(replaceBoxByPiecesSorted(box, &pieces.head, line.head), after->prev);
    EXPECT_EQ(line.lefts(), (std::vector<int>{0, 25, 30, 50, 70}));
    EXPECT_EQ(neighbour->alternatives, nullptr);
}

// The unsorted form hangs the pieces in as they come: 30 stays before 5 although it lies further
// right. The returned box is therefore the last in list order, not the rightmost.
TEST(ReplaceByCandidate, FourKeepsThePiecesOrder) {
    BoxList line;
    line.add(0, 10);
    Recg* box = line.add(20, 40);
    BoxList pieces;
    pieces.add(30, 40);
    Recg* last = pieces.add(5, 15);
    EXPECT_EQ(replaceBoxByPieces(box, &pieces.head, line.head), last);
    EXPECT_EQ(line.lefts(), (std::vector<int>{0, 30, 5}));
}

// A null list is allowed and finds nothing. The first box added differs from the probe only in its
// bottom edge, 5 against 4, and that is enough for it not to match.
TEST(Candidates, ChkSDoneFindsTheSameRectangle) {
    BoxList cache;
    Recg probe{};
    probe.left = 1, probe.top = 2, probe.right = 3, probe.bottom = 4;
    EXPECT_EQ(findBoxWithSameRect(&probe, nullptr), nullptr);
    addBox(&cache.head, {1, 2, 3, 5});
    EXPECT_EQ(findBoxWithSameRect(&probe, cache.head), nullptr);
    Recg* same = addBox(&cache.head, {1, 2, 3, 4});
    EXPECT_EQ(findBoxWithSameRect(&probe, cache.head), same);
}

// A code already in the list changes places with the first one and brings its score along: 0x8262
// stands third with 300, so 300 becomes the first score. A new code is put in front and moves the
// rest down by one, and the first score still reads 100.
TEST(Candidates, PromoteCandidate) {
    struct Row {
        const char* name;
        std::uint16_t code;
        std::vector<std::uint16_t> codes;
        std::int16_t firstScore;
    };
    const Row rows[] = {
        {"already first", 0x8260, {0x8260, 0x8261, 0x8262}, 100},
        {"exchanged with its place", 0x8262, {0x8262, 0x8261, 0x8260}, 300},
        {"new code pushes the others down", 0x8299, {0x8299, 0x8260, 0x8261}, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The box is built anew for each row because promoteCandidate changes it in place.
        Recg box{};
        for (int i = 0; i < Recg::kMaxCandidates; ++i) {
            box.codes[i] = static_cast<std::uint16_t>(0x8260 + i);
            box.scores[i] = static_cast<std::int16_t>(100 * (i + 1));
        }
        box.candCount = Recg::kMaxCandidates;
        promoteCandidate(&box, row.code);
        for (std::size_t i = 0; i < row.codes.size(); ++i) EXPECT_EQ(box.codes[i], row.codes[i]) << i;
        EXPECT_EQ(box.scores[0], row.firstScore);
        EXPECT_EQ(box.candCount, Recg::kMaxCandidates);
    }
    Recg box{};
    for (int i = 0; i < Recg::kMaxCandidates; ++i) box.codes[i] = static_cast<std::uint16_t>(0x8260 + i);
    box.candCount = Recg::kMaxCandidates;
    // The list is full, so the shift has to lose one entry: the code at index 8, 0x8268, moves to
    // index 9, and 0x8269, which stood there, is gone.
    promoteCandidate(&box, 0x8299);
    EXPECT_EQ(box.codes[9], 0x8268) << "the tenth candidate is dropped";
}

// The first code decides these rows. The last one has 0x88A0 in front and gives 0 whatever its
// second code, and 0x824F gives 1 with a second code of 0.
TEST(Candidates, ClassifyDigitPunct) {
    struct Row {
        std::uint16_t first, second;
        int expected;
    };
    const Row rows[] = {{0x8141, 0x824F, 2}, {0x8144, 0, 2}, {0x8145, 0x8250, 1}, {0x824F, 0, 1}, {0x88A0, 0x8259, 0}};
    for (const Row& row : rows) {
        Recg box{};
        box.codes[0] = row.first;
        box.codes[1] = row.second;
        box.candCount = 2;
        EXPECT_EQ(classifyDigitPunct(&box), row.expected) << std::hex << row.first;
    }
}

// Codes, candidate sizes and the mark travel to the target, but its position does not: left stays
// 0 although the source has 5. A result can thus be passed between boxes at different places.
TEST(Candidates, CopyRecgRezultLeavesTheRectangle) {
    Recg source{}, target{};
    source.left = 5;
    source.codes[0] = 0x82A0;
    source.scores[0] = 700;
    source.candSizes[0] = 12;
    source.candCount = 1;
    source.segMark = 4;
    copyRecognitionResult(&source, &target);
    EXPECT_EQ(target.left, 0);
    EXPECT_EQ(target.codes[0], 0x82A0);
    EXPECT_EQ(target.candSizes[0], 12);
    EXPECT_EQ(target.segMark, 4);
}

// The run from first to last leaves the line and hangs below the merged box, which takes its
// place. Following alternatives from the merged box leads to first, then last, then back to the
// merged box, so a walk over the parts ends there and not at a null pointer.
TEST(Candidates, MergeIntoGroupHangsTheRunAsARing) {
    BoxList line;
    line.add(0, 5);
    Recg* first = line.add(10, 15);
    Recg* last = line.add(16, 20);
    line.add(30, 35);
    Recg united{};
    // The rectangle is the union of the two boxes of the run, 10 to 15 and 16 to 20.
    united.left = 10, united.right = 20, united.bottom = 20;
    united.codes[0] = 0x88A0;
    united.candCount = 1;
    Recg* merged = nullptr;
    ASSERT_EQ(mergeIntoGroup(&united, first, last, &merged), 1);
    EXPECT_EQ(line.lefts(), (std::vector<int>{0, 10, 30}));
    EXPECT_EQ(merged->segMark, kMergedMark);
    EXPECT_EQ(merged->alternatives, first);
    EXPECT_EQ(last->next, merged);
    EXPECT_EQ(merged->codes[0], 0x88A0);
}

// Bit i of the mask joins box i to the one after it, counted from the lowest bit, and count limits
// how many bits are looked at. With 0b10 and count 2 the first junction stays open and the second
// closes, so 10 to 19 and 20 to 29 become one box with right edge 29.
TEST(BaseList, RemakeJoinsByMask) {
    struct Row {
        const char* name;
        std::uint32_t mask;
        int count;
        std::vector<int> rights;
    };
    const Row rows[] = {
        {"0b11 joins three boxes into the first", 0b11, 2, {29, 39}},
        {"0b10 joins the second and third", 0b10, 2, {9, 29, 39}},
        {"count 0 joins nothing", 0b11, 0, {9, 19, 29, 39}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoxList line;
        for (int i = 0; i < 4; ++i) line.add(i * 10, i * 10 + 9);
        EXPECT_EQ(joinBaseBoxes(line.head, line.head, row.mask, row.count), 1);
        std::vector<int> rights;
        for (Recg* r = line.head->next; r != line.head; r = r->next) rights.push_back(r->right);
        EXPECT_EQ(rights, row.rights);
    }
}

// Mask 0b01 closes the first junction only, which gives a group from 0 to 19. Its next pointer
// leads to the third box, so a path that takes the alternative goes on behind the group. The
// second call with the same mask must find the group already there and add nothing.
TEST(BaseList, LatticeOffersEachGroupOnce) {
    BoxList line;
    Recg* first = line.add(0, 9);
    line.add(10, 19);
    Recg* third = line.add(20, 29);
    ASSERT_EQ(addLatticeAlternatives(line.head, line.head, 0b01, 2), 1);
    ASSERT_EQ(addLatticeAlternatives(line.head, line.head, 0b01, 2), 1);
    ASSERT_NE(first->alternatives, nullptr);
    EXPECT_EQ(first->alternatives->right, 19);
    EXPECT_EQ(first->alternatives->segMark, kLatticeMark);
    EXPECT_EQ(first->alternatives->next, third);
    EXPECT_EQ(first->alternatives->alternatives, nullptr) << "the same group is not offered twice";
}

// The chain below the box has right edges 19, 29 and 19. The later 19 goes and the earlier one
// stays, so a pointer to the first of two equal alternatives remains usable.
TEST(BaseList, DeleteSameDpListKeepsTheFirstOfEqualAlternatives) {
    BoxList line;
    Recg* box = line.add(0, 9);
    Recg* kept = newAlternative({0, 0, 19, 20});
    box->alternatives = kept;
    kept->alternatives = newAlternative({0, 0, 29, 20});
    kept->alternatives->alternatives = newAlternative({0, 0, 19, 20});
    EXPECT_EQ(removeRepeatedAlternatives(line.head, line.head), 1);
    EXPECT_EQ(box->alternatives, kept);
    ASSERT_NE(kept->alternatives, nullptr);
    EXPECT_EQ(kept->alternatives->right, 29);
    EXPECT_EQ(kept->alternatives->alternatives, nullptr);
}
