// ImmediateLayout on laid-out pages: what a drawn text, fixed or figure
// rectangle changes, and that a memory shortage at any point leaves the
// page's layout, its history and the caller's areas as they were.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "api/areas.h"
#include "api/history.h"
#include "records/ruled_line.h"
#include "api/layout_entry_areas.h"
#include "records/layout_lists.h"
#include "api/library_init.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"  // for releaseImageSet
#include "api/page_image_dib.h"
#include "fld.h"
#include "fld_line.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "layout/driver/driver_services.h"
#include "testing/leak_check.h"
#include "ostrane/ostrane.h"
#include "testing/layout_page_fixture.h"
#include "testing/page_image_fixture.h"
#include "recg.h"
#include "recognition/horz_seg_params.h"

namespace {

using layout_fixture::recordsOf;
using layout_fixture::setGlyphPage;
using layout_fixture::setPageFromFile;

using ostrane::libraryState;

// Flattens a field into its characters, line by line in list order. The pointers belong to the
// field and become invalid when the layout is rebuilt.
std::vector<const Recg*> charactersOf(const Fld& field) {
    std::vector<const Recg*> characters;
    const FldLine* lines = field.lines;
    // Lines and characters are circular lists whose head carries no data: the first record is
    // head->next and the walk ends on returning to the head. A field without lines or a line
    // without text contributes nothing.
    for (const FldLine* line = lines ? lines->next : nullptr; line && line != lines; line = line->next)
        for (const Recg* r = line->text ? line->text->next : nullptr; r && r != line->text; r = r->next)
            characters.push_back(r);
    return characters;
}

template <class A>
bool meets(const A& a, const RECT& b) {
    // Edges are inclusive, so two rectangles that share a single pixel column meet: right = 109
    // meets left = 109, but not left = 110.
    return a.right >= b.left && a.left <= b.right && a.bottom >= b.top && a.top <= b.bottom;
}

// The layout as text: every field with its class, rectangle, lines and
// characters, then the separators.
std::string describe(const LayoutResult& result) {
    // Two layouts are compared by comparing these strings, which works across copies because no
    // addresses are printed.
    std::ostringstream out;
    for (const Fld* f : recordsOf(result.blockFlds)) {
        out << f->attr.classCode << ' ' << f->left << ',' << f->top << ',' << f->right << ',' << f->bottom << " #"
            << f->order << " lines " << ostrane::countLines(f->lines) << ':';
        for (const Recg* r : charactersOf(*f)) out << ' ' << r->left << ',' << r->top;
        out << '\n';
    }
    for (const Fld* list : {result.horzSeparators, result.vertSeparators})
        for (const Fld* s : recordsOf(list)) out << "sep " << s->left << ',' << s->top << ',' << s->right << '\n';
    return out.str();
}

// The class code is text for each area type, even for figures and exclusions, so the area type is
// what tells the calls apart. The remaining attributes are zero.
FldAttr areaAttributes(std::uint8_t areaType) {
    FldAttr a{};
    a.areaType = areaType;
    a.classCode = kClassText;
    return a;
}

// Whether the page has no black pixel in the rectangle.
bool blank(const RECT& r) {
    // Reads the library's 1-bit page, where a set bit is black. The coordinates are not clipped,
    // so the rectangle must lie on the page.
    const CPICT_INFO& page = libraryState().binaryImage[0];
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (page.bits[static_cast<std::size_t>(y) * page.bytesPerRow + x / 8] & (0x80 >> (x % 8))) return false;
    return true;
}

// Shares one set of page images between its tests, while layout records, history and areas are
// made anew by each test. areas_ plays the caller's list that the entry points replace.
class ImmediateLayoutTest : public LeakCheckedTest {
protected:
    static void SetUpTestSuite() {
        // Layout alone: the small-field filter would need the engines.
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
    }
    // The images are released once per suite, because TearDown frees records only.
    static void TearDownTestSuite() {
        ostrane::LibraryState& state = libraryState();
        for (CPICT_INFO* set : {state.binaryImage, state.grayImage, state.colourImage, state.closedImage,
                                state.recognisedMask})
            ostrane::releaseImageSet(set);
    }
    // The base class goes last, after the records held by the fixture and the library state have
    // been freed. A new kind of record kept in the state has to be released above that call.
    void TearDown() override {
        free_userfld_all(&areas_);
        ostrane::LibraryState& state = libraryState();
        ostrane::freeLayoutResult(state.layoutResult);
        ostrane::freeRuledLineList(&state.ruledLineSet.horizontal);
        ostrane::freeRuledLineList(&state.ruledLineSet.vertical);
        ostrane::clearHistory();
        LeakCheckedTest::TearDown();
    }
    void layOutRenderedPage() {
        const page_fixture::RenderedPage page =
            page_fixture::renderPage("immediate_two_columns", "--kind horizontal --page a5 --dpi 300 --columns 2");
        ASSERT_FALSE(page.tif.empty());
        setPageFromFile(page.tif);
        const FldAttr attributes = areaAttributes(kAreaAuto);
        // GetLayout reports success as 1, ImmediateLayout as 0. With areas_ still null the whole
        // page is laid out and the list is created by the call.
        ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    }
    LayoutResult& result() { return libraryState().layoutResult; }
    Fld* areas_ = nullptr;
};

TEST_F(ImmediateLayoutTest, TextRectangleOverPartOfAFieldCutsOnlyThoseCharacters) {
    layOutRenderedPage();
    // The first line of the first text field, from its middle character on.
    const Fld* old = nullptr;
    // At least six characters in the first line are required, so that a cut at the middle leaves
    // several on either side.
    for (const Fld* f : recordsOf(result().blockFlds))
        if (f->attr.classCode == kClassText && f->lines && ostrane::countRecgs(f->lines->next->text) >= 6) {
            old = f;
            break;
        }
    ASSERT_NE(old, nullptr);
    const FldLine* line = old->lines->next;
    const std::vector<const Recg*> lineCharacters = charactersOf(*old);
    // The first line's characters come first in the flattened list, so half its count indexes into
    // that line: with six characters it picks index 3, the fourth.
    const Recg* middle = lineCharacters[ostrane::countRecgs(line->text) / 2];
    // One pixel to the left of the middle character, so that this character lies wholly inside the
    // rectangle.
    const RECT drawn{middle->left - 1, line->top, line->right, line->bottom};
    struct Box {
        int left, top, right, bottom;
    };
    // Boxes are copied by value because the layout call may release the records, after which
    // pointers taken earlier must not be read. The remaining lines of the field are included, not
    // just the first.
    std::vector<Box> kept;
    for (const Recg* r : lineCharacters)
        if (!meets(*r, drawn)) kept.push_back({r->left, r->top, r->right, r->bottom});
    const std::size_t fieldsBefore = recordsOf(result().blockFlds).size();

    const FldAttr text = areaAttributes(kAreaText);
    ASSERT_EQ(ImmediateLayout(nullptr, &text, &areas_, &drawn, 1, 0, 0, 0), 0);

    const std::vector<const Fld*> fields = recordsOf(result().blockFlds);
    ASSERT_EQ(fields.size(), fieldsBefore + 1) << "the old field stays beside the new one";
    // The new fields lie inside the rectangle; the old ones keep no character a new field covers.
    std::vector<const Fld*> added;
    // Full containment identifies the new field: the rectangle covers only part of one line, so
    // the trimmed old field with its other characters cannot fit inside it.
    for (const Fld* f : fields)
        if (f->left >= drawn.left && f->right <= drawn.right && f->top >= drawn.top && f->bottom <= drawn.bottom)
            added.push_back(f);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_GT(charactersOf(*added[0]).size(), 0u);
    std::vector<Box> onPage;
    for (const Fld* f : fields) {
        for (const Recg* r : charactersOf(*f)) {
            onPage.push_back({r->left, r->top, r->right, r->bottom});
            // The new field's own characters naturally lie inside it and would fail the check
            // below.
            if (f == added[0]) continue;
            const RECT n{added[0]->left, added[0]->top, added[0]->right, added[0]->bottom};
            EXPECT_FALSE(meets(*r, n)) << "a character the new field covers stayed in an old field";
        }
    }
    // Each kept character must reappear with exactly the same box, in whichever field it now
    // belongs to.
    for (const Box& b : kept) {
        const bool found = std::any_of(onPage.begin(), onPage.end(), [&](const Box& p) {
            return p.left == b.left && p.top == b.top && p.right == b.right && p.bottom == b.bottom;
        });
        EXPECT_TRUE(found) << "character at " << b.left << "," << b.top << " was cut though outside";
    }
    // One area per field, so the list handed back also counts the added field.
    EXPECT_EQ(recordsOf(areas_).size(), fields.size()) << "the area list is made from the new layout";
}

TEST_F(ImmediateLayoutTest, FixedAreaAndFigureInEmptySpace) {
    layOutRenderedPage();
    // A blank square in the top left corner, where no field lies.
    const RECT square{10, 10, 109, 109};
    ASSERT_TRUE(blank(square));
    for (const Fld* f : recordsOf(result().blockFlds)) ASSERT_FALSE(meets(*f, square));
    const std::string before = describe(result());
    const std::size_t fieldsBefore = recordsOf(result().blockFlds).size();

    FldAttr fixed = areaAttributes(kAreaText);
    // With this flag set, even a rectangle drawn over much of the text must leave the layout as it
    // was.
    fixed.fixedArea = 1;
    // An A5 page is 148 mm wide, which is 1748 pixels at 300 dpi, so 1747 is the last column.
    const RECT overText{0, 0, 1747, 1200};
    ASSERT_EQ(ImmediateLayout(nullptr, &fixed, &areas_, &overText, 1, 0, 0, 0), 0);
    EXPECT_EQ(describe(result()), before) << "a fixed area changes nothing";
    EXPECT_EQ(recordsOf(areas_).size(), fieldsBefore);

    const FldAttr figure = areaAttributes(kAreaFigure);
    ASSERT_EQ(ImmediateLayout(nullptr, &figure, &areas_, &square, 1, 1, 0, 0), 0);
    const std::vector<const Fld*> fields = recordsOf(result().blockFlds);
    ASSERT_EQ(fields.size(), fieldsBefore + 1);
    int figures = 0;
    // No field met the square before, so a field that meets it now must come from the drawn
    // figure.
    for (const Fld* f : fields) {
        if (!meets(*f, square)) continue;
        ++figures;
        EXPECT_EQ(f->attr.classCode, kClassFigure);
        // The figure takes the drawn rectangle as it is, without shrinking to content: the square
        // is blank.
        EXPECT_EQ((std::vector<int>{f->left, f->top, f->right, f->bottom}), (std::vector<int>{10, 10, 109, 109}));
    }
    EXPECT_EQ(figures, 1);
    const std::vector<const Fld*> areas = recordsOf(areas_);
    ASSERT_EQ(areas.size(), fields.size());
    // Fields mark a figure by class code and areas by area type, so the two lists are compared
    // through different members.
    EXPECT_EQ(std::count_if(areas.begin(), areas.end(), [](const Fld* a) { return a->attr.areaType == kAreaFigure; }),
              std::count_if(fields.begin(), fields.end(),
                            [](const Fld* f) { return f->attr.classCode == kClassFigure; }));
    // GetLayout left one entry, and the two ImmediateLayout calls of this test add just one more
    // between them.
    EXPECT_EQ(libraryState().historyCount, 2) << "the new layout is saved in the history";
}

TEST_F(ImmediateLayoutTest, ExcludedRectangleBecomesAnExclusionOfTheFieldsItMeets) {
    layOutRenderedPage();
    // The list head holds no field, so the first one is head->next. The rectangle starts at this
    // field's top-left corner, which guarantees at least one area that meets it.
    const Fld* first = result().blockFlds->next;
    const RECT excluded{first->left, first->top, first->left + 40, first->top + 30};
    const FldAttr attributes = areaAttributes(kAreaExcluded);
    ASSERT_EQ(ImmediateLayout(nullptr, &attributes, &areas_, &excluded, 1, 0, 0, 0), 0);
    for (const Fld* area : recordsOf(areas_)) {
        EXPECT_NE(area->attr.areaType, kAreaExcluded) << "an excluded rectangle never becomes a field";
        const std::vector<const Fld*> exclusions = recordsOf(area->exclusions);
        // An area that the rectangle touches gets exactly one exclusion, the others get none.
        ASSERT_EQ(exclusions.size(), meets(*area, excluded) ? 1u : 0u);
        if (exclusions.empty()) continue;
        // The exclusion is clipped to its area: if the rectangle starts left of the area, the
        // area's own left edge counts, and likewise at the bottom.
        EXPECT_EQ(exclusions[0]->left, std::max<int>(area->left, excluded.left));
        EXPECT_EQ(exclusions[0]->bottom, std::min<int>(area->bottom, excluded.bottom));
    }
}

// Every allocation of a clean run failing in turn: -111, and the page's
// layout, its history and the caller's areas stay as they were.
TEST_F(ImmediateLayoutTest, MemoryShortageLeavesTheLayoutAndTheCallersAreasIntact) {
    setGlyphPage(400, 160, 24);  // glyphs from (48, 48) every 30 px, rows every 36 px
    const FldAttr page = areaAttributes(kAreaAuto);
    ASSERT_EQ(GetLayout(nullptr, &page, &areas_, nullptr, 0x8000, 0), 1);
    LayoutResult saved{};
    // A separate copy owned by the test. It is the source from which each round restores the
    // page's layout, so it must stay unchanged until the end.
    ASSERT_EQ(ostrane::copyLayoutResult(result(), saved), 1);
    // Rebuilds the same starting point for each round: one layout, one history entry and an area
    // list made from that layout. Rounds must start alike, or the n-th allocation would not be the
    // same one as in the counted run.
    const auto fresh = [&] {
        free_userfld_all(&areas_);
        ostrane::freeLayoutResult(result());
        ostrane::clearHistory();
        ASSERT_EQ(ostrane::copyLayoutResult(saved, result()), 1);
        ASSERT_EQ(ostrane::pushHistory(), 0);
        ASSERT_EQ(ostrane::convertResultToAreas(result(), &areas_), 0);
    };
    const FldAttr text = areaAttributes(kAreaText);
    // Glyphs are 24 pixels wide, so the second one covers x 78 to 101 and meets the left edge at
    // 100. The rows cover y 48 to 71 and 84 to 107, the third starts at 120, so bottom = 90
    // reaches into the second row only.
    const RECT drawn{100, 40, 260, 90};  // over part of the first two rows
    fresh();
    const std::size_t before = morvash::allocationCalls();
    ASSERT_EQ(ImmediateLayout(nullptr, &text, &areas_, &drawn, 1, 1, 0, 0), 0);
    const std::size_t allocations = morvash::allocationCalls() - before;
    // A lower bound, so that the loop cannot pass by having next to nothing to fail.
    ASSERT_GT(allocations, 20u);
    const std::string layoutBefore = describe(saved);
    int failures = 0;
    for (std::size_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        fresh();
        // Taken before the call to compare identity as well as content: a list that was freed and
        // rebuilt with equal values would still be noticed.
        Fld* const given = areas_;
        const Fld* const firstArea = given->next;
        const int areaCount = ostrane::countFlds(given);
        // Set only after all preparation, so that the count applies to ImmediateLayout alone.
        morvash::failAllocationAt(n);
        const int status = ImmediateLayout(nullptr, &text, &areas_, &drawn, 1, 1, 0, 0);
        // Switched off before anything else allocates, such as the strings built by describe or
        // the next fresh().
        morvash::failAllocationAt(0);
        // Some allocations may fail without making the call fail. The list may then have been
        // replaced, so the pointers kept above no longer apply.
        if (status == 0) continue;
        ++failures;
        ASSERT_EQ(status, -111);
        ASSERT_EQ(areas_, given) << "the caller's list is not released";
        ASSERT_EQ(areas_->next, firstArea);
        ASSERT_EQ(ostrane::countFlds(areas_), areaCount);
        ASSERT_EQ(describe(result()), layoutBefore) << "the page's layout is kept";
        // The one entry pushed by fresh(): a failed call must not leave a second one behind.
        ASSERT_EQ(libraryState().historyCount, 1);
        // The input fields of the failed run must not stay attached to the result.
        ASSERT_EQ(result().inputFlds, nullptr);
    }
    // At least one round must have failed, otherwise the checks in the loop were never reached.
    EXPECT_GT(failures, 0);
    // The fixture does not know this copy, so the test has to release it before the leak check in
    // TearDown.
    ostrane::freeLayoutResult(saved);
}

// A line drawn between two lines of a block, across the whole page: the
// block is laid out again with the line among its separators, and splits there.
TEST_F(ImmediateLayoutTest, DrawnSeparatorLineSplitsTheBlockItCrosses) {
    layOutRenderedPage();
    const Fld* block = nullptr;
    // Four lines or more leave two on each side of a cut between the second and the third.
    for (const Fld* f : recordsOf(result().blockFlds))
        if (f->attr.classCode == kClassText && ostrane::countLines(f->lines) >= 4) {
            block = f;
            break;
        }
    ASSERT_NE(block, nullptr) << describe(result());
    const FldLine* second = block->lines->next->next;
    // The middle of the gap between the second and third line: a bottom of 200 and a next top of
    // 220 would give 210.
    const int y = (second->bottom + second->next->top) / 2;
    std::size_t characters = 0;
    for (const Fld* f : recordsOf(result().blockFlds)) characters += charactersOf(*f).size();
    // The line has no height, top and bottom being the same y.
    const RECT line{0, y, 1747, y};  // across both columns

    const FldAttr drawnLine = areaAttributes(kAreaDrawnLine);
    ASSERT_EQ(ImmediateLayout(nullptr, &drawnLine, &areas_, &line, 1, 0, 0, 0), 0);

    std::size_t after = 0;
    for (const Fld* f : recordsOf(result().blockFlds)) {
        after += charactersOf(*f).size();
        // Only text fields have to stay clear of the line.
        if (f->attr.classCode != kClassText) continue;
        EXPECT_TRUE(f->bottom < y || f->top > y)
            << "field " << f->left << ',' << f->top << '-' << f->right << ',' << f->bottom << " crosses the line at "
            << y << '\n'
            << describe(result());
    }
    // Compares totals over the whole page, since characters may move between fields when the block
    // is divided.
    EXPECT_EQ(after, characters) << "no character is lost";
}

TEST_F(ImmediateLayoutTest, ReLayoutDoesNothing) { EXPECT_EQ(ReLayout(), 1); }

}  // namespace
