#include "api/page_image_reverse.h"
#include "records/rect.h"  // for widthOf, heightOf

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "cpict_info.h"
#include "layout/image/bitimage_rows.h"  // for kBlackInByte
#include "records/status.h"

namespace ostrane {

namespace {

constexpr int kFallbackDpi = 200;
// Cell side: 8 pixels at 200 dpi.
constexpr double kCellPixelsPerDpi = 8.0 / 200.0;
// A region (and the page) must be this long one way and kShortSide the other.
constexpr int kLongSide = 50;
constexpr int kShortSide = 6;
// Share of black that makes a cell dense, and share of its bounding box a
// region with its holes must fill.
constexpr double kDenseShare = 0.7;
constexpr double kSolidShare = 0.7;
// A dark region whose white is mostly specks smaller than 0.5 mm both ways
// (this share of its white pixels, percent) is a screened photograph, whose
// white is the paper between the dots, not white-on-black text.
constexpr double kScreenSpeckMm = 0.5;
constexpr long kScreenSpeckSharePercent = 60;
constexpr double kMmPerInch = 25.4;
// White-on-black text shows at least this many white shapes higher than a
// speck and at most this high (mm): a line of large heading letters.
constexpr int kFewestWhiteGlyphs = 3;
constexpr double kGlyphHighestMm = 15.0;
// Weight of the cell itself against its upper-left neighbourhood.
constexpr double kOwnWeight = 0.875;
constexpr double kNeighbourhoodWeight = 0.125;

enum CellState : std::uint8_t { kWhite = 0, kDense = 1, kInterior = 2, kEdge = 3 };

struct Region {
    int left, top, right, bottom;
    int cells;
    bool strictlyInside(const Region& outer) const {
        return left > outer.left && right < outer.right && top > outer.top && bottom < outer.bottom;
    }
};

class CellGrid {
public:
    CellGrid(const CPICT_INFO& image, int side)
        : image_(image), side_(side), columns_((image.width + side - 1) / side),
          rows_((image.height + side - 1) / side), state_(static_cast<std::size_t>(columns_) * rows_, kWhite) {}

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    std::uint8_t& at(int x, int y) { return state_[static_cast<std::size_t>(y) * columns_ + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < columns_ && y < rows_; }

    // Dense cells from the smoothed black counts.
    void markDense() {
        std::vector<int> black(state_.size(), 0);
        // The cell column of every pixel column, worked out once; white
        // bytes (most of a page) are passed over whole.
        std::vector<int> cellOf(static_cast<std::size_t>(image_.width));
        for (int x = 0; x < image_.width; ++x) cellOf[x] = x / side_;
        const int wholeBytes = image_.width >> 3;
        for (int y = 0; y < image_.height; ++y) {
            const std::uint8_t* row = image_.bits + static_cast<std::ptrdiff_t>(y) * image_.bytesPerRow;
            int* counts = &black[static_cast<std::size_t>(y / side_) * columns_];
            for (int byte = 0; byte < wholeBytes; ++byte) {
                if (row[byte] == 0) continue;
                // A byte within one cell counts all its black pixels at once.
                if (cellOf[8 * byte] == cellOf[8 * byte + 7]) {
                    counts[cellOf[8 * byte]] += bitrows::kBlackInByte[row[byte]];
                    continue;
                }
                for (int bit = 0; bit < 8; ++bit)
                    if ((row[byte] >> (7 - bit)) & 1) ++counts[cellOf[8 * byte + bit]];
            }
            for (int x = 8 * wholeBytes; x < image_.width; ++x) {
                if ((row[x >> 3] >> (7 - (x & 7))) & 1) ++counts[cellOf[x]];
            }
        }
        for (int y = 0; y < rows_; ++y) {
            for (int x = 0; x < columns_; ++x) {
                const auto count = [&](int cx, int cy) {
                    return inside(cx, cy) ? black[static_cast<std::size_t>(cy) * columns_ + cx] : 0;
                };
                const int a = count(x, y);
                const int b = static_cast<int>(kOwnWeight * a + kNeighbourhoodWeight *
                                                                    (a + count(x - 1, y) + count(x, y - 1) +
                                                                     count(x - 1, y - 1)));
                const long area = static_cast<long>(cellWidth(x)) * cellHeight(y);
                if (b > std::lround(kDenseShare * area)) at(x, y) = kDense;
            }
        }
    }

    // 4-connected regions of cells equal to `dense` (dense or not), with the
    // cell indices of each.
    std::vector<Region> regions(bool dense, std::vector<std::vector<int>>& members) {
        std::vector<Region> found;
        std::vector<std::uint8_t> seen(state_.size(), 0);
        std::vector<int> stack;
        for (int start = 0; start < static_cast<int>(state_.size()); ++start) {
            if (seen[start] || (state_[start] != kWhite) != dense) continue;
            Region region{columns_, rows_, -1, -1, 0};
            std::vector<int> cells;
            stack.push_back(start);
            seen[start] = 1;
            while (!stack.empty()) {
                const int cell = stack.back();
                stack.pop_back();
                cells.push_back(cell);
                const int x = cell % columns_;
                const int y = cell / columns_;
                region = {std::min(region.left, x), std::min(region.top, y), std::max(region.right, x),
                          std::max(region.bottom, y), region.cells + 1};
                const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : next) {
                    if (!inside(n[0], n[1])) continue;
                    const int index = n[1] * columns_ + n[0];
                    if (seen[index] || (state_[index] != kWhite) != dense) continue;
                    seen[index] = 1;
                    stack.push_back(index);
                }
            }
            found.push_back(region);
            members.push_back(std::move(cells));
        }
        return found;
    }

