// A horizontal or vertical line of segmentation boxes for the pass tests,
// with its measures set by hand, read by the fake engine.
#pragma once

#include <cstdint>
#include <vector>

#include "records/layout_lists.h"  // for createRecg, freeRecgList
#include "fake_engine.h"
#include "fld_attr.h"
#include "fld_line.h"
#include "recg.h"
#include "recognition/hseg_context.h"
#include "recognition/recog_cache.h"

namespace recognition_test {

// Owns a line, its attributes and the segmentation view that points at both. Tests add boxes, run
// a pass on seg and then compare the marks or rectangles in list order.
struct SegFixture {
    FldLine line{};
    FldAttr attr{};
    // Takes the addresses of line and attr, so it is declared after them. The image stays null
    // unless a test sets one.
    ostrane::SegLine seg{&line, &attr, nullptr, 1};

    SegFixture(Rect lineRect, int width, int height, int gap, int scoreLimit = 1100) {
        line.left = lineRect[0];
        line.top = lineRect[1];
        line.right = lineRect[2];
        line.bottom = lineRect[3];
        seg.setMeasure(ostrane::kLineCharWidth, width);
        seg.setMeasure(ostrane::kLineCharHeight, height);
        seg.setMeasure(ostrane::kLineCharGap, gap);
        // The pitch follows from the other two: width 30 and gap 10 give 40.
        seg.setMeasure(ostrane::kLineCharPitch, width + gap);
        seg.setMeasure(ostrane::kLineScoreLimit, scoreLimit);
    }
    ~SegFixture() {
        // The cache is shared by the whole process and looked up by rectangle, so readings left in
        // it could answer for the next fixture's boxes.
        ostrane::clearRecogCache();
        ostrane::freeRecgList(&line.text);
    }
    // A copy's seg would still point at the line and attributes of the original.
    SegFixture(const SegFixture&) = delete;
    SegFixture& operator=(const SegFixture&) = delete;

    // Appends a box already read as code with score.
    Recg* box(Rect r, std::int16_t score, std::uint16_t code = 0x88A0, std::int16_t mark = -1) {
        // The list owns the box; the returned pointer is good until a pass removes the box or the
        // fixture goes.
        Recg* b = ostrane::createRecg(&line.text);
        b->left = r[0];
        b->top = r[1];
        b->right = r[2];
        b->bottom = r[3];
        b->codes[0] = code;
        b->scores[0] = score;
        b->candCount = 1;
        b->segMark = mark;
        return b;
    }

    std::vector<Recg*> boxes() const {
        std::vector<Recg*> all;
        // The list is circular and line.text is its head, not a box.
        for (Recg* r = line.text->next; r != line.text; r = r->next) all.push_back(r);
        return all;
    }
    std::vector<Rect> rects() const {
        std::vector<Rect> all;
        for (const Recg* r : boxes()) all.push_back({r->left, r->top, r->right, r->bottom});
        return all;
    }
    std::vector<int> marks() const {
        std::vector<int> all;
        for (const Recg* r : boxes()) all.push_back(r->segMark);
        return all;
    }
};

}  // namespace recognition_test
