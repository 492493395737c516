// "補助線設定" of the data-delimiting settings: a modal dialog with its own
// reduced copy of the page in a scrolled panel, in which the user adds and
// deletes the auxiliary ruled lines of the selected table area, has the
// layout propose lines in the area's blank gaps and changes the scale. OK
// hands the lines to the layout, where the data-delimiting settings use them
// as row and column separators; Cancel gives the page back the lines it had
// when the dialog opened.
#pragma once

#include <functional>

#include <QDialog>
#include <QImage>

#include "document/packed_dib.h"
#include "ui/picture/aux_line_session.h"
#include "ui/picture/page_image.h"

class QCheckBox;
class QScrollBar;

namespace varnel::picture {

// The scale the dialog opens at: the page shown at 1/12.
inline constexpr int kAuxLineOpeningDivisor = 12;

// The divisor after one step of the scale spin: a negative step shows the
// page larger (16, 12, 8, 4, 2), a positive one smaller; a divisor outside
// that ladder, or at its end, stays.
int NextAuxLineDivisor(int divisor, int step);
// The farthest scroll offset (display pixels) of a page side shown at
// 1/divisor in a panel side of panelSize pixels; 0 when it fits.
int AuxLineScrollLimit(int pageSize, int divisor, int panelSize);
// A scroll offset kept over the same part of the page when the divisor
// changes; 0 when the page fits the panel at the new divisor.
int AuxLineOffsetAfterScale(int offset, int oldDivisor, int newDivisor, int pageSize, int panelSize);

class CHojyosen : public QDialog {
public:
    CHojyosen(QWidget* parent, AreaEngine& engine);
    ~CHojyosen() override;

    // The area (page pixels), the page's size, its image and the area's
    // attributes (whose writing direction the proposals read).
    void SetTarget(const RECT& area, int width, int height, const document::PackedDib& dib,
                   const FldAttr& attributes);
    // Runs the dialog: QDialog::Accepted after OK.
    int DoModal();
    // Runs after OK when the lines changed: the opener keeps the page's state.
    void setLinesChanged(std::function<void()> changed) { m_linesChanged = std::move(changed); }

    int divisor() const { return m_divisor; }
    QPoint offsets() const { return m_offset; }
    AuxLineMode mode() const { return m_modes.mode(); }
    const AuxLineList& lines() const { return m_session.lines(); }
    // The drawing panel, whose clicks edit the lines.
    QWidget* panel() const;

    void accept() override;
    void reject() override;

private:
    class Panel;
    class ScaleBox;
    friend class Panel;

    // The scale and the reduced page follow the divisor.
    void showDivisor();
    void stepScale(int step);
    void updateScrollBars();
    void scrollTo(Qt::Orientation orientation, int value);
    void clicked(QPoint at);
    void paintPanel(QPainter& painter) const;
    void propose(bool vertical);

    AuxLineSession m_session;
    int m_width = 0;
    int m_height = 0;
    PageImage m_page;
    QImage m_reduced;  // the page at 1/m_divisor; null when it cannot be made
    int m_divisor = kAuxLineOpeningDivisor;
    QPoint m_offset;   // scroll offsets (display pixels)
    std::function<void()> m_linesChanged;
    Panel* m_panel = nullptr;
    QScrollBar* m_vertical = nullptr;
    QScrollBar* m_horizontal = nullptr;
    AuxLineModeButtons m_modes;
    QCheckBox* m_hideImage = nullptr;
    ScaleBox* m_scale = nullptr;
};

}  // namespace varnel::picture
