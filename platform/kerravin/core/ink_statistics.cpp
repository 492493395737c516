#include "ink_statistics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A stretch of ink along one row of the area, in area coordinates.
struct InkRun {
    int y, left, right;  // right inclusive
};

int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// Pixels looked at together where a row and the row above are blank.
constexpr int kBlankStretch = 8;

// Whether kBlankStretch pixels from p are all blank.
inline bool blankStretch(const std::uint8_t* p) {
    std::uint64_t pixels;
    static_assert(sizeof pixels == kBlankStretch);
    std::memcpy(&pixels, p, sizeof pixels);
    return pixels == 0;
}

// Calls run(y, left, right) for each run of ink along the rows of area, row
// by row, left to right, and column(length) for each run of ink along the
// columns, in no particular order. down: room for the columns' counts.
template <typename RowRun, typename ColumnRun>
void forEachRun(const InkImage& image, const BoxRect& area, std::vector<int>& down, RowRun&& run, ColumnRun&& column) {
    const int w = area.width(), h = area.height();
    down.assign(static_cast<std::size_t>(w), 0);  // per column, the run of ink ending in the row above
    const std::uint8_t* above = nullptr;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(area.top + y) * image.width + area.left;
        for (int x = 0; x < w;) {
            // Blank here and above: no run of either kind ends or goes on.
            if (x + kBlankStretch <= w && blankStretch(row + x) && (!above || blankStretch(above + x))) {
                x += kBlankStretch;
                continue;
            }
            if (!row[x]) {
                if (down[x] > 0) column(std::exchange(down[x], 0));
                ++x;
                continue;
            }
            const int left = x;
            for (; x < w && row[x]; ++x) ++down[x];
            run(y, left, x - 1);
        }
        above = row;
    }
    for (const int length : down)
        if (length > 0) column(length);
}

// The working lists of joinRuns and measureInk, kept by each thread between
// calls rather than allocated for each box.
struct RunScratch {
    std::vector<InkRun> runs;
    std::vector<int> parent;  // per run, a run of the same piece; a piece's root its own
    std::vector<int> down;    // see forEachRun
    std::vector<int> lengths;
    std::vector<int> areas;
};

// The runs of ink along the rows of area, joined by union-find: runs of
// neighbouring rows that touch, corners included, are one piece (parent
// leads to the piece's root). column(length) is called for each run of ink
// along the columns.
template <typename ColumnRun>
void joinRuns(const InkImage& image, const BoxRect& area, RunScratch& scratch, ColumnRun&& column) {
    std::vector<InkRun>& runs = scratch.runs;
    std::vector<int>& parent = scratch.parent;
    runs.clear();
    parent.clear();
    std::size_t above = 0, aboveEnd = 0, rowStart = 0;  // the runs of the row above; of this row
    int row = -1;
    forEachRun(image, area, scratch.down, [&](int y, int left, int right) {
        if (y != row) {
            above = y == row + 1 ? rowStart : runs.size();
            aboveEnd = rowStart = runs.size();
            row = y;
        }
        const int here = static_cast<int>(runs.size());
        runs.push_back({y, left, right});
        parent.push_back(here);
        // Runs above that end left of this one's reach touch no later run either.
        while (above < aboveEnd && runs[above].right < left - 1) ++above;
        for (std::size_t other = above; other < aboveEnd && runs[other].left <= right + 1; ++other)
            parent[findRoot(parent, static_cast<int>(other))] = findRoot(parent, here);
    }, column);
}

}  // namespace

// The pieces come in the order of their first pixel row by row.
std::vector<InkComponent> inkComponents(const InkImage& image, const BoxRect& area) {
    std::vector<InkComponent> components;
    if (area.isEmpty()) return components;
    RunScratch scratch;
    joinRuns(image, area, scratch, [](int) {});
    const std::vector<InkRun>& runs = scratch.runs;
    std::vector<int>& parent = scratch.parent;
    std::vector<int> slot(runs.size(), -1);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const InkRun& run = runs[r];
        const int root = findRoot(parent, static_cast<int>(r));
        const BoxRect box{area.left + run.left, area.top + run.y, area.left + run.right, area.top + run.y};
        if (slot[root] < 0) {
            slot[root] = static_cast<int>(components.size());
            components.push_back({box, 0});
        }
        InkComponent& component = components[slot[root]];
        component.box = component.box.united(box);
        component.area += run.right - run.left + 1;
    }
    return components;
}

int tinyComponentArea(float em) {
    const float side = em / 22.0f;
    return std::max(1, static_cast<int>(side * side));
}

namespace {

// measureInk with the thread's working lists. Kept out of the compiler's
// interprocedural work: a copy specialised for the thread's own lists asked
// the loader for them again at every run.
[[gnu::noipa]] InkStatistics measureInkWith(const InkImage& image, const BoxRect& area, float em, RunScratch& scratch) {
    InkStatistics statistics;
    std::vector<int>& lengths = scratch.lengths;  // of the runs along rows and columns: stroke widths
    lengths.clear();
    joinRuns(image, area, scratch, [&](int length) { lengths.push_back(length); });
    const std::vector<InkRun>& runs = scratch.runs;
    std::vector<int>& parent = scratch.parent;
    std::vector<int>& areas = scratch.areas;  // per piece's root, its ink pixels
    areas.assign(runs.size(), 0);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const int length = runs[r].right - runs[r].left + 1;
        areas[findRoot(parent, static_cast<int>(r))] += length;
        lengths.push_back(length);
    }
    const int tiny = tinyComponentArea(em);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (parent[r] != static_cast<int>(r)) continue;  // not a piece's root
        ++statistics.components;
        if (areas[r] <= tiny) ++statistics.tinyComponents;
    }
    if (!lengths.empty()) {
        const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
        std::nth_element(lengths.begin(), middle, lengths.end());
        statistics.medianRun = static_cast<float>(*middle);
    }
    return statistics;
}

}  // namespace

InkStatistics measureInk(const InkImage& image, const BoxRect& area, float em) {
    if (area.isEmpty()) return {};
    static thread_local RunScratch threadScratch;
    return measureInkWith(image, area, em, threadScratch);
}

bool isNotACharacter(const InkStatistics& statistics, float em) {
    return statistics.tinyComponents >= kMaxTinyComponents || statistics.components > kMaxComponents ||
           (em > 0 && statistics.medianRun > kWidestStroke * em);
}

}  // namespace engine
