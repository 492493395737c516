// The bands of a rebar: toolbars in rows at the top of a window, in the
// order the user leaves them, and that layout kept in the profile.
#pragma once

#include <cstddef>
#include <vector>

#include "windef.h"  // for UINT

class QMainWindow;
class QToolBar;

namespace varnel {

class ReBarBands {
public:
    // One band: a toolbar's control id, its width in pixels and its style
    // bits (row break 0x1, hidden 0x8).
    struct Band {
        UINT id;
        int width;
        UINT style;
    };

    // The toolbars of window; the layout lives in the profile section.
    ReBarBands(QMainWindow& window, const char* section);

    // bar, with its control id, is the next band; a row starts at it when
    // rowBreak. The bar must already stand in the window's top area.
    void add(UINT id, QToolBar* bar, bool rowBreak);
    // The bands in their order, rows from the top.
    std::vector<Band> layout() const;
    // Places the bars in the order of bands, with their row breaks and
    // hidden bits (bars not named follow); widths follow the buttons.
    void apply(const std::vector<Band>& bands);
    // The layout in the profile: "Version" 1 and one "ReBarLayout%d" per
    // band in order, "%04X,%d,%08X". A layout of another version is ignored.
    void save() const;
    void load();

private:
    struct Entry {
        UINT id;
        QToolBar* bar;
        bool breakBefore;  // a row starts at the bar
    };
    std::size_t indexOf(UINT id) const;

    QMainWindow& m_window;
    const char* m_section;
    std::vector<Entry> m_entries;  // in the order they were added
    std::vector<std::size_t> m_order;   // indices into m_entries, in band order
};

}  // namespace varnel
