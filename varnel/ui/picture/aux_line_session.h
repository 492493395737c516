// One editing of the auxiliary ruled lines of an area, shared by the window
// beside the picture view and the modal dialog of the data-delimiting
// settings: the page's lines read from the layout library at the start, the
// clicks and proposals applied to them, and the page given the edited lines
// on OK or the lines it had at the start on Cancel.
#pragma once

#include <QPoint>

#include "fld_attr.h"  // for FldAttr
#include "ui/picture/aux_lines.h"

class QPainter;
class QRadioButton;

namespace varnel::picture {

class AreaEngine;

class AuxLineSession {
public:
    explicit AuxLineSession(AreaEngine& engine) : m_engine(engine) {}

    // The area (page pixels) and its attributes; the page's lines are read afresh.
    void begin(const RECT& area, const FldAttr& attributes);
    // A click at the page point, the page shown at 1/divisor; true when a
    // line was added or deleted.
    bool click(AuxLineMode mode, int x, int y, int divisor);
    // The layout library proposes lines in the area's blank gaps; true when
    // it proposed any.
    bool propose(bool vertical);
    // OK: the page takes the edited lines; true when they changed.
    bool save();
    // Cancel: the page gets back the lines it had at the start (proposals
    // changed them already).
    void restore();
    // The lines not deleted and the area frame over the page shown at
    // 1/divisor and scrolled by scroll (display pixels).
    void paint(QPainter& painter, int divisor, QPoint scroll) const;

    const RECT& area() const { return m_area; }
    const AuxLineList& lines() const { return m_lines; }

private:
    AreaEngine& m_engine;
    RECT m_area{};
    FldAttr m_attributes{};
    AuxLineList m_lines;
    std::vector<AuxLine> m_opening;  // the page's lines at the start, for Cancel
};

// The four mode buttons of an editor; adding vertical lines is the first mode.
struct AuxLineModeButtons {
    QRadioButton* addVertical = nullptr;
    QRadioButton* addHorizontal = nullptr;
    QRadioButton* deleteVertical = nullptr;
    QRadioButton* deleteHorizontal = nullptr;

    AuxLineMode mode() const;
    void reset();
};

}  // namespace varnel::picture
