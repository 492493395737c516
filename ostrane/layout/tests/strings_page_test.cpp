// Strings of a rendered page against its ground truth: a two-column
// Japanese page with a title over both columns, 300 dpi, rendered with
//   tools/render_pages/render_pages.py --name strings_page_two_columns
//     --columns 2 --title --page 1600x1200 --margin 60px
// No string may take in boxes of another line, and lines may break into
// pieces only where full-width punctuation leaves a wide white gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layout/components/outline_extract.h"
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for InitCPictInfo, ClearCPictInfo
#include "layout/components/layout_charsize.h"
#include "layout/lines/layout_strings.h"
#include "strings_fixture.h"

namespace {

using namespace strings_test;

struct TruthBox {
    Rect box;
    int line;
};

std::string fixturePath(const char* name) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/ostrane/layout/tests/" + name;
}

std::vector<TruthBox> readTruth(const std::string& path) {
    std::ifstream in(path);
    std::string row;
    std::getline(in, row);  // header
    std::vector<TruthBox> boxes;
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        std::string character;
        TruthBox t{};
        fields >> character >> t.box.left >> t.box.top >> t.box.right >> t.box.bottom >> t.line;
        boxes.push_back(t);
    }
    return boxes;
}

// The index of the string whose members hold most of the box's black area.
int stringOfBox(const std::vector<const Outline*>& strings, const Rect& b) {
    int best = -1;
    long bestArea = 0;
    for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
        long area = 0;
        for (const Outline* m : records(strings[i]->subOutlines)) {
            const long w = std::min(m->right, b.right) - std::max(m->left, b.left) + 1;
            const long h = std::min(m->bottom, b.bottom) - std::max(m->top, b.top) + 1;
            if (w > 0 && h > 0) area += w * h;
        }
        if (area > bestArea) best = i, bestArea = area;
    }
    return best;
}

template <class Key>
Key majority(const std::map<Key, int>& votes) {
    return std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

class PageStringsTest : public LayoutTest {
protected:
    void TearDown() override {
        ClearCPictInfo(&page);
        LayoutTest::TearDown();
    }
    CPICT_INFO page{};
};

TEST_F(PageStringsTest, StringsMatchTheGroundTruthLines) {
    const std::vector<TruthBox> truth = readTruth(fixturePath("strings_page_two_columns.boxes.tsv"));
    ASSERT_GT(truth.size(), 200u);
    InitCPictInfo(&page);
    std::string name = fixturePath("strings_page_two_columns.tif");
    page.fileName = name.data();
    ASSERT_EQ(LoadImageFileProc(&page, 0, 0), 1);
    page.fileName = nullptr;
    ASSERT_EQ(page.bitsPerPixel, 1);
    page.effectiveDpi = page.xDpi;
    ostrane::scaleLayoutThresholds(1, page.effectiveDpi);
    context.image = &page;
    context.areaRect = context.extractRect = {0, 0, page.width - 1, page.height - 1};

    // The measuring steps that come before string building.
    Outline*& components = list(ostrane::outlines);
    ASSERT_EQ(ostrane::extractOutlines(&components, &page, context.extractRect, 1, 3, 100000, 1), 1);
    ASSERT_EQ(ostrane::qsortOutlineByY(components), 1);
    ostrane::removeDuplicateSmallOutlines(context);
    ASSERT_EQ(ostrane::estimateCharSize(context, ostrane::layoutThresholds[ostrane::charAspectTolerance]), 1);
    double fraction = 0;
    if (ostrane::estimateGapH(context, 70, &fraction) != 1) context.gapH = context.charWidth / 2;
    if (ostrane::estimateGapV(context, 70, &fraction) != 1) context.gapV = context.charHeight;
    const int allowance =
        (context.gapH + context.charWidth) * ostrane::layoutThresholds[ostrane::pitchPercent] / 100;
    ASSERT_EQ(ostrane::buildStrings(context, allowance), 1);

    const std::vector<const Outline*> strings = records(components);
    std::vector<int> stringOf;
    std::map<int, std::map<int, int>> linesOfString, stringsOfLine;
    for (const TruthBox& t : truth) {
        stringOf.push_back(stringOfBox(strings, t.box));
        ++linesOfString[stringOf.back()][t.line];
        ++stringsOfLine[t.line][stringOf.back()];
    }
    // Mixed: the box's string belongs to another line. Split: the box is not
    // in the main string of its line.
    int mixed = 0, split = 0;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        mixed += majority(linesOfString[stringOf[i]]) != truth[i].line;
        split += majority(stringsOfLine[truth[i].line]) != stringOf[i];
    }
    const int boxes = static_cast<int>(truth.size());
    RecordProperty("boxes", boxes);
    RecordProperty("mixed", mixed);
    RecordProperty("split", split);
    const std::string metrics = "char " + std::to_string(context.charWidth) + " x " +
                                std::to_string(context.charHeight) + ", gaps " + std::to_string(context.gapH) +
                                " / " + std::to_string(context.gapV) + ", allowance " + std::to_string(allowance);
    EXPECT_LE(mixed * 100, 2 * boxes) << mixed << " of " << boxes << " boxes in another line's string; " << metrics;
    // A full-width comma low in its cell reaches neither neighbour's centre
    // band, and the white of its cell is wider than the allowance: the line
    // goes on in a new string there (one such line on this page, 8 boxes),
    // which the line repair steps after string building join again.
    EXPECT_LE(split * 100, 4 * boxes) << split << " of " << boxes << " boxes split from their line; " << metrics;
}

}  // namespace
