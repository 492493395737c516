// Mouse, wheel and keyboard input of the picture view: the dispatch to the
// areas and the tools, edge scrolling, middle-button auto-scroll and the
// wheel.
#include <cstdlib>

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/dialogs/char_class_dialog.h"  // for CAtrSetDlg
#include "ui/picture/draw_edit.h"  // for CDrawEdit::RenderSelection, DropImage
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/wait_cursor.h"

namespace varnel::picture {

namespace {

// Qt reports wheel angles in eighths of a degree, so the usual 15-degree notch arrives as 120.
constexpr int kWheelNotch = 120;
// Auto-scroll: the pointer must leave the anchor by this much before the
// press anchors (view pixels); offsets up to kNeutralZone do not scroll and
// every kSpeedDivisor pixels beyond add one image pixel per step.
constexpr int kAnchorMove = 4;
constexpr int kNeutralZone = 4;
constexpr int kSpeedDivisor = 5;
constexpr int kAnchorSize = 26;
// Edge scrolling moves this many image pixels per step.
constexpr int kEdgeStep = 24;

// These are bits, so a corner can scroll on both axes at once: a pointer to the right of and below
// the view gives 1 | 4 = 5. Zero means that no scrolling is wanted, and scrollStep stops the timer
// when it finds it.
enum EdgeFlag : int { kEdgeRight = 1, kEdgeLeft = 2, kEdgeDown = 4, kEdgeUp = 8 };

int keyFlags(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? kKeyShift : 0) | (modifiers & Qt::ControlModifier ? kKeyControl : 0);
}

}  // namespace

// A left press goes down a fixed chain: the read-in, the image drag, the hand tool, modePress, and
// the areas last. Each taker ends the chain, so a new consumer must be placed with care: anything
// put after modePress sees no presses while image editing or the text overlay is on.
void COcrDwView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int keys = keyFlags(event->modifiers());
    setFocus();
    if (event->button() == Qt::LeftButton) {
        // While auto-scroll runs, the left press is swallowed here and its release ends the
        // scrolling, so the click that stops it does not also draw or select.
        if (dropsPictureInput(m_host.busyMode()) || m_autoScroll > kAutoScrollPressed) return;
        if (m_pointerMode == kPointerNone && readInPress(p)) return;
        // Ctrl in image editing drags the selection out as a picture. The return comes before
        // modePress, so the edit tool never sees a button-down for this press. Under automation
        // the press is still consumed, but no drag starts.
        if (m_pointerMode == kPointerNone && (keys & kKeyControl) && editMode() == kModeImageEdit &&
            manualRotationDialog() == nullptr) {
            if (!m_host.isAutomation()) beginImageDrag();
            return;
        }
        if (m_pointerMode == kPointerMove) {
            // Start point of the hand tool: the next move scrolls by its distance from here.
            m_lastMovePoint = p;
        } else if (m_pointerMode == kPointerNone && !modePress(p)) {
            if (keys & kKeyControl) {
                // Ctrl with Shift draws; Ctrl alone drags the recognised text out.
                if (keys & kKeyShift) {
                    // Shift has done its work by selecting this branch. It is masked out so that
                    // the areas see a plain Ctrl press.
                    m_areas.OnLButtonDown(keys & ~kKeyShift, p.x(), p.y());
                } else {
                    m_host.beginTextDrag();
                }
            } else {
                m_areas.OnLButtonDown(keys, p.x(), p.y());
            }
        }
    } else if (event->button() == Qt::MiddleButton) {
        if (dropsPictureInput(m_host.busyMode())) return;
        // Only an idle view takes the press as a new anchor. A middle press during auto-scroll
        // changes nothing, and its release ends the scrolling.
        if (m_autoScroll == kAutoScrollOff) {
            m_autoScroll = kAutoScrollPressed;
            m_anchor = p;
            viewport()->setCursor(Qt::SizeAllCursor);
        }
    }
}