    void setBox(const Region& box, std::uint8_t value) {
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) at(x, y) = value;
    }
    void setCells(const std::vector<int>& cells, std::uint8_t value) {
        for (int cell : cells) state_[cell] = value;
    }

    // One cell of dilation, then interior and edge cells.
    void markInteriorAndEdges() {
        std::vector<std::uint8_t> before = state_;
        const auto denseBefore = [&](int x, int y) {
            return inside(x, y) && before[static_cast<std::size_t>(y) * columns_ + x] != kWhite;
        };
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < columns_; ++x)
                if (at(x, y) == kWhite && anyAround(x, y, 1, denseBefore)) at(x, y) = kDense;
        before = state_;
        const auto whiteBefore = [&](int x, int y) {
            return inside(x, y) && before[static_cast<std::size_t>(y) * columns_ + x] == kWhite;
        };
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < columns_; ++x)
                if (at(x, y) == kDense) at(x, y) = anyAround(x, y, 2, whiteBefore) ? kEdge : kInterior;
        before = state_;
        const auto interiorBefore = [&](int x, int y) {
            return inside(x, y) && before[static_cast<std::size_t>(y) * columns_ + x] == kInterior;
        };
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < columns_; ++x)
                if (at(x, y) == kEdge && !anyAround(x, y, 2, interiorBefore)) at(x, y) = kWhite;
    }

    // Interior cells are inverted, edge cells cleared.
    // Only the pixels of interior and edge cells are visited. Returns
    // whether there were any.
    bool paint(CPICT_INFO& image) {
        bool painted = false;
        for (int y = 0; y < image.height; ++y) {
            std::uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow;
            for (int column = 0; column < columns_; ++column) {
                const std::uint8_t cell = at(column, y / side_);
                if (cell != kInterior && cell != kEdge) continue;
                painted = true;
                const int end = std::min(image.width, (column + 1) * side_);
                for (int x = column * side_; x < end; ++x) {
                    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
                    if (cell == kInterior) row[x >> 3] ^= mask;
                    else row[x >> 3] &= static_cast<std::uint8_t>(~mask);
                }
            }
        }
        return painted;
    }

private:
    int cellWidth(int x) const { return std::min(side_, image_.width - x * side_); }
    int cellHeight(int y) const { return std::min(side_, image_.height - y * side_); }
    template <typename Test>
    bool anyAround(int x, int y, int reach, const Test& test) const {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if ((dx != 0 || dy != 0) && test(x + dx, y + dy)) return true;
        return false;
    }

    const CPICT_INFO& image_;
    int side_;
    int columns_;
    int rows_;
    std::vector<std::uint8_t> state_;
};

bool longEnough(int wide, int high) {
    return (wide >= kLongSide && high >= kShortSide) || (wide < kLongSide && high >= kLongSide && wide >= kShortSide);
}

// A white island small or thin enough to be text or a gap inside a region.
bool isHole(const Region& r) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    return (w < kLongSide && h < kLongSide) || (w >= kLongSide && h < kShortSide) ||
           (w < kShortSide && h > kLongSide - 1);
}

int resolutionOf(const CPICT_INFO& image) {
    return image.effectiveDpi > 0 ? image.effectiveDpi : image.yDpi > 0 ? image.yDpi : kFallbackDpi;
}

int cellSide(const CPICT_INFO& image) {
    return std::max(1, static_cast<int>(std::lround(resolutionOf(image) * kCellPixelsPerDpi)));
}

