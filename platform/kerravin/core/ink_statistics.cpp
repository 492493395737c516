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

// Union-find over the ink pixels of area: each ink pixel's entry leads to
// the root of its 8-connected piece, -1 where there is no ink.
std::vector<int> linkInk(const InkImage& image, const BoxRect& area) {
    const int w = area.width(), h = area.height();
    std::vector<int> parent(static_cast<std::size_t>(w) * h, -1);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(area.top + y) * image.width + area.left];
        for (int x = 0; x < w; ++x) {
            if (!row[x]) continue;
            const int here = y * w + x;
            parent[here] = here;
            // The neighbours already seen: left, and the three above.
            if (x > 0 && parent[here - 1] >= 0) parent[findRoot(parent, here - 1)] = findRoot(parent, here);
            if (y == 0) continue;
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                if (nx < 0 || nx >= w || parent[here - w + dx] < 0) continue;
                parent[findRoot(parent, here - w + dx)] = findRoot(parent, here);
            }
        }
    }
    return parent;
}

}  // namespace

std::vector<InkComponent> inkComponents(const InkImage& image, const BoxRect& area) {
    std::vector<InkComponent> components;
    if (area.isEmpty()) return components;
    const int w = area.width(), h = area.height();
    std::vector<int> parent = linkInk(image, area);
    std::vector<int> slot(parent.size(), -1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (parent[y * w + x] < 0) continue;
            const int root = findRoot(parent, y * w + x);
            if (slot[root] < 0) {
                slot[root] = static_cast<int>(components.size());
                components.push_back({{area.left + x, area.top + y, area.left + x, area.top + y}, 0});
            }
            InkComponent& component = components[slot[root]];
            component.box = component.box.united({area.left + x, area.top + y, area.left + x, area.top + y});
            ++component.area;
        }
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
    // Pixels per piece, counted at each piece's root.
    std::vector<int> parent = linkInk(image, area);
    std::vector<int> pieceArea(parent.size(), 0);
    for (std::size_t i = 0; i < parent.size(); ++i)
        if (parent[i] >= 0) ++pieceArea[findRoot(parent, static_cast<int>(i))];
    const int tiny = tinyComponentArea(em);
    for (int count : pieceArea) {
        if (count == 0) continue;
        ++statistics.components;
        if (count <= tiny) ++statistics.tinyComponents;
    }
    // Stroke width: the median of the runs of ink along rows and along
    // columns, both gathered in one pass over the rows and counted by length.
    std::vector<int> runsOfLength(static_cast<std::size_t>(std::max(w, h)) + 1, 0);
    std::vector<int> columnRun(static_cast<std::size_t>(w), 0);
    int runs = 0;
    auto endRun = [&](int& run) {
        if (run == 0) return;
        ++runsOfLength[run];
        ++runs;
        run = 0;
    };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(area.top + y) * image.width + area.left];
        int rowRun = 0;
        for (int x = 0; x < w; ++x) {
            if (row[x]) {
                ++rowRun;
                ++columnRun[x];
            } else {
                endRun(rowRun);
                endRun(columnRun[x]);
            }
        }
        endRun(rowRun);
    }
    for (int& run : columnRun) endRun(run);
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
