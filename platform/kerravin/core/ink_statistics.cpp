#include "ink_statistics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

struct InkRun {
    int y, left, right;  // image coordinates, both ends inclusive
    int length() const { return right - left + 1; }
};

// The runs of ink along the rows of area, in raster order, and for each the
// index of the run that stands for its 8-connected piece: runs of adjacent
// rows belong together when they touch, diagonally included. Far fewer runs
// than pixels are linked this way.
struct LinkedRuns {
    std::vector<InkRun> runs;
    std::vector<int> parent;
    int root(int i) { return findRoot(parent, i); }
};

LinkedRuns linkRuns(const InkImage& image, const BoxRect& area) {
    LinkedRuns linked;
    std::size_t previousRow = 0;  // the first run of the row above
    for (int y = area.top; y <= area.bottom; ++y) {
        const std::size_t thisRow = linked.runs.size();
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        for (int x = area.left; x <= area.right; ++x) {
            if (!row[x]) continue;
            const int left = x;
            while (x < area.right && row[x + 1]) ++x;
            linked.runs.push_back({y, left, x});
        }
        for (std::size_t i = thisRow; i < linked.runs.size(); ++i) linked.parent.push_back(static_cast<int>(i));
        if (y > area.top) {
            // Both rows' runs are in order: one sweep finds the touching pairs.
            std::size_t above = previousRow;
            for (std::size_t i = thisRow; i < linked.runs.size(); ++i) {
                const InkRun& run = linked.runs[i];
                while (above < thisRow && linked.runs[above].right < run.left - 1) ++above;
                for (std::size_t j = above; j < thisRow && linked.runs[j].left <= run.right + 1; ++j)
                    linked.parent[linked.root(static_cast<int>(j))] = linked.root(static_cast<int>(i));
            }
        }
        previousRow = thisRow;
    }
    return linked;
}

}  // namespace

std::vector<InkComponent> inkComponents(const InkImage& image, const BoxRect& area) {
    std::vector<InkComponent> components;
    if (area.isEmpty()) return components;
    LinkedRuns linked = linkRuns(image, area);
    // Pieces in the order of their first pixel, which lies in their first run.
    std::vector<int> slot(linked.runs.size(), -1);
    for (std::size_t i = 0; i < linked.runs.size(); ++i) {
        const InkRun& run = linked.runs[i];
        const BoxRect box{run.left, run.y, run.right, run.y};
        int& piece = slot[linked.root(static_cast<int>(i))];
        if (piece < 0) {
            piece = static_cast<int>(components.size());
            components.push_back({box, 0});
        }
        InkComponent& component = components[piece];
        component.box = component.box.united(box);
        component.area += run.length();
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
    const int w = area.width(), h = area.height();
    LinkedRuns linked = linkRuns(image, area);
    // Pixels per piece, counted at each piece's root run.
    std::vector<int> pieceArea(linked.runs.size(), 0);
    for (std::size_t i = 0; i < linked.runs.size(); ++i)
        pieceArea[linked.root(static_cast<int>(i))] += linked.runs[i].length();
    const int tiny = tinyComponentArea(em);
    for (int count : pieceArea) {
        if (count == 0) continue;
        ++statistics.components;
        if (count <= tiny) ++statistics.tinyComponents;
    }
    // Stroke width: the median of the runs of ink along rows and along
    // columns, counted by length; column runs gathered in one pass over the rows.
    std::vector<int> runsOfLength(static_cast<std::size_t>(std::max(w, h)) + 1, 0);
    for (const InkRun& run : linked.runs) ++runsOfLength[run.length()];
    int runs = static_cast<int>(linked.runs.size());
    std::vector<int> columnRun(static_cast<std::size_t>(w), 0);
    auto endColumnRun = [&](int& run) {
        if (run == 0) return;
        ++runsOfLength[run];
        ++runs;
        run = 0;
    };
    for (int y = area.top; y <= area.bottom; ++y) {
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width + area.left];
        for (int x = 0; x < w; ++x) {
            if (row[x])
                ++columnRun[x];
            else
                endColumnRun(columnRun[x]);
        }
    }
    for (int& run : columnRun) endColumnRun(run);
    // The run at index runs / 2 of the runs in order of length.
    for (int length = 1, seen = 0; runs > 0 && length < static_cast<int>(runsOfLength.size()); ++length) {
        seen += runsOfLength[length];
        if (seen > runs / 2) {
            statistics.medianRun = static_cast<float>(length);
            break;
        }
    }
    return statistics;
}

bool isNotACharacter(const InkStatistics& statistics, float em) {
    return statistics.tinyComponents >= kMaxTinyComponents || statistics.components > kMaxComponents ||
           (em > 0 && statistics.medianRun > kWidestStroke * em);
}

}  // namespace engine
