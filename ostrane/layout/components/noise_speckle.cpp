// Speckle clusters: tiny outlines close together whose summed inverse
// squared areas are high for the size of the box they span.
#include "layout/components/noise_speckle.h"

#include <algorithm>
#include <cmath>

#include "records/outline.h"
#include "records/status.h"
#include "layout/image/bitimage.h"

namespace ostrane {

namespace {

constexpr std::int16_t kCandidate = 1;  // class of an outline the current test selects
constexpr std::int16_t kOther = 0;
constexpr std::int16_t kUnvisited = 1;  // mark of an outline no cluster holds yet
// More tiny outlines than this make the whole page a speckle field.
constexpr int kSpeckleFieldCount = 30000;
// Outlines up to this size (width + height, pixels) go when the page is a speckle field.
constexpr int kSpeckleFieldMaxSize = 50;
// A cluster needs at least this many outlines besides its seed, and a score above kMinScore.
constexpr int kMinClusterOutlines = 2;
constexpr double kMinScore = 25.0;

// Lengths in pixels at the image's resolution R, each a multiple of
// R x 4 / 100 / 10 pixels (4 pixels at 400 dpi).
struct SpeckleLengths {
    int tiny;        // largest width and height of a cluster seed
    int near;        // largest gap between a cluster's box and a joining outline
    int clusterMax;  // a growing box stays within this width or this height
    int small;       // largest width and height removed inside a cluster box

    explicit SpeckleLengths(int resolution)
        : tiny(static_cast<int>(resolution * 2 * 4 / 100.0 / 10 + 0.5)),
          near(static_cast<int>(resolution * 20 * 4 / 100.0 / 10)),
          clusterMax(static_cast<int>(resolution * 30 * 4 / 100.0 / 10)),
          small(static_cast<int>(resolution * 13 * 4 / 100.0 / 10 + 0.5)) {}
};

bool inside(const Outline& o, const LayoutRect& r) {
    return contains(r, o);
}

// Marks every outline unvisited and classes those inside rect no larger than limit; returns their number.
int classifyUpTo(Outline* head, const LayoutRect& rect, int limit) {
    int selected = 0;
    for (Outline* o = head->next; o != head; o = o->next) {
        o->mark = kUnvisited;
        const bool candidate = inside(*o, rect) && widthOf(*o) <= limit && heightOf(*o) <= limit;
        o->classCode = candidate ? kCandidate : kOther;
        selected += candidate ? 1 : 0;
    }
    return selected;
}

class SpeckleRemoval {
public:
    SpeckleRemoval(LayoutContext& context, const LayoutRect& rect, bool noErase)
        : head_(context.outlineLists[outlines]), image_(context.image), rect_(rect), noErase_(noErase),
          lengths_(pageResolution(context.image)) {}
    SpeckleRemoval(const SpeckleRemoval&) = delete;
    SpeckleRemoval& operator=(const SpeckleRemoval&) = delete;
    ~SpeckleRemoval() { releaseOutlines(&clusters_); }

    int run();

private:
    void removeSpeckleField();
    int findClusters();
    bool growCluster(Outline& seed, LayoutRect* box);
    void removeInClusters();
    Outline* remove(Outline* o) {
        if (!noErase_) clearImageRect(image_, {o->left, o->top, o->right, o->bottom});
        return removeOutline(o);
    }

    Outline* head_;
    CPICT_INFO* image_;
    LayoutRect rect_;
    bool noErase_;
    SpeckleLengths lengths_;
    Outline* clusters_ = nullptr;
};

int SpeckleRemoval::run() {
    if (head_ == nullptr) return kSuccess;
    if (classifyUpTo(head_, rect_, lengths_.tiny) > kSpeckleFieldCount) {
        removeSpeckleField();
        return kSuccess;
    }
    const int result = findClusters();
    if (result == kSuccess && clusters_ != nullptr) removeInClusters();
    setOutlineClass(head_, -1);
    setOutlineMark(head_, 0);
    return result;
}

void SpeckleRemoval::removeSpeckleField() {
    for (Outline* o = head_->next; o != head_; o = o->next) {
        if (widthOf(*o) + heightOf(*o) <= kSpeckleFieldMaxSize) o = remove(o);
    }
}

int SpeckleRemoval::findClusters() {
    for (Outline* s = head_->next; s != head_; s = s->next) {
        if (s->classCode != kCandidate || s->mark != kUnvisited) continue;
        LayoutRect box{};
        if (!growCluster(*s, &box)) continue;
        Outline* cluster = createOutline(&clusters_);
        if (cluster == nullptr) return kOutOfMemory;
        cluster->left = box.left;
        cluster->top = box.top;
        cluster->right = box.right;
        cluster->bottom = box.bottom;
    }
    return kSuccess;
}

// Grows a box from the seed over the unvisited candidates near it, in one
// walk of the list; true when the outlines it took make a cluster.
bool SpeckleRemoval::growCluster(Outline& seed, LayoutRect* cluster) {
    seed.mark = 0;
    LayoutRect box{seed.left, seed.top, seed.right, seed.bottom};
    int joined = 0;
    double sum = 0.0;
    for (Outline* p = head_->next; p != head_; p = p->next) {
        if (p->classCode != kCandidate || p->mark != kUnvisited) continue;
        if (p->bottom < box.top - lengths_.near) continue;
        if (p->top > box.bottom + lengths_.near) break;
        if (p->right < box.left - lengths_.near || p->left > box.right + lengths_.near) continue;
        const LayoutRect grown{std::min(box.left, p->left), std::min(box.top, p->top), std::max(box.right, p->right),
                               std::max(box.bottom, p->bottom)};
        if (widthOf(grown) > lengths_.clusterMax && heightOf(grown) > lengths_.clusterMax) continue;
        box = grown;
        ++joined;
        const double area = static_cast<double>(widthOf(*p)) * heightOf(*p);
        sum += 1.0 / (area * area);
        p->mark = 0;
    }
    *cluster = box;
    const double score = sum * 10000.0 / std::sqrt(static_cast<double>(widthOf(box)) * heightOf(box));
    return score > kMinScore && joined >= kMinClusterOutlines;
}

// Removes the small outlines inside the rectangle that reach into a cluster box.
void SpeckleRemoval::removeInClusters() {
    classifyUpTo(head_, rect_, lengths_.small);
    for (const Outline* box = clusters_->next; box != clusters_; box = box->next) {
        for (Outline* o = head_->next; o != head_; o = o->next) {
            if (o->classCode != kCandidate) continue;
            if (o->top > rect_.bottom || o->top > box->bottom) break;
            if (o->bottom < box->top || o->right < box->left || o->left > box->right) continue;
            o = remove(o);
        }
    }
}

}  // namespace

int removeSpeckleNoise(LayoutContext& context, LayoutRect rect, int noErase) {
    return SpeckleRemoval(context, rect, noErase != 0).run();
}

}  // namespace ostrane