bool isBlack(const CPICT_INFO& image, int x, int y) {
    return (image.bits[static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// Calls visit(extent, pixels) for every 4-connected white component inside
// the pixel rectangle (components are cut at its edges).
template <typename Visit>
void forEachWhiteComponent(const CPICT_INFO& image, const Region& box, const Visit& visit) {
    const int width = widthOf(box);
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(width) * heightOf(box), 0);
    const auto seenAt = [&](int x, int y) -> std::uint8_t& {
        return seen[static_cast<std::size_t>(y - box.top) * width + (x - box.left)];
    };
    std::vector<std::pair<int, int>> stack;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            if (seenAt(x, y) || isBlack(image, x, y)) continue;
            seenAt(x, y) = 1;
            stack.emplace_back(x, y);
            long pixels = 0;
            Region extent{x, y, x, y, 0};
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++pixels;
                extent = {std::min(extent.left, cx), std::min(extent.top, cy), std::max(extent.right, cx),
                          std::max(extent.bottom, cy), 0};
                const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
                for (const auto& n : next) {
                    if (n[0] < box.left || n[0] > box.right || n[1] < box.top || n[1] > box.bottom) continue;
                    if (seenAt(n[0], n[1]) || isBlack(image, n[0], n[1])) continue;
                    seenAt(n[0], n[1]) = 1;
                    stack.emplace_back(n[0], n[1]);
                }
            }
            visit(extent, pixels);
        }
    }
}

int pixelsOfMm(const CPICT_INFO& image, double mm) {
    return std::max(1, static_cast<int>(std::lround(resolutionOf(image) * mm / kMmPerInch)));
}

// Whether the white inside the pixel rectangle is mostly tiny specks (the
// paper between the dots of a halftone screen).
bool isScreenedPicture(const CPICT_INFO& image, const Region& box) {
    const int speck = pixelsOfMm(image, kScreenSpeckMm);
    long white = 0, inSpecks = 0;
    forEachWhiteComponent(image, box, [&](const Region& extent, long pixels) {
        white += pixels;
        if (widthOf(extent) <= speck && heightOf(extent) <= speck) inSpecks += pixels;
    });
    return white > 0 && inSpecks * 100 >= white * kScreenSpeckSharePercent;
}

// Whether the dark rectangle holds white-on-black text: a few white shapes
// of a character's height, clear of its edges. A dark picture (the ground
// of a chart with its bars) holds none, and inverting it would wipe it out.
bool holdsWhiteText(const CPICT_INFO& image, const Region& box) {
    const int lowest = pixelsOfMm(image, kScreenSpeckMm);
    const int highest = pixelsOfMm(image, kGlyphHighestMm);
    int glyphs = 0;
    forEachWhiteComponent(image, box, [&](const Region& extent, long) {
        const bool clear = extent.left > box.left && extent.top > box.top && extent.right < box.right &&
                           extent.bottom < box.bottom;
        if (clear && heightOf(extent) > lowest && heightOf(extent) <= highest) ++glyphs;
    });
    return glyphs >= kFewestWhiteGlyphs;
}

// Returns whether anything was painted.
bool normalize(CPICT_INFO& image) {
    const int side = cellSide(image);
    const bool largeEnough = (image.width >= kLongSide * side && image.height >= kShortSide * side) ||
                             (image.height >= kLongSide * side && image.width >= kShortSide * side);
    if (!largeEnough || image.bits == nullptr) return false;
    CellGrid grid(image, side);
    grid.markDense();

    std::vector<std::vector<int>> denseCells;
    std::vector<Region> dense = grid.regions(true, denseCells);
    std::vector<Region> kept;
    for (std::size_t i = 0; i < dense.size(); ++i) {
        const Region& r = dense[i];
        if (longEnough(widthOf(r), heightOf(r))) kept.push_back(r);
        else grid.setCells(denseCells[i], kWhite);
    }
    std::vector<std::vector<int>> whiteCells;
    std::vector<Region> white = grid.regions(false, whiteCells);
    std::vector<Region> holes;
    for (std::size_t i = 0; i < white.size(); ++i) {
        if (!isHole(white[i])) continue;
        holes.push_back(white[i]);
        grid.setCells(whiteCells[i], kDense);
    }
    for (const Region& region : kept) {
        int filled = region.cells;
        for (const Region& hole : holes)
            if (hole.strictlyInside(region)) filled += hole.cells;
        const int box = widthOf(region) * heightOf(region);
        const Region pixels{region.left * side, region.top * side, std::min(image.width, (region.right + 1) * side) - 1,
                            std::min(image.height, (region.bottom + 1) * side) - 1, 0};
        if (filled < kSolidShare * box || isScreenedPicture(image, pixels) || !holdsWhiteText(image, pixels))
            grid.setBox(region, kWhite);
    }
    grid.markInteriorAndEdges();
    return grid.paint(image);
}

}  // namespace

int normalizeReverseVideo(CPICT_INFO* image, bool* painted) {
    try {
        const bool changed = normalize(*image);
        if (painted != nullptr) *painted = changed;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return 0;
}

}  // namespace ostrane
