// Component extraction: one pass over the rows with the runs of the previous
// and the current row; a merged component points at the one it went into,
// and runs find their component through it, so a merge costs no walk over
// the rows' runs.
#include "layout/components/outline_extract.h"

#include <algorithm>
#include <utility>

#include "cpict_info.h"
#include "records/outline.h"
#include "layout/components/outline_extract_components.h"
#include "layout/components/outline_extract_runs.h"
#include "records/status.h"
#include "layout/image/bitimage.h"
#include "morvash.h"

namespace ostrane {

namespace {

// Kept outlines are counted by size in bands of 5 pixels below 50.
constexpr int kSizeBand = 5;
constexpr int kSizeBands = 10;
// More kept outlines than this in one of the first three bands is a flood of dots.
constexpr int kFloodCount = 5000;
constexpr int kFloodBandsChecked = 3;

int sizeOf(const Component& c) { return widthOf(c) + heightOf(c); }
int sizeOf(const Outline& o) { return widthOf(o) + heightOf(o); }

// The two run arrays of the scan, each as long as the clipped width.
class RowRuns {
public:
    explicit RowRuns(int width) : bytes_(sizeof(PixelRun) * static_cast<std::size_t>(width)) {
        previous_ = static_cast<PixelRun*>(MALLOC(bytes_));
        current_ = static_cast<PixelRun*>(MALLOC(bytes_));
    }
    RowRuns(const RowRuns&) = delete;
    RowRuns& operator=(const RowRuns&) = delete;
    ~RowRuns() {
        FREE(previous_, bytes_);
        FREE(current_, bytes_);
    }

    bool ready() const { return previous_ != nullptr && current_ != nullptr; }
    void swap() {
        std::swap(previous_, current_);
        std::swap(previousCount, currentCount);
    }

    PixelRun* previous() { return previous_; }
    PixelRun* current() { return current_; }
    int previousCount = 0;
    int currentCount = 0;

private:
    std::size_t bytes_;
    PixelRun* previous_;
    PixelRun* current_;
};

class ComponentScan {
public:
    ComponentScan(Outline** list, CPICT_INFO* image, const LayoutRect& clip, int factor, int minSize, bool noErase)
        : list_(list), image_(image), clip_(clip), factor_(factor), minSize_(minSize / factor), noErase_(noErase),
          runs_(widthOf(clip)) {}

    int run(int maxCount);

private:
    int connectRow(int y);
    int walkRuns(int y);
    void joinRun(PixelRun& r, PixelRun& p, int y);
    void merge(std::int32_t into, std::int32_t from, int y);
    bool giveRunComponent(PixelRun& r, int y);
    int finishNotContinued();
    int finish(std::int32_t id);
    void removeDotFloods();
    void erase(const LayoutRect& rect) {
        if (!noErase_) clearImageRect(image_, rect);
    }