// An empty selection gives a null image and no drag. The QDrag must live on the heap, since Qt
// deletes it after the drag, and it takes over the mime data.
void COcrDwView::beginImageDrag() {
    const QImage pixels = editTool().RenderSelection();
    if (pixels.isNull()) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setImageData(pixels);
    drag->setMimeData(data);
    // exec returns only when the drag is over, so the flag covers all of it. imageDropAction
    // refuses drops while it is set, which keeps the view from taking its own selection back.
    m_imageDrag = true;
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    m_imageDrag = false;
}

// The one test behind enter, move and drop, so the cursor shown during the drag agrees with what
// the drop will do. Ctrl asks for a copy; without it the image is moved.
Qt::DropAction COcrDwView::imageDropAction(const QDropEvent& event) const {
    if (editMode() != kModeImageEdit || m_imageDrag || m_host.isAutomation() || !event.mimeData()->hasImage())
        return Qt::IgnoreAction;
    return event.modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

void COcrDwView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void COcrDwView::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction action = imageDropAction(*event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The action must be set before a plain accept. acceptProposedAction would put the source's
    // proposal back in its place.
    event->setDropAction(action);
    event->accept();
}

void COcrDwView::dropEvent(QDropEvent* event) {
    // Decided afresh at the drop, because Ctrl may have been pressed or let go since the last
    // move.
    const Qt::DropAction action = imageDropAction(*event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    WaitCursor wait;
    const QImage pixels = qvariant_cast<QImage>(event->mimeData()->imageData());
    const QPoint at = event->position().toPoint();
    // A result of 0 turns the drop down, so the source is not told that its image was moved and
    // does not remove it.
    if (editTool().DropImage(pixels, at.x(), at.y()) == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    viewport()->update();
}

void COcrDwView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int keys = keyFlags(event->modifiers());
    // A held middle button becomes auto-scroll once it has moved 4 pixels on either axis. The same
    // event then runs on into the block below, where a move of exactly 4 is still in the neutral
    // zone and a move of 5 already scrolls.
    if (m_autoScroll == kAutoScrollPressed) {
        if ((event->buttons() & Qt::MiddleButton) &&
            (std::abs(p.x() - m_anchor.x()) >= kAnchorMove || std::abs(p.y() - m_anchor.y()) >= kAnchorMove)) {
            m_autoScroll = kAutoScrollAnchored;
            viewport()->update();
        }
    }
    if (m_autoScroll >= kAutoScrollAnchored) {
        const int dx = p.x() - m_anchor.x();
        const int dy = p.y() - m_anchor.y();
        int state = 0;
        int offset = 0;
        // The larger offset picks the axis, and a tie goes to the horizontal. With dx = 10 and dy
        // = -30 the page scrolls up and the speed becomes 30 / 5 = 6 image pixels per step.
        if (std::abs(dx) < std::abs(dy)) {
            state = dy < -kNeutralZone ? kAutoScrollUp : dy > kNeutralZone ? kAutoScrollDown : 0;
            offset = std::abs(dy);
        } else {
            state = dx < -kNeutralZone ? kAutoScrollLeft : dx > kNeutralZone ? kAutoScrollRight : 0;
            offset = std::abs(dx);
        }
        if (state == 0) {
            viewport()->setCursor(Qt::SizeAllCursor);
            return;
        }
        m_autoScroll = state;
        m_autoScrollSpeed = offset / kSpeedDivisor;
        viewport()->setCursor(state == kAutoScrollUp || state == kAutoScrollDown ? Qt::SizeVerCursor
                                                                                 : Qt::SizeHorCursor);
        if (runScrollLoop(p)) return;
    }
    if (m_pointerMode == kPointerNone && readInMove(event)) return;
    // A drag that has left the view scrolls instead of moving the frame itself. Inside the view
    // runScrollLoop stops the timer and returns false, so the move goes on to the tools and the
    // areas.
    if (m_pointerMode == kPointerNone && (event->buttons() & Qt::LeftButton) && runScrollLoop(p)) return;
    switch (m_pointerMode) {
    case kPointerMove: {
        viewport()->setCursor(Qt::OpenHandCursor);
        if (event->buttons() & Qt::LeftButton) {
            // The image point under the pointer stays under it: with the last x at 200, a scroll
            // of 50 and the pointer now at 180, the new scroll is 200 + 50 - 180 = 70.
            ScrollClamped(m_lastMovePoint.x() + m_scrollX - p.x(), m_lastMovePoint.y() + m_scrollY - p.y());
        }
        m_lastMovePoint = p;
        return;
    }
    case kPointerZoom: {
        // The image's right and bottom edges in viewport pixels: 2400 image pixels at reduction 4
        // and scroll 100 end at 600 - 100 = 500.
        const bool overImage = p.x() < m_imageWidth / m_reduction - m_scrollX &&
                               p.y() < m_imageHeight / m_reduction - m_scrollY;
        viewport()->setCursor(overImage ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    default:
        if (!modeMove(event)) m_areas.OnMouseMove(keys, p.x(), p.y());
        return;
    }
}

// Releases complete what the press began, in the same order of takers. While auto-scroll is
// anchored or running, the release of any of the three buttons only ends it.
void COcrDwView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int keys = keyFlags(event->modifiers());
    if (event->button() == Qt::LeftButton) {
        if (dropsPictureInput(m_host.busyMode())) return;
        if (m_autoScroll >= kAutoScrollAnchored) {
            endAutoScroll();
            return;
        }
        // Edge scrolling must stop before the release is handed on; otherwise a later step would
        // still move the page and feed the finished drag another pointer move.
        m_edgeFlags = 0;
        m_scrollTimer.stop();
        if (m_pointerMode == kPointerZoom) {
            ZoomInAt(p.x(), p.y());
        } else if (m_pointerMode == kPointerNone && templateReadIn()) {
            // The read-in took the press and the moves.
        } else if (m_pointerMode == kPointerNone && !modeRelease(p)) {
            m_areas.OnLButtonUp(keys, p.x(), p.y());
            // On a page without areas the click places the text caret instead. The scroll is in
            // view pixels, so it is added before multiplying: (120 + 30) * 4 = image x 600.
            if (!m_areas.HasFields()) {
                m_host.moveTextCaretToImagePoint((p.x() + m_scrollX) * m_reduction, (p.y() + m_scrollY) * m_reduction);
            }
            viewport()->update();
        }
        m_host.updateAreaNumberCombo();
    } else if (event->button() == Qt::RightButton) {
        if (dropsPictureInput(m_host.busyMode())) return;
        // A right release during a left drag is ignored. m_rightGuard turns away one that arrives
        // while OnRButtonUp below has not yet returned.
        if ((event->buttons() & Qt::LeftButton) || m_rightGuard) return;
        if (m_autoScroll >= kAutoScrollAnchored) {
            endAutoScroll();
            return;
        }
        if (m_pointerMode == kPointerZoom) {
            ZoomOutAt(p.x(), p.y());
        } else if (m_pointerMode == kPointerNone && !modeRightRelease(p)) {
            closePropBar();
            m_rightGuard = true;
            m_areas.OnRButtonUp(keys, p.x(), p.y());
            m_rightGuard = false;
        }
    } else if (event->button() == Qt::MiddleButton) {
        // Both styles work: a click without movement anchors here, at the release point, and a
        // later click ends it; a drag has already anchored in mouseMoveEvent, so letting the
        // button go ends it at once.
        if (m_autoScroll == kAutoScrollPressed) {
            m_autoScroll = kAutoScrollAnchored;
            m_anchor = p;
            viewport()->update();
        } else if (m_autoScroll >= kAutoScrollAnchored) {
            endAutoScroll();
        }
    }
}

void COcrDwView::wheelEvent(QWheelEvent* event) {
    // Turning the wheel cancels auto-scroll, even when the middle button is only pressed, so the
    // two cannot move the page together.
    if (m_autoScroll > kAutoScrollOff) endAutoScroll();
    const QPoint angle = event->angleDelta();
    // Deltas below one notch add up until they make one.
    m_wheelRest += angle.y() != 0 ? angle.y() : angle.x();
    // The division truncates toward zero in both directions: a sum of 300 gives 2 notches and
    // leaves 60, while -100 gives none and stays for the next event.
    const int notches = m_wheelRest / kWheelNotch;
    if (notches == 0) return;
    m_wheelRest -= notches * kWheelNotch;
    const QPoint p = event->position().toPoint();
    for (int i = 0; i < std::abs(notches); ++i) {
        const bool away = notches > 0;
        // Shift is tested first, so with Shift and Ctrl together the page moves sideways and does
        // not zoom.
        if (event->modifiers() & Qt::ShiftModifier) {
            lineScroll(Qt::Horizontal, away ? -1 : 1);
        } else if (event->modifiers() & Qt::ControlModifier) {
            if (away) {
                ZoomInAt(p.x(), p.y());
            } else {
                ZoomOutAt(p.x(), p.y());
            }
        } else {
            lineScroll(Qt::Vertical, away ? -1 : 1);
        }
    }
    event->accept();
}

void COcrDwView::keyPressEvent(QKeyEvent* event) {
    // Swallowed here; keyReleaseEvent ends the auto-scroll when the key comes up.
    if (m_autoScroll > kAutoScrollPressed) return;
    if (readInKey(event)) return;
    // The page keys skip the mode's handler, which would otherwise consume them during image
    // editing, so the user can change pages in every mode. Only the read-in can take them first.
    if (event->key() != Qt::Key_PageUp && event->key() != Qt::Key_PageDown && modeKey(event)) return;
    switch (event->key()) {
    case Qt::Key_PageUp: m_host.postCommand(kCmdPreviousImage); return;
    case Qt::Key_PageDown: m_host.postCommand(kCmdNextImage); return;
    default: break;
    }
    // The auxiliary-line panel edits the selected area: while it is up the
    // areas take no key, so Delete cannot take the area from under it.
    if (auxiliaryLinePanel() != nullptr || charClassDialog() != nullptr) return;
    switch (event->key()) {
    case Qt::Key_Delete:
        closePropBar();
        m_areas.OnKeyDown(kVirtualKeyDelete);
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
}

void COcrDwView::keyReleaseEvent(QKeyEvent* event) {
    if (m_autoScroll > kAutoScrollPressed) {
        endAutoScroll();
        return;
    }
    if (modeKeyUp(event)) return;
    QAbstractScrollArea::keyReleaseEvent(event);
}

// The view has no keyboard-invoked context menu.
void COcrDwView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// State, edge flags and timer are reset together. scrollStep chooses its step from m_autoScroll,
// so flags left behind would keep the page moving at the edge-scrolling pace.
void COcrDwView::endAutoScroll() {
    m_autoScroll = kAutoScrollOff;
    m_anchor = {-1, -1};
    m_edgeFlags = 0;
    m_scrollTimer.stop();
    viewport()->unsetCursor();
    viewport()->update();
}

// Drawn in viewport coordinates, so the mark stays put while the page moves beneath it. For an
// anchor at 100 the box runs from 87 to 112 on each axis.
void COcrDwView::paintAnchor(QPainter& painter) {
    const QRect box(m_anchor.x() - kAnchorSize / 2, m_anchor.y() - kAnchorSize / 2, kAnchorSize, kAnchorSize);
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(1, 1, -2, -2));
    painter.drawPoint(box.center());
    painter.restore();
}

// Starts the timed scroll steps while the pointer is outside the view with
// the left button held, or while auto-scroll runs. True when scrolling
// runs (then the move is not handed on).
bool COcrDwView::runScrollLoop(QPoint pointer) {
    const bool autoScroll = m_autoScroll > kAutoScrollPressed;
    // Kept for scrollStep, which has no mouse event of its own and must still know where the
    // pointer is when it rests outside the view.
    m_scrollPointer = pointer;
    if (!autoScroll && viewport()->rect().contains(pointer)) {
        m_edgeFlags = 0;
        m_scrollTimer.stop();
        return false;
    }
    int flags = 0;
    if (autoScroll) {
        flags = m_autoScroll == kAutoScrollRight  ? kEdgeRight
                : m_autoScroll == kAutoScrollLeft ? kEdgeLeft
                : m_autoScroll == kAutoScrollDown ? kEdgeDown
                                                  : kEdgeUp;
    } else {
        // The last pixel inside is width - 1, so x equal to the width already counts as outside,
        // in agreement with rect().contains above.
        if (pointer.x() >= viewport()->width()) {
            flags |= kEdgeRight;
        } else if (pointer.x() < 0) {
            flags |= kEdgeLeft;
        }
        if (pointer.y() >= viewport()->height()) {
            flags |= kEdgeDown;
        } else if (pointer.y() < 0) {
            flags |= kEdgeUp;
        }
    }
    if (flags == 0) return true;
    // The drawn frame follows the pointer to the edge before the page scrolls.
    if (!autoScroll && m_edgeFlags == 0 && m_pointerMode == kPointerNone) followPointer(pointer);
    // Replaced, not combined with the old flags: a pointer that slides from a corner along one
    // side stops scrolling on the other axis.
    m_edgeFlags = flags;
    // Starting a running timer would begin its interval again, and a steadily moving pointer could
    // then hold off the steps.
    if (!m_scrollTimer.isActive()) m_scrollTimer.start();
    return true;
}

// One timer tick: moves the page by one step on each flagged axis and stops itself when nothing is
// left to scroll.
void COcrDwView::scrollStep() {
    if (m_edgeFlags == 0) {
        m_scrollTimer.stop();
        return;
    }
    const bool autoScroll = m_autoScroll > kAutoScrollPressed;
    // Steps are in image pixels and are divided by the reduction. Taking at least the reduction
    // guarantees one view pixel: speed 1 at reduction 4 gives 4 / 4 = 1 and not 0. An edge step at
    // the same reduction moves 24 / 4 = 6.
    const int step = autoScroll ? std::max(m_autoScrollSpeed, m_reduction) : kEdgeStep;
    const int move = step / m_reduction;
    int x = m_scrollX;
    int y = m_scrollY;
    if (m_edgeFlags & kEdgeRight) x += move;
    if (m_edgeFlags & kEdgeLeft) x -= move;
    if (m_edgeFlags & kEdgeDown) y += move;
    if (m_edgeFlags & kEdgeUp) y -= move;
    x = std::clamp(x, 0, horizontalScrollBar()->maximum());
    y = std::clamp(y, 0, verticalScrollBar()->maximum());
    // The page is at its border, so the timer would run for nothing. Auto-scroll itself stays on,
    // and the next mouse move can set the flags again.
    if (x == m_scrollX && y == m_scrollY) {
        m_edgeFlags = 0;
        m_scrollTimer.stop();
        return;
    }
    ScrollClamped(x, y);
    // The page slid under a pointer that may not have moved, so the same point is handed on again
    // to make the drawn frame grow with the page.
    if (!autoScroll && m_pointerMode == kPointerNone) {
        followPointer(m_scrollPointer);
    }
    viewport()->update();
}

void COcrDwView::SetPointerMode(int mode) {
    // Any value other than move or zoom counts as no pointer tool, which lets the press, move and
    // release chains rely on three modes.
    m_pointerMode = mode == kPointerMove || mode == kPointerZoom ? mode : kPointerNone;
}

}  // namespace varnel::picture
