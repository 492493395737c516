// "補助線設定": the small window beside the picture view in which the user
// chooses what a click in the picture does to the auxiliary ruled lines of
// the selected area (add or delete vertical or horizontal lines), has the
// layout propose lines in the area's blank gaps, and hides the page image.
// OK hands the lines to the layout; Cancel gives the page back the lines it
// had when the window opened.
#pragma once

#include <functional>

#include <QDialog>

#include "ui/picture/aux_line_session.h"

class QCheckBox;

namespace varnel::picture {

class AreaEngine;

class CHojyosenEx : public QDialog {
public:
    // changed: the lines changed (the view repaints); ended(ok, changed):
    // the window closed by OK or Cancel.
    CHojyosenEx(QWidget* parent, AreaEngine& engine, std::function<void()> changed,
                std::function<void(bool ok, bool changed)> ended);

    // The area (page pixels) and its attributes; the page's lines are read
    // afresh and the mode goes back to adding vertical lines.
    void SetTarget(const RECT& area, const FldAttr& attributes);
    // A left-button release at the page point, the picture shown at 1/divisor.
    void click(int x, int y, int divisor);
    // False while "画像非表示(&N)" is checked.
    bool imageShown() const;
    // The lines and the area frame over the page shown at 1/divisor and
    // scrolled by scroll (display pixels).
    void paint(QPainter& painter, int divisor, QPoint scroll) const;

    AuxLineMode mode() const { return m_modes.mode(); }
    const RECT& area() const { return m_session.area(); }
    const AuxLineList& lines() const { return m_session.lines(); }

    void accept() override;
    void reject() override;

private:
    void propose(bool vertical);

    AuxLineSession m_session;
    std::function<void()> m_changed;
    std::function<void(bool, bool)> m_ended;
    AuxLineModeButtons m_modes;
    QCheckBox* m_hideImage = nullptr;
};

}  // namespace varnel::picture
