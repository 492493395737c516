/*
 * Turns mouse, key and clipboard input into edits of the page image. Input arrives in client
 * coordinates, gains the scroll origin to become display coordinates, in which selection and
 * stroke are kept, and is multiplied by m_reduction to reach page pixels. Strokes, paste,
 * deletion, inversion and moved selections all end in changePage(), which swaps in a new image and
 * keeps the previous one as the single undo step. Moving a selection runs through lift(),
 * moveSelectionTo(), putDown() and endLift(), in that order.
 */
#include "ui/picture/draw_edit.h"

#include <algorithm>
#include <utility>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "ui/picture/dib_region.h"

namespace varnel::picture {

namespace {

// The selection: its frame while it is drawn, then tinted (both XORed).
const QColor kSelectionPen(0x7F, 0x7F, 0x00);
const QColor kSelectionBrush(0x20, 0x20, 0x00);
// Line width of the tools when none of 1, 5, 7 or 15 is asked (display pixels).
constexpr int kDefaultWidth = 3;

}  // namespace

// The reduction is held at 1 or more because it is used as a divisor as well as a factor.
CDrawEdit::CDrawEdit(DrawEditHost& host, int reduction) : m_host(host), m_reduction(std::max(1, reduction)) {}

CDrawEdit::~CDrawEdit() { DiscardUndoImage(); }

void CDrawEdit::BeginEdit() {
    m_active = true;
    m_tool = kToolLine;
    m_selection = QRect();
    m_stroke.clear();
    m_tracking = false;
}

// A lifted piece is dropped without being written. The undo image is kept, so Undo() still works
// after editing ends.
void CDrawEdit::EndEdit() {
    endLift();
    m_active = false;
    m_tool = kToolRange;
    m_selection = QRect();
    m_stroke.clear();
    m_tracking = false;
}

// Widths round down to an offered one: 10 gives 7 and 2 gives 1. Values of 3, 4, 0 or below give
// the default of 3.
void CDrawEdit::SetLineWidth(int width) {
    if (width >= 15) {
        m_lineWidth = 15;
    } else if (width >= 7) {
        m_lineWidth = 7;
    } else if (width >= 5) {
        m_lineWidth = 5;
    } else if (width >= 1 && width <= 2) {
        m_lineWidth = 1;
    } else {
        m_lineWidth = kDefaultWidth;
    }
}

// Dropping the stroke and the tracking flag together stops a half-finished drag from continuing
// under the new tool. The selection itself stays.
void CDrawEdit::SelectTool(int code) {
    endLift();
    m_tool = code;
    m_stroke.clear();
    m_tracking = false;
}

void CDrawEdit::SetReduction(int reduction) {
    if (reduction <= 0) return;
    endLift();
    if (!m_selection.isEmpty()) {
        // Edges are scaled rather than the width, so that each edge rounds by itself. Going from
        // reduction 4 to 8, a selection at left 10 with width 5 gets edges 5 and 7, hence width 2.
        // m_reduction must still hold the old value here.
        const int l = m_selection.left() * m_reduction / reduction;
        const int t = m_selection.top() * m_reduction / reduction;
        const int r = (m_selection.left() + m_selection.width()) * m_reduction / reduction;
        const int b = (m_selection.top() + m_selection.height()) * m_reduction / reduction;
        m_selection = QRect(l, t, r - l, b - t);
    }
    m_reduction = reduction;
}

// ---- Selection -------------------------------------------------------------------------

RECT CDrawEdit::GetSelectionRect() const {
    if (m_selection.isEmpty()) return {0, 0, 0, 0};
    const QRect image = imageRect(m_selection);
    // Right and bottom are exclusive, as RECT users expect; QRect::right() would be one less than
    // left plus width.
    return {image.left(), image.top(), image.left() + image.width(), image.top() + image.height()};
}

QRect CDrawEdit::imageRect(const QRect& display) const {
    return {display.left() * m_reduction, display.top() * m_reduction, display.width() * m_reduction,
            display.height() * m_reduction};
}

int CDrawEdit::pageBitCount() const { return dibBitCount(m_host.pageDib()); }

void CDrawEdit::ClearSelection() {
    endLift();
    m_selection = QRect();
    m_host.repaint();
}

// Takes display coordinates as given, without clipping them to the page or repainting.
void CDrawEdit::SetSelectionRect(const QRect& display) { m_selection = display; }

QPoint CDrawEdit::toDisplay(int x, int y) const { return QPoint(x, y) + m_host.scrollOrigin(); }

bool CDrawEdit::IsPointInImage(int x, int y) const {
    const QSize client = m_host.clientSize();
    if (x < 0 || y < 0 || x >= client.width() || y >= client.height()) return false;
    const QPoint display = toDisplay(x, y);
    const QSize image = m_host.imageSize();
    const int ix = display.x() * m_reduction, iy = display.y() * m_reduction;
    // The far edges are included: with reduction 4 and a page 400 wide, display x = 100 is
    // accepted. A drag can thus reach the exclusive right edge of a selection that takes in the
    // last column.
    return ix >= 0 && iy >= 0 && ix <= image.width() && iy <= image.height();
}

// ---- Changing the page -----------------------------------------------------------------

// The pixels go into a new page image; the image before becomes the undo step.
bool CDrawEdit::changePage(const QRect& imageArea, const QImage& pixels) {
    document::PackedDib before = m_host.pageDib();
    document::PackedDib changed = writeDibRegion(before, imageArea.topLeft(), pixels);
    // An empty result means the page could not be read or written. Leaving here keeps the earlier
    // undo step, since it is replaced only after the host has accepted the new image.
    if (changed.empty() || !m_host.replacePageImage(std::move(changed))) return false;
    TakeUndoImage(std::move(before));
    m_edited = true;
    m_host.repaint();
    return true;
}

void CDrawEdit::DiscardUndoImage() {
    m_undo = {};
    m_undoSourceName.clear();
}

void CDrawEdit::TakeUndoImage(document::PackedDib before) {
    DiscardUndoImage();
    m_undo = std::move(before);
    m_undoSourceName = m_host.pageSourceName();
}

// The page gets its image back. It still differs from what the layout
// library holds, so the page stays marked as edited until it is handed over.
int CDrawEdit::Undo() {
    // m_undo is not moved from, so a refused replacement leaves the step available for another
    // try.
    if (m_undo.empty() || !m_host.replacePageImage(m_undo)) return 0;
    m_undo = {};
    if (!m_undoSourceName.empty()) m_host.setPageSourceName(m_undoSourceName);
    m_undoSourceName.clear();
    m_edited = true;
    ClearSelection();
    return 1;
}

// The selection is cleared even if the page refuses the change. On palette pages the inverted
// colours are matched to the table, so the result is the nearest the table offers.
int CDrawEdit::InvertSelection() {
    if (m_selection.isEmpty()) return 0;
    const QRect area = imageRect(m_selection);
    QImage pixels = readDibRegion(m_host.pageDib(), area);
    if (pixels.isNull()) return 0;
    pixels.invertPixels();
    const int done = changePage(area, pixels) ? 1 : 0;
    ClearSelection();
    return done;
}

int CDrawEdit::DeleteSelection() {
    if (m_selection.isEmpty()) return 0;
    // Clipped to the page first, so that the white image is never larger than the page itself.
    const QRect area = imageRect(m_selection) & QRect(QPoint(0, 0), m_host.imageSize());
    if (area.isEmpty()) return 0;
    QImage white(area.size(), QImage::Format_RGB32);
    if (white.isNull()) {
        m_host.showError(kSelectionTooLarge);
        return 0;
    }
    white.fill(Qt::white);
    const int done = changePage(area, white) ? 1 : 0;
    ClearSelection();
    return done;
}

// An empty selection or page returns a null image quietly; only a failed read of an existing page
// tells the user.
QImage CDrawEdit::RenderSelection() const {
    if (m_selection.isEmpty() || m_host.pageDib().empty()) return {};
    const QImage pixels = readDibRegion(m_host.pageDib(), imageRect(m_selection));
    if (pixels.isNull()) m_host.showError(kSelectionTooLarge);
    return pixels;
}

int CDrawEdit::Copy() {
    const QImage pixels = RenderSelection();
    if (pixels.isNull()) return 0;
    QGuiApplication::clipboard()->setImage(pixels);
    return 1;
}

int CDrawEdit::Cut() {
    // Nothing is deleted unless the pixels reached the clipboard first.
    if (Copy() == 0) return 0;
    return DeleteSelection();
}

// The clipboard's image goes to the selection's corner.
int CDrawEdit::Paste() {
    // The selection only supplies the corner; the pasted size is that of the clipboard image.
    if (m_selection.isEmpty()) return 0;
    const QImage pixels = QGuiApplication::clipboard()->image();
    if (pixels.isNull()) return 0;
    return pasteAt(imageRect(m_selection).topLeft(), pixels);
}

// A dropped image's corner goes under the drop point.
int CDrawEdit::DropImage(const QImage& pixels, int x, int y) {
    if (pixels.isNull() || m_host.pageDib().empty()) return 0;
    const QPoint display = toDisplay(x, y);
    return pasteAt(QPoint(display.x() * m_reduction, display.y() * m_reduction), pixels);
}

// The image goes to the corner, moved back so that it ends at the page's
// edge; the selection goes.
int CDrawEdit::pasteAt(QPoint at, const QImage& pixels) {
    const QSize page = m_host.imageSize();
    // On a page 1000 wide, an image of 300 dropped at 800 moves back to 700. One wider than the
    // page starts at 0, and writeDibRegion() cuts off the rest.
    if (at.x() + pixels.width() > page.width()) at.setX(std::max(0, page.width() - pixels.width()));
    if (at.y() + pixels.height() > page.height()) at.setY(std::max(0, page.height() - pixels.height()));
    const int done = changePage(QRect(at, pixels.size()), pixels) ? 1 : 0;
    ClearSelection();
    return done;
}

// The stroke goes into the page at r times its points (plus one pixel when
// reduced), with the pen r times as wide.
void CDrawEdit::drawStroke() {
    if (m_stroke.empty()) return;
    const int offset = m_reduction != 1 ? 1 : 0;
    std::vector<QPoint> points;
    for (const QPoint& p : m_stroke) points.emplace_back(p.x() * m_reduction + offset, p.y() * m_reduction + offset);
    // With line width 3 at reduction 4 the pen is 12 page pixels wide, and display point 10 lands
    // at 41.
    const int width = m_lineWidth * m_reduction;
    QRect bounds(points.front(), points.front());
    // QRect(p, p) includes both corners, so it is one pixel in size and not empty; an empty
    // rectangle would be ignored by the union.
    for (const QPoint& p : points) bounds |= QRect(p, p);
    // Only the surroundings of the stroke are read and rewritten. A margin of the full pen width
    // leaves room for the round caps, which reach half that far.
    const QRect area = bounds.adjusted(-width, -width, width, width) & QRect(QPoint(0, 0), m_host.imageSize());
    if (area.isEmpty()) return;
    QImage pixels = readDibRegion(m_host.pageDib(), area);
    if (pixels.isNull()) return;
    {
        // The inner block ends the painter before pixels is handed on.
        QPainter painter(&pixels);
        painter.translate(-area.topLeft());
        painter.setPen(QPen(m_tool == kToolEraser ? Qt::white : Qt::black, width, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        // A click without movement leaves one point, for which the segment loop would draw
        // nothing.
        if (points.size() == 1) {
            painter.drawPoint(points.front());
        } else {
            for (std::size_t i = 0; i + 1 < points.size(); ++i) painter.drawLine(points[i], points[i + 1]);
        }
    }
    changePage(area, pixels);
}

// ---- Input -----------------------------------------------------------------------------

bool CDrawEdit::OnLButtonDown(int x, int y) {
    if (!IsPointInImage(x, y)) return false;
    const QPoint point = toDisplay(x, y);
    m_anchor = point;
    m_tracking = true;
    switch (m_tool) {
    case kToolRange:
    case kToolLiftedRange:
        m_current = point;
        // A press inside the selection lifts it to be moved; outside it a
        // new selection starts.
        if (m_selection.contains(point)) {
            if (!lift()) m_tracking = false;
        } else {
            endLift();
            m_tool = kToolRange;
            m_selection = QRect();
        }
        break;
    case kToolPencil:
    case kToolEraser:
    case kToolLine:
        m_selection = QRect();
        m_stroke = {point};
        break;
    default: m_tracking = false; return false;
    }
    m_host.repaint();
    return true;
}

void CDrawEdit::OnMouseMove(bool buttonDown, int x, int y) {
    // Runs before the tracking test so that the cursor also follows the pointer with no button
    // down.
    updateCursor(x, y);
    if (!m_tracking || !buttonDown || !IsPointInImage(x, y)) return;
    const QPoint point = toDisplay(x, y);
    switch (m_tool) {
    case kToolRange: {
        // Anchor to pointer, kept on the page.
        const QSize image = m_host.imageSize();
        // Right and bottom come out exclusive: dragging from 10 to 25 selects width 15, and no
        // movement gives an empty selection.
        const int left = std::max(0, std::min(m_anchor.x(), point.x()));
        const int top = std::max(0, std::min(m_anchor.y(), point.y()));
        const int right = std::min(std::max(m_anchor.x(), point.x()), image.width() / m_reduction);
        const int bottom = std::min(std::max(m_anchor.y(), point.y()), image.height() / m_reduction);
        m_selection = QRect(left, top, right - left, bottom - top);
        break;
    }
    case kToolLiftedRange: moveSelectionTo(point); break;
    case kToolPencil:
    case kToolEraser: m_stroke.push_back(point); break;
    // The line keeps its first point and replaces the second. front() is there because tracking
    // with this tool begins with a stroke of one point, and the two are cleared together.
    case kToolLine: m_stroke = {m_stroke.front(), point}; break;
    default: return;
    }
    m_host.repaint();
}

void CDrawEdit::OnLButtonUp(int x, int y) {
    if (!m_tracking) return;
    m_tracking = false;
    if (m_tool == kToolLiftedRange) {
        // Releasing at the pressed point writes nothing, so a plain click in the selection creates
        // no undo step.
        if (toDisplay(x, y) != m_anchor) putDown();
        endLift();
    }
    // A line needs both ends, while pencil and eraser also draw a single dot.
    if (m_tool == kToolPencil || m_tool == kToolEraser || (m_tool == kToolLine && m_stroke.size() == 2)) drawStroke();
    m_stroke.clear();
    m_host.repaint();
}

// Delete is reported as handled even with no selection. Arrows are handled only with a range tool
// and a selection, so otherwise the caller may use them.
bool CDrawEdit::OnKeyDown(int key, bool shift) {
    if (key == Qt::Key_Delete) {
        DeleteSelection();
        return true;
    }
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow || (m_tool != kToolRange && m_tool != kToolLiftedRange) || m_selection.isEmpty()) return false;
    constexpr int kShiftStep = 10;
    const QPoint candidate = arrowStep(m_current, key, shift ? kShiftStep : 1);
    // The first arrow press lifts; repeated presses move the same piece. A failed lift has cleared
    // the selection, and the key still counts as handled.
    if (!isLifted() && !lift()) return true;
    moveSelectionTo(candidate);
    // Keys walk on from the candidate even where it did not move the selection.
    m_current = candidate;
    return true;
}

// The release of an arrow puts a moved selection down; back where the last
// press was, the selection stays as it was.
void CDrawEdit::OnKeyUp(int key) {
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow || (m_tool != kToolRange && m_tool != kToolLiftedRange) || m_selection.isEmpty()) return;
    if (arrowStep(m_current, key, 1) != m_anchor && isLifted()) putDown();
    // The next arrow press lifts anew from the page as it then stands.
    endLift();
    m_tool = kToolRange;
}

// One step from a point in the arrow's direction, kept inside the page.
QPoint CDrawEdit::arrowStep(QPoint from, int key, int step) const {
    const QSize image = m_host.imageSize();
    const int width = image.width() / m_reduction, height = image.height() / m_reduction;
    QPoint to = from;
    // A step that would reach or cross the edge is not taken at all: with step 10, x = 11 goes to
    // 1 but x = 10 stays.
    if (key == Qt::Key_Left && from.x() > step) to.rx() -= step;
    if (key == Qt::Key_Right && from.x() + step < width) to.rx() += step;
    if (key == Qt::Key_Up && from.y() > step) to.ry() -= step;
    if (key == Qt::Key_Down && from.y() + step < height) to.ry() += step;
    return to;
}

// The selection's pixels are taken up to be moved.
bool CDrawEdit::lift() {
    const QImage piece = readDibRegion(m_host.pageDib(), imageRect(m_selection));
    if (piece.isNull()) {
        m_host.showError(kSelectionTooLarge);
        m_selection = QRect();
        m_host.repaint();
        return false;
    }
    m_piece = piece;
    // An empty m_source means lifted but not yet moved; putDown() then changes nothing and Draw()
    // whitens nothing.
    m_source = QRect();
    m_tool = kToolLiftedRange;
    return true;
}

// The lifted selection follows the pointer, kept on the page; where it came
// from shows white until it is put down.
void CDrawEdit::moveSelectionTo(QPoint point) {
    if (!isLifted() || point == m_anchor) return;
    // Set at the first move only, so later moves still remember where the piece came from.
    if (m_source.isEmpty()) m_source = m_selection;
    // The shift is taken from the last point handled, not the anchor, because m_selection already
    // includes the earlier moves.
    QRect moved = m_selection.translated(point - m_current);
    const QSize image = m_host.imageSize();
    if (moved.left() < 0) {
        moved.moveLeft(0);
    } else if (moved.top() < 0) {
        moved.moveTop(0);
    } else if ((moved.left() + moved.width()) * m_reduction > image.width()) {
        // On a page 1000 wide at reduction 4 there are 250 display columns, so a selection 60 wide
        // stops at left 190.
        moved.moveLeft(image.width() / m_reduction - moved.width());
    } else if ((moved.top() + moved.height()) * m_reduction > image.height()) {
        moved.moveTop(image.height() / m_reduction - moved.height());
    }
    m_selection = moved;
    m_current = point;
    m_host.repaint();
}

// Where the piece came from turns white and the piece lands where the
// selection is now: one change of the page.
void CDrawEdit::putDown() {
    if (!isLifted() || m_source.isEmpty() || m_source == m_selection) return;
    const QRect from = imageRect(m_source);
    // The size is the piece's own, as the piece was clipped to the page when lifted and may be
    // smaller than the selection.
    const QRect to(imageRect(m_selection).topLeft(), m_piece.size());
    // Covering both places in one rectangle lets a single Undo() bring back the whole move.
    const QRect area = (from | to) & QRect(QPoint(0, 0), m_host.imageSize());
    QImage pixels = readDibRegion(m_host.pageDib(), area);
    if (pixels.isNull()) {
        m_host.showError(kSelectionTooLarge);
        return;
    }
    {
        QPainter painter(&pixels);
        painter.translate(-area.topLeft());
        // White goes first: where old and new place overlap, the piece must end up on top.
        painter.fillRect(from, Qt::white);
        painter.drawImage(to.topLeft(), m_piece);
    }
    changePage(area, pixels);
}

// Forgets the piece without writing it, so putDown() has to come before it when a move should take
// effect. The selection frame is not touched.
void CDrawEdit::endLift() {
    m_piece = QImage();
    m_source = QRect();
}

void CDrawEdit::updateCursor(int x, int y) {
    if (!IsPointInImage(x, y)) {
        m_host.setToolCursor(QCursor(Qt::ArrowCursor));
        return;
    }
    if (m_tool == kToolEraser) {
        // The eraser shows the square it whitens.
        const int side = std::max(3, m_lineWidth);
        QPixmap square(side, side);
        square.fill(Qt::white);
        QPainter painter(&square);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, side - 1, side - 1);
        painter.end();
        m_host.setToolCursor(QCursor(square));
        return;
    }
    const bool inSelection = (m_tool == kToolRange || m_tool == kToolLiftedRange) && m_selection.contains(toDisplay(x, y));
    if (inSelection) {
        m_host.setToolCursor(QCursor(Qt::SizeAllCursor));
        return;
    }
    const bool known = m_tool == kToolPencil || m_tool == kToolLine || m_tool == kToolRange || m_tool == kToolLiftedRange;
    m_host.setToolCursor(QCursor(known ? Qt::CrossCursor : Qt::ArrowCursor));
}

