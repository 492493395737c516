// Creation, reset and release of the layout analysis context, and the clamp
// of its rectangles.
#include "cpict_info.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "layout/layout_context.h"
#include "testing/leak_check.h"
#include "morvash.h"
#include "recg.h"

namespace {

using namespace ostrane;

using LayoutContextTest = LeakCheckedTest;

// Reading the last entry, at kTableLineCapacity - 1, shows that the array has its full length and
// is zeroed to the end.
TEST_F(LayoutContextTest, CreateAllocatesZeroedLineArrays) {
    LayoutContext context;
    createLayoutContext(context);
    ASSERT_NE(context.hLines, nullptr);
    ASSERT_NE(context.vLines, nullptr);
    EXPECT_EQ(context.vLines[kTableLineCapacity - 1].kind, 0);
    EXPECT_EQ(context.outlineLists[outlines], nullptr);
    freeLayoutContext(context);
    EXPECT_EQ(context.hLines, nullptr);
}

TEST_F(LayoutContextTest, CreateLeavesBothArraysNullWhenOneFails) {
    // With n = 2 the first allocation has already succeeded when the second fails, so the creation
    // must give that array back: a context holds both arrays or neither. Freeing such an empty
    // context must work too.
    for (std::size_t n : {1u, 2u}) {
        SCOPED_TRACE(n);
        LayoutContext context;
        morvash::failAllocationAt(n);
        createLayoutContext(context);
        EXPECT_EQ(context.hLines, nullptr);
        EXPECT_EQ(context.vLines, nullptr);
        freeLayoutContext(context);
    }
}

TEST_F(LayoutContextTest, ResetZeroesEverythingButKeepsTheArrays) {
    LayoutContext context;
    createLayoutContext(context);
    // The pointer is kept to tell a reset in place from a release followed by a new allocation,
    // which would also give zeroed entries.
    TableLine* h = context.hLines;
    h[5].kind = 20;
    context.hLineCount = 6;
    context.charWidth = 30;
    context.attr.language = 1;
    resetLayoutContext(context);
    EXPECT_EQ(context.hLines, h);
    EXPECT_EQ(h[5].kind, 0);
    EXPECT_EQ(context.hLineCount, 0);
    EXPECT_EQ(context.charWidth, 0);
    EXPECT_EQ(context.attr.language, 0);
    freeLayoutContext(context);
}

TEST_F(LayoutContextTest, ClearReleasesListsGridFieldsAndRecgsButKeepsTheArrays) {
    LayoutContext context;
    createLayoutContext(context);
    for (Outline*& list : context.outlineLists) createOutline(&list);
    context.hLineCount = 4;
    context.vLineCount = 3;
    // Four and three lines bound 3 x 2 = 6 cells, which is the size allocated here.
    context.cellGrid = static_cast<std::uint8_t*>(CALLOC(2 * 3, kGridCellSize));
    createFld(&context.fields);
    createRecg(&context.recgs);
    clearLayoutContext(context);
    for (Outline* list : context.outlineLists) EXPECT_EQ(list, nullptr);
    EXPECT_EQ(context.cellGrid, nullptr);
    EXPECT_EQ(context.fields, nullptr);
    EXPECT_EQ(context.recgs, nullptr);
    EXPECT_NE(context.hLines, nullptr);
    // Clearing leaves the line arrays allocated, so the context still has to be freed afterwards.
    freeLayoutContext(context);
}

TEST_F(LayoutContextTest, ClampUsesThePaddedRowWidth) {
    CPICT_INFO image{};
    image.width = 1000;
    image.bytesPerRow = 126;  // 1008 pixels
    image.height = 700;
    struct Case {
        const char* name;
        LayoutRect in;
        LayoutRect out;
    };
    // Edges are inclusive, so the limits are 1008 - 1 = 1007 and 700 - 1 = 699. Left and top are
    // only raised to 0, right and bottom only lowered to the limit. A rectangle wholly outside
    // therefore comes back with left greater than right, 2000 against 1007, and does not become
    // empty at the border.
    const Case cases[] = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"beyond every edge", {-5, -6, 5000, 700}, {0, 0, 1007, 699}},
        {"right edge between width and padded width stays", {0, 0, 1003, 10}, {0, 0, 1003, 10}},
        {"entirely outside: edge by edge", {2000, 900, 3000, 1000}, {2000, 900, 1007, 699}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutRect r = c.in;
        clampRectToImage(r, image);
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int>({c.out.left, c.out.top, c.out.right, c.out.bottom}));
    }
}

}  // namespace
