#include "ink_statistics.h"

#include <algorithm>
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

// Calls run(y, left, right) for each run of ink along the rows of area, row
// by row, left to right, and column(length) for each run of ink along the
// columns, in no particular order.
template <typename RowRun, typename ColumnRun>
void forEachRun(const InkImage& image, const BoxRect& area, RowRun&& run, ColumnRun&& column) {
    const int w = area.width(), h = area.height();
    std::vector<int> down(static_cast<std::size_t>(w), 0);  // per column, the run of ink ending in the row above
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(area.top + y) * image.width + area.left;
        for (int x = 0; x < w;) {
            if (!row[x]) {
                if (down[x] > 0) column(std::exchange(down[x], 0));
                ++x;
                continue;
            }
            const int left = x;
            for (; x < w && row[x]; ++x) ++down[x];
            run(y, left, x - 1);
        }
    }
    for (const int length : down)
        if (length > 0) column(length);
}

// The runs of ink along the rows of area, joined by union-find: runs of
// neighbouring rows that touch, corners included, are one piece (parent
// leads to the piece's root). column(length) is called for each run of ink
// along the columns.
template <typename ColumnRun>
void joinRuns(const InkImage& image, const BoxRect& area, std::vector<InkRun>& runs, std::vector<int>& parent,
              ColumnRun&& column) {
    runs.clear();
    parent.clear();
    std::size_t above = 0, aboveEnd = 0, rowStart = 0;  // the runs of the row above; of this row
    int row = -1;
    forEachRun(image, area, [&](int y, int left, int right) {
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
    std::vector<InkRun> runs;
    std::vector<int> parent;
    joinRuns(image, area, runs, parent, [](int) {});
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

InkStatistics measureInk(const InkImage& image, const BoxRect& area, float em) {
    InkStatistics statistics;
    if (area.isEmpty()) return statistics;
    std::vector<InkRun> runs;
    std::vector<int> parent;
    std::vector<int> lengths;  // of the runs along rows and columns: stroke widths
    joinRuns(image, area, runs, parent, [&](int length) { lengths.push_back(length); });
    std::vector<int> areas(runs.size(), 0);  // per piece's root, its ink pixels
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

bool isNotACharacter(const InkStatistics& statistics, float em) {
    return statistics.tinyComponents >= kMaxTinyComponents || statistics.components > kMaxComponents ||
           (em > 0 && statistics.medianRun > kWidestStroke * em);
}

}  // namespace engine
