/*
 * Keeps two line lists for one editing: m_opening, untouched after begin(), and m_lines, which
 * clicks and proposals edit. Clicks stay local, whereas propose() already writes to the engine, so
 * each editing has to end in save() or restore(). The mode buttons are read here too, for both
 * editors.
 */
#include "ui/picture/aux_line_session.h"

#include <QPainter>
#include <QRadioButton>

#include "ui/picture/area_engine.h"

namespace varnel::picture {

namespace {

// The lines in blue, the area frame in dark blue and twice as wide.
const QColor kLineColour(0, 0, 255);
const QColor kFrameColour(0, 0, 127);
constexpr int kFrameWidth = 2;

}  // namespace

void AuxLineSession::begin(const RECT& area, const FldAttr& attributes) {
    m_area = area;
    m_attributes = attributes;
    m_opening = m_engine.ruledLines();
    // A fresh list also resets the changed flag to false.
    m_lines = AuxLineList(m_opening);
}

bool AuxLineSession::click(AuxLineMode mode, int x, int y, int divisor) {
    return m_lines.click(mode, m_area, x, y, divisor);
}

bool AuxLineSession::propose(bool vertical) {
    // The proposals are judged against the page's lines, so the layout gets
    // the edited list first.
    m_engine.setRuledLines(m_lines.lines());
    // The result holds just the new lines, which are appended to the local list; the engine
    // receives them with the next propose() or save().
    const std::vector<AuxLine> proposed = m_engine.proposeRuledLines(m_attributes, m_area, vertical);
    if (proposed.empty()) return false;
    m_lines.append(proposed);
    return true;
}

bool AuxLineSession::save() {
    // Deleted records go along, still marked by their negative x1, rather than being filtered out
    // through kept().
    m_engine.setRuledLines(m_lines.lines());
    return m_lines.changed();
}

void AuxLineSession::restore() { m_engine.setRuledLines(m_opening); }

void AuxLineSession::paint(QPainter& painter, int divisor, QPoint scroll) const {
    painter.save();
    painter.setPen(QPen(kLineColour, 1));
    for (const AuxLine& line : m_lines.lines()) {
        if (line.deleted()) continue;
        // Page pixels are divided first and scrolled after: x1 = 1200 at divisor 12 with scroll 30
        // is drawn at 70.
        painter.drawLine(QPoint(line.x1 / divisor, line.y1 / divisor) - scroll,
                         QPoint(line.x2 / divisor, line.y2 / divisor) - scroll);
    }
    painter.setPen(QPen(kFrameColour, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(m_area.left / divisor, m_area.top / divisor) - scroll,
                           QPoint(m_area.right / divisor, m_area.bottom / divisor) - scroll));
    painter.restore();
}

// Adding vertical lines is the fallback, so a group with nothing checked still yields a valid
// mode.
AuxLineMode AuxLineModeButtons::mode() const {
    if (deleteVertical->isChecked()) return AuxLineMode::kDeleteVertical;
    if (addHorizontal->isChecked()) return AuxLineMode::kAddHorizontal;
    if (deleteHorizontal->isChecked()) return AuxLineMode::kDeleteHorizontal;
    return AuxLineMode::kAddVertical;
}

void AuxLineModeButtons::reset() { addVertical->setChecked(true); }

}  // namespace varnel::picture
