// Blocks built by hand for the block join and filter tests: each block a
// three-level tree (block, lines, boxes) on the typewriter metrics of
// LayoutTest, and a classifier that answers from a table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/lines/strings_area_classifier.h"
#include "strings_fixture.h"

namespace strings_test {

inline bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

}  // namespace strings_test

namespace block_test {

using strings_test::Rect;
inline Rect rectOf(const Outline& o) { return {o.left, o.top, o.right, o.bottom}; }

inline std::vector<Rect> rectsOf(const Outline* head) {
    std::vector<Rect> out;
    for (const Outline* r : strings_test::records(head)) out.push_back(rectOf(*r));
    return out;
}

// The classifier's answers: the kind of the first row whose rectangle equals
// the asked one, else the default kind; a failing classifier answers -111.
struct ClassifierTable {
    struct Row {
        Rect rect;
        std::int16_t kind;
    };
    std::vector<Row> rows;
    std::int16_t defaultKind = ostrane::kAreaKindText;
    bool fail = false;
    int calls = 0;
};
inline ClassifierTable classifierTable;

inline int tableClassifier(std::int16_t* kind, const CPICT_INFO*, const ostrane::LayoutRect& r, double*, double*) {
    ++classifierTable.calls;
    if (classifierTable.fail) return ostrane::kOutOfMemory;
    *kind = classifierTable.defaultKind;
    for (const auto& row : classifierTable.rows) {
        if (row.rect == Rect{r.left, r.top, r.right, r.bottom}) *kind = row.kind;
    }
    return 1;
}

class BlockTreeTest : public strings_test::LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        context.lineHeight = strings_test::kBoxHeight;
        context.lineSpacing = strings_test::kGapV;
        classifierTable = {};
    }
    void TearDown() override {
        ostrane::setStringAreaClassifier(nullptr);
        LayoutTest::TearDown();
    }
    void useClassifier() { ostrane::setStringAreaClassifier(tableClassifier); }

    // A block whose one line holds one box, all three with the rectangle.
    Outline* addBlock(Rect r) {
        Outline* block = strings_test::appendOutlineList(&list(ostrane::outlines), r);
        addLine(block, r);
        return block;
    }
    // A line of one box added to the block, which grows to take it in.
    Outline* addLine(Outline* block, Rect r) {
        Outline* line = strings_test::appendOutlineList(&block->subOutlines, r);
        strings_test::appendOutlineList(&line->subOutlines, r);
        block->left = std::min(block->left, r.left);
        block->top = std::min(block->top, r.top);
        block->right = std::max(block->right, r.right);
        block->bottom = std::max(block->bottom, r.bottom);
        return line;
    }
    std::vector<Rect> blocks() { return rectsOf(list(ostrane::outlines)); }
};

}  // namespace block_test
