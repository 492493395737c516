// Line segmentation with the real engines: a rendered line (column) cut into
// boxes at its white columns (rows), so that characters with separate parts
// come in pieces, is segmented, then read as a whole by the field engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "binary_page.h"  // for BinaryPage, renderText, ensureGuiApplication
#include "codepage.h"     // for win::sjisToUtf8
#include "records/layout_lists.h"
#include "fld.h"
#include "fld_line.h"
#include "kerravin.h"
#include "pemblor.h"
#include "recg.h"
#include "recognition/engine_calls.h"
#include "recognition/horz_seg_params.h"
#include "layout/vert_seg_params.h"
#include "recognition/hseg_line.h"
#include "recognition/vseg_line.h"
#include "recognition/recog_cache.h"

namespace {

constexpr int kDpi = 300;

// Segmentation leaves unread the boxes too large to pass the size rules,
// which holds only while no code's standard cell is smaller than its ink.
TEST(SizeRules, NoCharacterCellIsSmallerThanItsInk) {
    const ostrane::EngineCalls& rules = ostrane::realEngineCalls();
    constexpr int kInk = 100;
    for (int code = 0x8140; code <= 0xFCFC; ++code) {
        const auto c = static_cast<std::uint16_t>(code);
        ASSERT_GE(rules.getStdWidth(c, kInk), kInk) << std::hex << code;
        ASSERT_GE(rules.getStdHeight(c, kInk), kInk) << std::hex << code;
    }
}

bool isBlack(const CPICT_INFO& image, int x, int y) {
    return (image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] & (0x80u >> (x % 8))) != 0;
}

// Boxes between white columns (rows of a vertical line), shrunk to the ink.
void addInkBoxes(const CPICT_INFO& image, const QRect& line, bool vertical, Recg** list) {
    const int first = vertical ? line.top() : line.left();
    const int last = vertical ? line.bottom() : line.right();
    const int acrossFirst = vertical ? line.left() : line.top();
    const int acrossLast = vertical ? line.right() : line.bottom();
    // The ink's extent across the line at position along, or false.
    auto inkAcross = [&](int along, int* low, int* high) {
        bool any = false;
        for (int a = acrossFirst; a <= acrossLast; ++a)
            if (vertical ? isBlack(image, a, along) : isBlack(image, along, a)) {
                *low = std::min(*low, a);
                *high = std::max(*high, a);
                any = true;
            }
        return any;
    };
    for (int along = first; along <= last;) {
        int low = acrossLast + 1, high = -1;
        if (!inkAcross(along, &low, &high)) {
            ++along;
            continue;
        }
        const int start = along;
        while (along + 1 <= last && inkAcross(along + 1, &low, &high)) ++along;
        Recg* box = ostrane::createRecg(list);
        box->left = vertical ? low : start;
        box->top = vertical ? start : low;
        box->right = vertical ? high : along;
        box->bottom = vertical ? along : high;
        ++along;
    }
}

// A one-line text field around the rendered text on page, its line's
// segmentation list holding the ink boxes.
Fld* fieldAround(const RenderedText& rendered, BinaryPage& page, bool vertical, Fld** fields) {
    const QRect box = rendered.textBox.adjusted(-6, -6, 6, 6);
    Fld* field = ostrane::createFld(fields);
    field->left = box.left();
    field->top = box.top();
    field->right = box.right();
    field->bottom = box.bottom();
    field->attr.areaType = 2;
    field->attr.classCode = 'd';
    field->attr.direction = vertical ? 1 : 0;
    FldLine* line = ostrane::createLine(&field->lines);
    line->left = box.left();
    line->top = box.top();
    line->right = box.right();
    line->bottom = box.bottom();
    addInkBoxes(*page.image(), rendered.textBox, vertical, &line->text);
    return field;
}

std::string textOf(const FldLine& line) {
    std::string sjis;
    for (const Recg* r = line.chars->next; r != line.chars; r = r->next) {
        if (r->codes[0] > 0xFF) sjis += static_cast<char>(r->codes[0] >> 8);
        sjis += static_cast<char>(r->codes[0] & 0xFF);
    }
    return win::sjisToUtf8(sjis);
}

class HsegEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureGuiApplication();
        ASSERT_EQ(Rcg_OpenRuntime(nullptr), 1) << "Tesseract's jpn data is missing";
        ASSERT_EQ(setRecogCharKind(0, 0), 1);
        ostrane::initHorzSegParams();
        ostrane::resetHorzSegParams();
        ostrane::initVertSegParams();
        ostrane::resetVertSegParams();
    }
    static void TearDownTestSuite() { Rcg_CloseEngine(); }
};

}  // namespace

TEST_F(HsegEngine, RenderedMinchoLineComesBackAsItsText) {
    // 小 and 川 come in separate strokes: the segmentation must offer their unions.
    const std::string text = "小川さんの日記";
    const RenderedText rendered = renderText(QString::fromStdString(text), "IPAMincho", 14, kDpi, false);
    BinaryPage page(rendered.image, kDpi);
    Fld* fields = nullptr;
    Fld* field = fieldAround(rendered, page, false, &fields);
    FldLine* line = field->lines->next;
    ASSERT_GT(ostrane::countRecgs(line->text), 7) << "some characters come in pieces";

    ASSERT_EQ(ostrane::recognizeHorizontalLine(line, &field->attr, page.image()), 1);
    EXPECT_EQ(ostrane::recogCache(), nullptr) << "the cache lives for one line";
    int alternatives = 0;
    for (Recg* r = line->text->next; r != line->text; r = r->next) {
        EXPECT_NE(r->segMark, 5) << r->left;
        if (r->segMark != 60)
            for (const Recg* a = r->alternatives; a != nullptr; a = a->alternatives) ++alternatives;
    }
    EXPECT_GT(alternatives, 0) << "the strokes are offered joined";
    ASSERT_EQ(ostrane::engineCalls().recognizeField(page.image(), field, 0, 1), 1);
    EXPECT_EQ(textOf(*line), text);
    ostrane::freeFldList(&fields);
}

TEST_F(HsegEngine, RenderedMinchoColumnComesBackAsItsText) {
    // 二 and 三 come in separate strokes along the column.
    const std::string text = "二三の日記";
    const RenderedText rendered = renderText(QString::fromStdString(text), "IPAMincho", 14, kDpi, true);
    BinaryPage page(rendered.image, kDpi);
    Fld* fields = nullptr;
    Fld* field = fieldAround(rendered, page, true, &fields);
    FldLine* line = field->lines->next;
    ASSERT_GT(ostrane::countRecgs(line->text), 5) << "some characters come in pieces";

    ASSERT_EQ(ostrane::recognizeVerticalLine(line, &field->attr, page.image()), 1);
    EXPECT_EQ(ostrane::recogCache(), nullptr);
    ASSERT_EQ(ostrane::engineCalls().recognizeField(page.image(), field, 0, 2), 1);
    EXPECT_EQ(textOf(*line), text);
    ostrane::freeFldList(&fields);
}
