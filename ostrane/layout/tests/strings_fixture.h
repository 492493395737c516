// Typewriter pictures for the string, line and block tests: every non-space
// character of a picture is one character box on a grid of cells, and the
// result is drawn back as a picture in which each string (or block) shows
// as its own letter, in list order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpict_info.h"
#include "records/outline.h"
#include "records/status.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "testing/leak_check.h"

namespace strings_test {

// A cell of the typewriter grid, px. A box fills the cell less a 4 px gap to
// its right neighbour and a 10 px gap to the line below.
inline constexpr int kCellWidth = 24;
inline constexpr int kCellHeight = 40;
inline constexpr int kBoxWidth = 20;
inline constexpr int kBoxHeight = 30;
inline constexpr int kDpi = 250;
// Gaps as the estimators measure them: from the last black column to the
// next black column, both counted.
inline constexpr int kGapH = kCellWidth - kBoxWidth + 2;
inline constexpr int kGapV = kCellHeight - kBoxHeight + 2;

struct Rect {
    int left, top, right, bottom;
};

inline Outline* appendOutlineList(Outline** list, Rect r, std::int16_t mark = 0) {
    Outline* o = ostrane::createOutline(list);
    EXPECT_NE(o, nullptr);
    o->left = r.left;
    o->top = r.top;
    o->right = r.right;
    o->bottom = r.bottom;
    o->mark = mark;
    return o;
}

// One box per non-space character: '#' a whole box, '.' a 4 x 4 dot at the
// foot of the cell, 'T' a box twice as high (over two grid rows).
inline void addPicture(Outline** list, const std::vector<std::string>& rows) {
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int col = 0; col < static_cast<int>(rows[row].size()); ++col) {
            const int x = col * kCellWidth, y = row * kCellHeight;
            switch (rows[row][col]) {
            case ' ': break;
            case '.': appendOutlineList(list, {x, y + kBoxHeight - 4, x + 3, y + kBoxHeight - 1}); break;
            case 'T': appendOutlineList(list, {x, y, x + kBoxWidth - 1, y + kCellHeight + kBoxHeight - 1}); break;
            default: appendOutlineList(list, {x, y, x + kBoxWidth - 1, y + kBoxHeight - 1}); break;
            }
        }
    }
}

inline std::vector<const Outline*> records(const Outline* head) {
    std::vector<const Outline*> out;
    if (head == nullptr) return out;
    for (const Outline* r = head->next; r != head; r = r->next) out.push_back(r);
    return out;
}

// Calls visit(box) for the boxes of a record, `depth` member levels down.
template <class Visit>
void forEachBox(const Outline* record, int depth, Visit visit) {
    if (depth == 0) {
        visit(*record);
        return;
    }
    for (const Outline* m : records(record->subOutlines)) forEachBox(m, depth - 1, visit);
}

// The picture again, each box drawn with the letter of the record (string at
// depth 1, block at depth 2) holding it: 'a' for the first record of the list.
inline std::vector<std::string> drawPicture(const Outline* head, int depth, const std::vector<std::string>& like) {
    std::vector<std::string> out;
    for (const std::string& row : like) out.emplace_back(row.size(), ' ');
    char letter = 'a';
    for (const Outline* r : records(head)) {
        forEachBox(r, depth, [&](const Outline& box) {
            const int row = box.top / kCellHeight, col = box.left / kCellWidth;
            if (row < static_cast<int>(out.size()) && col < static_cast<int>(out[row].size())) out[row][col] = letter;
        });
        ++letter;
    }
    return out;
}

inline int countBoxes(const Outline* head, int depth) {
    int n = 0;
    for (const Outline* r : records(head)) forEachBox(r, depth, [&](const Outline&) { ++n; });
    return n;
}

// A context on a 250-dpi page with typewriter metrics: characters 20 x 30,
// gaps kGapH and kGapV.
class LayoutTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        ostrane::writeLayoutThresholdDefaults();
        ostrane::scaleLayoutThresholds(1, kDpi);
        ostrane::createLayoutContext(context);
        image.effectiveDpi = image.xDpi = image.yDpi = kDpi;
        context.image = &image;
        context.areaRect = context.extractRect = {0, 0, 2999, 2999};
        context.charWidth = kBoxWidth;
        context.charHeight = kBoxHeight;
        context.gapH = kGapH;
        context.gapV = kGapV;
    }
    void TearDown() override {
        ostrane::freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }
    Outline*& list(ostrane::OutlineListId id) { return context.outlineLists[id]; }

    ostrane::LayoutContext context{};
    CPICT_INFO image{};
};

}  // namespace strings_test
