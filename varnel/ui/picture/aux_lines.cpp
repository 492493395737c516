/*
 * Applies clicks to a list of line records. An add appends a line spanning the area, and a delete
 * only marks the first matching record, so records keep their positions and lines() still returns
 * the deleted ones. Each successful edit sets the changed flag, which nothing here clears.
 */
#include "ui/picture/aux_lines.h"

#include <cstdlib>

namespace varnel::picture {

namespace {

// A click deletes a line it falls within this many display pixels of, so
// that the reach stays the same on the screen at every zoom.
constexpr int kDeleteReachDisplayPixels = 5;
// x1 of a deleted record.
constexpr std::int16_t kDeletedX = -99;
constexpr std::int16_t kHorizontal = 0;
constexpr std::int16_t kVertical = 1;

}  // namespace

// Equal extents, a single point included, count as vertical.
bool AuxLine::liesHorizontally() const { return std::abs(y2 - y1) < std::abs(x2 - x1); }

bool AuxLineList::click(AuxLineMode mode, const RECT& area, int x, int y, int divisor) {
    const bool done = mode == AuxLineMode::kAddHorizontal || mode == AuxLineMode::kAddVertical
                          ? add(mode, area, x, y)
                          : remove(mode, x, y, divisor);
    if (done) m_changed = true;
    return done;
}

bool AuxLineList::add(AuxLineMode mode, const RECT& area, int x, int y) {
    // Right and bottom are exclusive: in an area from 100 to 200, x = 199 adds a line and x = 200
    // does not.
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return false;
    AuxLine line;
    const auto at = [](long v) { return static_cast<std::int16_t>(v); };
    if (mode == AuxLineMode::kAddHorizontal) {
        line.x1 = at(area.left);
        line.x2 = at(area.right);
        line.y1 = line.y2 = at(y);
        line.direction = kHorizontal;
    } else {
        line.y1 = at(area.top);
        line.y2 = at(area.bottom);
        line.x1 = line.x2 = at(x);
        line.direction = kVertical;
    }
    m_lines.push_back(line);
    return true;
}

bool AuxLineList::remove(AuxLineMode mode, int x, int y, int divisor) {
    const int reach = kDeleteReachDisplayPixels * divisor;
    for (AuxLine& line : m_lines) {
        if (line.deleted()) continue;
        // Orientation comes from the shape, not from the direction field. The click must also lie
        // between the line's ends, both included, which relies on the first end being the smaller
        // one.
        const bool near = line.liesHorizontally()
                              ? mode != AuxLineMode::kDeleteVertical && std::abs(y - line.y1) < reach &&
                                    line.x1 <= x && x <= line.x2
                              : mode != AuxLineMode::kDeleteHorizontal && std::abs(x - line.x1) < reach &&
                                    line.y1 <= y && y <= line.y2;
        if (!near) continue;
        // Overwriting x1 loses the old coordinate, so a deleted line cannot be brought back from
        // its record.
        line.x1 = kDeletedX;
        return true;
    }
    return false;
}

void AuxLineList::append(const std::vector<AuxLine>& proposed) {
    // An empty proposal must not mark the list as changed.
    if (proposed.empty()) return;
    m_lines.insert(m_lines.end(), proposed.begin(), proposed.end());
    m_changed = true;
}

std::vector<AuxLine> AuxLineList::kept() const {
    std::vector<AuxLine> result;
    for (const AuxLine& line : m_lines)
        if (!line.deleted()) result.push_back(line);
    return result;
}

}  // namespace varnel::picture