    Outline** list_;
    CPICT_INFO* image_;
    LayoutRect clip_;
    int factor_;
    int minSize_;  // reduced pixels
    bool noErase_;
    RowRuns runs_;
    OpenComponents open_;
    int kept_ = 0;
    int sizeBands_[kSizeBands] = {};
};

int ComponentScan::run(int maxCount) {
    if (!runs_.ready()) return kOutOfMemory;
    for (int y = clip_.top; y <= clip_.bottom; ++y) {
        runs_.currentCount = collectRowRuns(*image_, y, clip_.left, clip_.right, runs_.current());
        if (connectRow(y) != kSuccess) return kOutOfMemory;
        if (kept_ >= maxCount) return kNothingDone;
        runs_.swap();
        open_.releaseRetired();
    }
    // Components still open at the last row end there.
    while (open_.first() != OpenComponents::kNone) {
        if (finish(open_.first()) != kSuccess) return kOutOfMemory;
        if (kept_ >= maxCount) return kNothingDone;
    }
    removeDotFloods();
    return kSuccess;
}

int ComponentScan::connectRow(int y) {
    for (std::int32_t id = open_.first(); id != OpenComponents::kNone; id = open_[id].next) {
        open_[id].notContinued = true;
    }
    if (runs_.currentCount > 0) {
        if (runs_.previousCount == 0) {
            for (int i = 0; i < runs_.currentCount; ++i) {
                if (!giveRunComponent(runs_.current()[i], y)) return kOutOfMemory;
            }
        } else if (walkRuns(y) != kSuccess) {
            return kOutOfMemory;
        }
    }
    return finishNotContinued();
}

// Walks the current runs R (i) and the previous runs P (j) together, left to right.
int ComponentScan::walkRuns(int y) {
    PixelRun* const current = runs_.current();
    PixelRun* const previous = runs_.previous();
    const int nc = runs_.currentCount;
    const int np = runs_.previousCount;
    int i = 0;
    int j = 0;
    while (j < np && i < nc) {
        PixelRun& r = current[i];
        PixelRun& p = previous[j];
        const bool lastCurrent = i == nc - 1;
        const bool lastPrevious = j == np - 1;
        if (p.end + 1 < r.start) {  // P wholly left of R, not touching
            if (lastPrevious) {
                if (!giveRunComponent(r, y)) return kOutOfMemory;
                ++i;
            } else {
                ++j;
            }
        } else if (r.end < p.start - 1) {  // R wholly left of P, not touching
            if (!giveRunComponent(r, y)) return kOutOfMemory;
            ++i;
        } else {  // touching, diagonals included
            joinRun(r, p, y);
            if (r.end <= p.end) {
                lastCurrent ? ++j : ++i;
            } else {
                lastPrevious ? ++i : ++j;
            }
        }
    }
    return kSuccess;
}

void ComponentScan::joinRun(PixelRun& r, PixelRun& p, int y) {
    const std::int32_t c = r.component == kNoComponent ? kNoComponent : open_.resolve(r.component);
    const std::int32_t d = open_.resolve(p.component);
    if (c != kNoComponent && c != d) {
        merge(c, d, y);
        return;
    }
    Component& target = open_[d];
    target.left = std::min(target.left, r.start);
    target.right = std::max(target.right, r.end);
    target.bottom = y;
    if (c == kNoComponent) target.pixelCount += r.end - r.start + 1;
    target.notContinued = false;
    r.component = d;
}

void ComponentScan::merge(std::int32_t into, std::int32_t from, int y) {
    Component& c = open_[into];
    const Component& d = open_[from];
    c.left = std::min(c.left, d.left);
    c.top = std::min(c.top, d.top);
    c.right = std::max(c.right, d.right);
    c.bottom = y;
    c.pixelCount += d.pixelCount;
    c.notContinued = false;
    open_.retire(from, into);
}

bool ComponentScan::giveRunComponent(PixelRun& r, int y) {
    if (r.component != kNoComponent) return true;
    r.component = open_.open(r.start, r.end, y);
    return r.component != OpenComponents::kNone;
}

int ComponentScan::finishNotContinued() {
    for (std::int32_t id = open_.first(); id != OpenComponents::kNone;) {
        const std::int32_t following = open_[id].next;
        if (open_[id].notContinued && finish(id) != kSuccess) return kOutOfMemory;
        id = following;
    }
    return kSuccess;
}

// Keeps a component of at least the minimum size as an outline; erases a smaller one.
int ComponentScan::finish(std::int32_t id) {
    const Component c = open_[id];
    open_.close(id);
    const int size = sizeOf(c);
    if (size < minSize_) {
        erase({c.left, c.top, c.right, c.bottom});
        return kSuccess;
    }
    ++kept_;
    if (size / kSizeBand < kSizeBands) ++sizeBands_[size / kSizeBand];
    Outline* o = createOutline(list_);
    if (o == nullptr) return kOutOfMemory;
    o->left = c.left * factor_;
    o->top = c.top * factor_;
    o->right = c.right * factor_;
    o->bottom = c.bottom * factor_;
    o->pixelCount = c.pixelCount;
    return kSuccess;
}

// Thousands of dot-sized outlines are halftone or dirt, not characters.
void ComponentScan::removeDotFloods() {
    Outline* const head = *list_;
    if (head == nullptr) return;
    for (int band = 0; band < kFloodBandsChecked; ++band) {
        if (sizeBands_[band] <= kFloodCount) continue;
        const int largest = kSizeBand * band + kSizeBand - 1;
        for (Outline* o = head->next; o != head; o = o->next) {
            if (sizeOf(*o) > largest) continue;
            erase({o->left, o->top, o->right, o->bottom});
            o = removeOutline(o);
            --sizeBands_[band];
        }
    }
}

}  // namespace

int extractOutlines(Outline** list, CPICT_INFO* image, LayoutRect rect, int factor, int minSize, int maxCount,
                    int noErase) {
    if (image->bits == nullptr) return kSuccess;
    const LayoutRect clip = reduceAndClampRect(rect, factor, *image);
    if (clip.right < clip.left || clip.bottom < clip.top) return kSuccess;
    const int result = ComponentScan(list, image, clip, factor, minSize, noErase != 0).run(maxCount);
    if (result != kSuccess) releaseOutlines(list);
    return result;
}

}  // namespace ostrane
