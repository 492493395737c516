// Text or picture by reading the character boxes inside a rectangle: boxes
// that read well (a low mean score) make it text.
#include <vector>

#include "layout/driver/driver_services.h"  // for recognitionServices.readSingleBox
#include "layout/pictures/picture_separation.h"
#include "layout/pictures/picture_separation_support.h"

namespace ostrane {

using namespace pictures_detail;

namespace {

constexpr int kMaxReadBoxes = 100;     // more boxes than this are text without reading
constexpr int kDecidingCount = 30;     // enough counted scores to decide early
constexpr int kMinCountedScore = 300;  // lower scores are not counted
constexpr int kTextMeanScore = 1400;   // a mean at most this is text
// Boxes read are at least this fraction (1 / n) of the character size both ways.
constexpr std::int32_t kLeastBoxFraction = 3;

bool insideRect(const Outline& r, const LayoutRect& rect) {
    return r.left >= rect.left && r.right <= rect.right && r.top >= rect.top && r.bottom <= rect.bottom;
}

}  // namespace

int textOrPictureByRecognition(std::int16_t* kind, const LayoutContext& context, const LayoutRect& rect) {
    *kind = 0;
    std::vector<const Outline*> boxes;
    const Outline* head = context.outlineLists[outlines];
    if (!list::isEmpty(head)) {
        for (const Outline* c = head->next; c != head; c = c->next) {
            const Outline* members = c->subOutlines;
            if (list::isEmpty(members)) continue;
            for (const Outline* m = members->next; m != members; m = m->next) {
                if (insideRect(*m, rect) && heightOf(*m) * kLeastBoxFraction >= context.charHeight &&
                    widthOf(*m) * kLeastBoxFraction >= context.charWidth) {
                    boxes.push_back(m);
                }
            }
        }
    }
    if (boxes.empty()) {
        *kind = kAreaKindPicture;
        return kSuccess;
    }
    if (boxes.size() > kMaxReadBoxes) {
        *kind = kAreaKindText;
        return kSuccess;
    }
    const auto read = recognitionServices.readSingleBox;
    if (read == nullptr) return kSuccess;  // no reader attached: undecided
    std::int64_t sum = 0;
    int counted = 0;
    for (const Outline* box : boxes) {
        std::int16_t score = 0;
        if (read(context.image, rectOf(*box), context.attr, isAlphabeticArea(context), &score) < 1) return kOutOfMemory;
        if (score < kMinCountedScore) continue;
        sum += score;
        if (++counted > kDecidingCount) break;
    }
    *kind = counted > 0 && sum / counted <= kTextMeanScore ? kAreaKindText : kAreaKindPicture;
    return kSuccess;
}

}  // namespace ostrane