// ---- Painting --------------------------------------------------------------------------

void CDrawEdit::Draw(QPainter& painter, bool tracking) const {
    const QPoint scroll = m_host.scrollOrigin();
    painter.save();
    if (!m_source.isEmpty()) painter.fillRect(m_source.translated(-scroll), Qt::white);
    if ((m_tool == kToolRange || m_tool == kToolLiftedRange) && !m_selection.isEmpty()) {
        const QRect client = m_selection.translated(-scroll);
        // XOR keeps the page readable beneath: the brush turns white into (223, 223, 255).
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (!(tracking && m_tracking)) painter.fillRect(client, kSelectionBrush);
        painter.setPen(kSelectionPen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws its right and bottom edges just outside the rectangle, hence the
        // smaller size.
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    } else if (m_tracking && m_stroke.size() > 1) {
        if (m_tool == kToolLine) {
            // Inverting what lies beneath keeps the preview line visible on black and on white
            // alike.
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter.setPen(QPen(Qt::black, m_lineWidth));
            painter.drawLine(m_stroke[0] - scroll, m_stroke[1] - scroll);
        } else {
            // The width is not multiplied here, since these are display pixels; drawStroke()
            // scales it for the page.
            painter.setPen(QPen(m_tool == kToolEraser ? Qt::white : Qt::black, m_lineWidth, Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
            for (std::size_t i = 0; i + 1 < m_stroke.size(); ++i) painter.drawLine(m_stroke[i] - scroll, m_stroke[i + 1] - scroll);
        }
    }
    painter.restore();
}

}  // namespace varnel::picture
