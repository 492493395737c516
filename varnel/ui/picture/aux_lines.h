// Auxiliary ruled lines: lines the user adds to, or removes from, the page's
// ruled-line set of the layout library, so that layout separates the rows
// and columns of a table printed without lines.
#pragma once

#include <cstdint>
#include <vector>

#include "windef.h"  // for RECT

namespace varnel::picture {

// One line as the layout library exchanges it (page pixels).
struct AuxLine {
    std::int16_t x1 = 0;  // below 0: deleted
    std::int16_t y1 = 0;
    std::int16_t x2 = 0;
    std::int16_t y2 = 0;
    std::int16_t mark = 0;       // kept by the library with its segment; 0 for lines added by hand
    std::int16_t kind = 1;       // likewise; 1 for lines added by hand
    std::int16_t direction = 0;  // 0 horizontal, 1 vertical

    bool deleted() const { return x1 < 0; }
    // A record lies horizontally when it is wider than tall, whatever its direction says.
    bool liesHorizontally() const;
};

// What a click in the picture does to the lines.
enum class AuxLineMode : std::int16_t {
    kDeleteHorizontal = 2,
    kDeleteVertical = 3,
    kAddHorizontal = 4,
    kAddVertical = 5,
};

// The edited line list of one area.
class AuxLineList {
public:
    explicit AuxLineList(std::vector<AuxLine> lines = {}) : m_lines(std::move(lines)) {}

    // A click at the page point (x, y) with the display divisor: an add mode
    // adds a line across the whole area through the point when the point is
    // inside the area; a delete mode deletes the first line of its
    // orientation within 5 display pixels. True when a line was added or
    // deleted.
    bool click(AuxLineMode mode, const RECT& area, int x, int y, int divisor);
    // Lines proposed by the layout library join the list.
    void append(const std::vector<AuxLine>& proposed);

    const std::vector<AuxLine>& lines() const { return m_lines; }
    // The lines not deleted, in their order.
    std::vector<AuxLine> kept() const;
    bool changed() const { return m_changed; }

private:
    bool add(AuxLineMode mode, const RECT& area, int x, int y);
    bool remove(AuxLineMode mode, int x, int y, int divisor);

    std::vector<AuxLine> m_lines;
    bool m_changed = false;
};

}  // namespace varnel::picture
