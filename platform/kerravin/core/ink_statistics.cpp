#include "ink_statistics.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {
namespace {

int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

std::vector<InkComponent> inkComponents(const InkImage& image, const BoxRect& area) {
    std::vector<InkComponent> components;
    if (area.isEmpty()) return components;
    const int w = area.width(), h = area.height();
    // Components by union-find over the pixels of the area.
    std::vector<int> parent(static_cast<std::size_t>(w) * h, -1);
    auto at = [&](int x, int y) { return y * w + x; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!image.ink(area.left + x, area.top + y)) continue;
            const int here = at(x, y);
            parent[here] = here;
            const int neighbours[4][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
            for (const auto& d : neighbours) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= w || parent[at(nx, ny)] < 0) continue;
                parent[findRoot(parent, at(nx, ny))] = findRoot(parent, here);
            }
        }
    }
    std::vector<int> slot(parent.size(), -1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (parent[at(x, y)] < 0) continue;
            const int root = findRoot(parent, at(x, y));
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
    for (const InkComponent& component : inkComponents(image, area)) {
        ++statistics.components;
        if (component.area <= tinyComponentArea(em)) ++statistics.tinyComponents;
    }
    // Stroke width: runs of ink along rows and along columns.
    std::vector<int> runs;
    for (int y = 0; y < h; ++y)
        for (int x = 0, run = 0; x <= w; ++x) {
            if (x < w && image.ink(area.left + x, area.top + y)) ++run;
            else if (run > 0) runs.push_back(std::exchange(run, 0));
        }
    for (int x = 0; x < w; ++x)
        for (int y = 0, run = 0; y <= h; ++y) {
            if (y < h && image.ink(area.left + x, area.top + y)) ++run;
            else if (run > 0) runs.push_back(std::exchange(run, 0));
        }
    if (!runs.empty()) {
        const auto middle = runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2);
        std::nth_element(runs.begin(), middle, runs.end());
        statistics.medianRun = static_cast<float>(*middle);
    }
    return statistics;
}

bool isNotACharacter(const InkStatistics& statistics, float em) {
    return statistics.tinyComponents >= kMaxTinyComponents || statistics.components > kMaxComponents ||
           (em > 0 && statistics.medianRun > kWidestStroke * em);
}

}  // namespace engine
