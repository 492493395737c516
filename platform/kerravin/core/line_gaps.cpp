#include "line_gaps.h"

#include <algorithm>

namespace engine {
namespace {

// The blank left of a long stretch, in quarters of the line's thickness
// (about a character in a ruby line): the model reads the kana on both sides
// of a quarter character's blank as well as of a longer one, and every
// blank it is handed costs it as much as that much of a character (a
// quarter character less at every cut saves about a twelfth of a ruby
// line's reading).
constexpr int kKeptBlankQuarters = 1;

// Whether position at (along the reading direction) is cut out, with
// offset the cuts' origin in the image's coordinates.
bool isCut(const std::vector<Cut>& cuts, int offset, int at) {
    return std::any_of(cuts.begin(), cuts.end(),
                       [&](const Cut& cut) { return cut.first + offset <= at && at <= cut.last + offset; });
}

template <class Image>
Image closed(const Image& image, const std::vector<Cut>& cuts, int offset, Writing writing) {
    const bool vertical = writing == Writing::Vertical;
    const int length = vertical ? image.height : image.width;
    std::vector<int> kept;
    for (int at = 0; at < length; ++at)
        if (!isCut(cuts, offset, at)) kept.push_back(at);
    Image result;
    result.width = vertical ? image.width : static_cast<int>(kept.size());
    result.height = vertical ? static_cast<int>(kept.size()) : image.height;
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            const int fromX = vertical ? x : kept[x];
            const int fromY = vertical ? kept[y] : y;
            result.pixels[static_cast<std::size_t>(y) * result.width + x] =
                image.pixels[static_cast<std::size_t>(fromY) * image.width + fromX];
        }
    return result;
}

// A position of the closed image before closing.
int restored(int at, const std::vector<Cut>& cuts, int offset) {
    for (const Cut& cut : cuts)
        if (cut.first + offset <= at) at += cut.last - cut.first + 1;
    return at;
}

}  // namespace

std::vector<Cut> longGapCuts(const InkImage& ink, Writing writing) {
    const bool vertical = writing == Writing::Vertical;
    const int length = vertical ? ink.height : ink.width;
    const int thickness = vertical ? ink.width : ink.height;
    auto inkAt = [&](int at) {
        for (int across = 0; across < thickness; ++across)
            if (vertical ? ink.ink(across, at) : ink.ink(at, across)) return true;
        return false;
    };
    const int kept = std::max(1, thickness * kKeptBlankQuarters / 4);
    std::vector<Cut> cuts;
    int lastInk = -1;  // the last position with ink before at
    for (int at = 0; at < length; ++at) {
        if (!inkAt(at)) continue;
        const int gap = at - lastInk - 1;
        if (lastInk >= 0 && gap > kept) {
            // The blank stays kept long, half of it at either side.
            const int first = lastInk + 1 + kept / 2;
            cuts.push_back({first, first + gap - kept - 1});
        }
        lastInk = at;
    }
    return cuts;
}

GrayImage withoutCuts(const GrayImage& image, const std::vector<Cut>& cuts, int offset, Writing writing) {
    return closed(image, cuts, offset, writing);
}

InkImage withoutCuts(const InkImage& image, const std::vector<Cut>& cuts, int offset, Writing writing) {
    return closed(image, cuts, offset, writing);
}

BoxRect beforeCuts(BoxRect box, const std::vector<Cut>& cuts, int offset, Writing writing) {
    if (writing == Writing::Vertical) {
        box.top = restored(box.top, cuts, offset);
        box.bottom = restored(box.bottom, cuts, offset);
    } else {
        box.left = restored(box.left, cuts, offset);
        box.right = restored(box.right, cuts, offset);
    }
    return box;
}

}  // namespace engine
