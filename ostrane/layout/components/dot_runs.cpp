// Dot runs: each dot is linked with its nearest neighbour further along the
// same line, and the linked groups long and regular enough are runs.
#include "layout/components/dot_runs.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "layout/image/bitimage.h"  // for clearImageRect
#include "records/outline.h"

namespace ostrane {

namespace {

// Random specks seldom line up this many times.
constexpr int kMinDotsInRun = 8;
// Longest blank between neighbouring dots of a run, in speck sizes.
constexpr int kMaxGapInSpeckSizes = 2;
// Neighbouring dots' centres differ across the run by at most this many
// half pixels (one pixel): a page turned by a degree moves them far less
// from one dot to the next.
constexpr int kMaxCrossOffsetHalfPixels = 2;
// At least this share of a run's pitches is regular: within
// kPitchToleranceShare of the run's median pitch, or one pixel when that is
// more. Gaps where a dot was lost to the scan are the others.
constexpr double kMinRegularPitchShare = 0.8;
constexpr double kPitchToleranceShare = 0.34;
constexpr int kLeastPitchToleranceHalfPixels = 2;

// A dot seen along one direction; centres doubled (half pixels).
struct Dot {
    int across;  // centre across the direction
    int along;   // centre along it
    int start;   // first pixel along it
    int end;     // last pixel along it
};

class LinkedDots {
public:
    explicit LinkedDots(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::size_t root(std::size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void link(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

private:
    std::vector<std::size_t> parent_;
};

bool isRegular(std::vector<int>& centres) {
    std::sort(centres.begin(), centres.end());
    std::vector<int> pitches(centres.size() - 1);
    for (std::size_t i = 1; i < centres.size(); ++i) pitches[i - 1] = centres[i] - centres[i - 1];
    std::vector<int> sorted = pitches;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    const int tolerance = std::max(kLeastPitchToleranceHalfPixels, static_cast<int>(median * kPitchToleranceShare));
    const auto regular = std::count_if(pitches.begin(), pitches.end(),
                                       [&](int p) { return std::abs(p - median) <= tolerance; });
    return static_cast<double>(regular) >= kMinRegularPitchShare * static_cast<double>(pitches.size());
}

// Flags the dots that belong to a run along one direction.
void flagRuns(const std::vector<Dot>& dots, int maxGap, std::vector<bool>& inRun) {
    std::vector<std::size_t> order(dots.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](std::size_t i) { return std::tie(dots[i].across, dots[i].along); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });

    LinkedDots links(dots.size());
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const Dot& d = dots[i];
        std::size_t next = dots.size();
        for (int offset = -kMaxCrossOffsetHalfPixels; offset <= kMaxCrossOffsetHalfPixels; ++offset) {
            const int across = d.across + offset;
            auto it = std::lower_bound(order.begin(), order.end(), std::make_tuple(across, d.along + 1),
                                       [&](std::size_t j, const std::tuple<int, int>& k) { return key(j) < k; });
            for (; it != order.end() && dots[*it].across == across && dots[*it].start - d.end - 1 <= maxGap; ++it) {
                if (dots[*it].start <= d.end) continue;  // overlaps d along the line
                if (next == dots.size() || dots[*it].start < dots[next].start) next = *it;
                break;
            }
        }
        if (next != dots.size()) links.link(i, next);
    }

    std::unordered_map<std::size_t, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < dots.size(); ++i) groups[links.root(i)].push_back(i);
    for (const auto& [root, members] : groups) {
        if (members.size() < static_cast<std::size_t>(kMinDotsInRun)) continue;
        std::vector<int> centres;
        for (std::size_t i : members) centres.push_back(dots[i].along);
        if (!isRegular(centres)) continue;
        for (std::size_t i : members) inRun[i] = true;
    }
}

}  // namespace

int dropSpecksOffDotRuns(Outline* head, int speckSize, CPICT_INFO* image, CPICT_INFO* otherImage) {
    if (head == nullptr || speckSize <= 0) return 0;
    std::vector<Outline*> candidates;
    bool anySpeck = false;
    for (Outline* o = head->next; o != head; o = o->next) {
        if (widthOf(*o) > speckSize || heightOf(*o) > speckSize) continue;
        candidates.push_back(o);
        anySpeck = anySpeck || widthOf(*o) + heightOf(*o) < speckSize;
    }
    if (!anySpeck) return 0;

    std::vector<Dot> rows, columns;
    for (const Outline* o : candidates) {
        rows.push_back({o->top + o->bottom, o->left + o->right, o->left, o->right});
        columns.push_back({o->left + o->right, o->top + o->bottom, o->top, o->bottom});
    }
    std::vector<bool> inRun(candidates.size(), false);
    const int maxGap = kMaxGapInSpeckSizes * speckSize;
    flagRuns(rows, maxGap, inRun);
    flagRuns(columns, maxGap, inRun);

    int removed = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Outline* o = candidates[i];
        if (inRun[i] || widthOf(*o) + heightOf(*o) >= speckSize) continue;
        const LayoutRect rect{o->left, o->top, o->right, o->bottom};
        clearImageRect(image, rect);
        if (otherImage != nullptr) clearImageRect(otherImage, rect);
        removeOutline(o);
        ++removed;
    }
    return removed;
}

}  // namespace ostrane
