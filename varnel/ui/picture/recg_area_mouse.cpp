// The press, move and release state machine of the recognition areas, the
// hit codes and cursors around the tracking frame, the Delete key and the
// area context menu.
#include <algorithm>
#include <cstdlib>

#include <QAction>
#include <QMenu>

#include "base/settings_keys.h"
#include "ui/picture/area_engine.h"
#include "ui/picture/area_list.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/recg_area.h"
#include "ui/picture/renumber_dialog.h"

namespace varnel::picture {

namespace {

// A pointer this close to an edge of the tracking frame grabs it (view pixels).
constexpr int kEdgeGrab = 2;
// A release this close to the press inside the current area is a click (view pixels).
constexpr int kClickSlop = 2;
// A new area smaller than this in either direction is a click (view pixels).
constexpr int kSmallestArea = 15;
// Renumber menu: at most this many items (commands 19000..19999).
constexpr int kMostRenumberItems = 1000;

// Strict on both sides, so an edge at 100 takes 99, 100 and 101 but neither 98 nor 102.
bool near(int edge, int c) { return edge - kEdgeGrab < c && c < edge + kEdgeGrab; }

RECT rectOf(const Fld* area) { return {area->left, area->top, area->right, area->bottom}; }

bool sameRect(const Fld* a, const Fld* b) {
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

int renumberColumnLength(int count) { return count <= 150 ? 10 : count <= 300 ? 20 : 30; }

}  // namespace

// Sets m_hit and the cursor from the pointer's place on m_track, both in view pixels.
// OnLButtonDown does not work the hit out again, so the value left by the last hover decides
// whether a press grabs the frame or starts something new.
void CRecgArea::updateHitCode(int x, int y) {
    const int l = m_track.left, t = m_track.top, r = m_track.right, b = m_track.bottom;
    struct Row {
        bool holds;
        int hit;
        AreaCursor cursor;
    };
    // The first row that holds wins, so the corners must stay before the edges and the edges
    // before the inside. With a frame at 100,100 the point 101,101 also satisfies the left, top
    // and move rows; only the order makes it a corner.
    const Row rows[] = {
        {near(l, x) && near(t, y), kHitTopLeft, AreaCursor::kSizeNwse},
        {near(l, x) && near(b, y), kHitBottomLeft, AreaCursor::kSizeNesw},
        {near(r, x) && near(t, y), kHitTopRight, AreaCursor::kSizeNesw},
        {near(r, x) && near(b, y), kHitBottomRight, AreaCursor::kSizeNwse},
        {near(l, x) && t < y && y < b, kHitLeft, AreaCursor::kSizeWe},
        {near(r, x) && t < y && y < b, kHitRight, AreaCursor::kSizeWe},
        {near(t, y) && l < x && x < r, kHitTop, AreaCursor::kSizeNs},
        {near(b, y) && l < x && x < r, kHitBottom, AreaCursor::kSizeNs},
        {l < x && x < r && t < y && y < b, kHitMove, AreaCursor::kSizeAll},
    };
    for (const Row& row : rows) {
        if (row.holds) {
            m_hit = row.hit;
            m_view.setAreaCursor(row.cursor);
            return;
        }
    }
    m_hit = kHitNew;
    m_view.setAreaCursor(m_drawMode == kDrawInvalidAreas ? AreaCursor::kInvalidArea : AreaCursor::kCross);
}

void CRecgArea::OnMouseMove(int keys, int x, int y) {
    if (m_dragging == 0) {
        if (IsRenumberMode()) {
            m_view.closePropBar();
            m_view.setAreaCursor(AreaCursor::kArrow);
            return;
        }
        if (x < m_limits.left || x > m_limits.right || y < m_limits.top || y > m_limits.bottom) {
            m_hit = kHitOutside;
            m_view.setAreaCursor(AreaCursor::kArrow);
            m_view.closePropBar();
            return;
        }
        // exclusions points at the head of the list, which is no invalid area itself, so
        // m_currentInvalid has to be another node before its frame can be grabbed.
        const bool invalidTracked = m_current != nullptr && m_current->exclusions != nullptr &&
                                    m_currentInvalid != nullptr && m_currentInvalid != m_current->exclusions;
        if (m_current != nullptr && (m_drawMode != kDrawInvalidAreas || invalidTracked)) {
            updateHitCode(x, y);
        } else {
            m_hit = kHitNew;
            m_view.setAreaCursor(m_drawMode == kDrawInvalidAreas ? AreaCursor::kInvalidArea : AreaCursor::kCross);
        }
        if (m_view.host().isLayoutMode() && m_drawMode == kDrawInvalidAreas && HasFields()) {
            // Invalid areas are not edited by dragging in layout processing.
            m_hit = kHitNew;
            m_view.setAreaCursor(AreaCursor::kInvalidArea);
        }
        if (m_drawMode == kDrawAreas) m_view.trackAreaHover(x, y);
        return;
    }

    m_moved = 1;
    m_view.closePropBar();
    if (m_hit != kHitMove) {
        RECT cell;
        // m_modifier is the key held at the press, not now, and is set just for new rectangles in
        // template mode. The far corner snaps to the right and bottom of the cell in view pixels:
        // image 400 at reduction 4 and scroll 10 gives 400 / 4 - 10 = 90.
        if (m_modifier == kModifierControl && m_engine.cellAround(toImageX(x), toImageY(y), cell)) {
            x = cell.right / m_reduction - m_scrollX;
            y = cell.bottom / m_reduction - m_scrollY;
        } else {
            x = x <= m_limits.left ? m_limits.left : x >= m_limits.right ? m_limits.right - 1 : x;
            y = y <= m_limits.top ? m_limits.top : y >= m_limits.bottom ? m_limits.bottom - 1 : y;
            // Shift keeps a separator straight by holding the axis that moved less: 40 across and
            // 5 down gives a level line. On a tie x is held, which gives an upright one.
            if (m_drawMode == kDrawSeparators && (keys & kKeyShift) != 0) {
                if (std::abs(y - m_dragStart.y()) < std::abs(x - m_dragStart.x())) {
                    y = m_dragStart.y();
                } else {
                    x = m_dragStart.x();
                }
            }
        }
    } else {
        const int dx = x - m_last.x();
        const int dy = y - m_last.y();
        // Each axis is tested on its own against the image in reduced pixels. A step that would
        // reach or cross an edge is dropped whole, not shortened, while the other axis goes on.
        if (m_track.left + m_scrollX + dx <= 0 || m_track.right + m_scrollX + dx >= m_imageWidth / m_reduction)
            x = m_last.x();
        if (m_track.top + m_scrollY + dy <= 0 || m_track.bottom + m_scrollY + dy >= m_imageHeight / m_reduction)
            y = m_last.y();
    }
    if (x == m_last.x() && y == m_last.y()) return;
    if (m_firstMove == 0) m_firstMove = 1;
    switch (m_hit) {
    case kHitMove: {
        const int dx = x - m_last.x();
        const int dy = y - m_last.y();
        m_track.left += dx;
        m_track.right += dx;
        m_track.top += dy;
        m_track.bottom += dy;
        // The area itself moves with the frame during the drag, in image pixels: 20 view pixels at
        // reduction 2 are 40. finishDrag therefore has to put the old rectangle back when the drag
        // turns out to be a click.
        if (m_tracked != nullptr) {
            m_tracked->left = clampImage16(m_tracked->left + static_cast<long long>(dx) * m_reduction);
            m_tracked->right = clampImage16(m_tracked->right + static_cast<long long>(dx) * m_reduction);
            m_tracked->top = clampImage16(m_tracked->top + static_cast<long long>(dy) * m_reduction);
            m_tracked->bottom = clampImage16(m_tracked->bottom + static_cast<long long>(dy) * m_reduction);
        }
        break;
    }
    case kHitBottom: m_track.bottom = y; break;
    case kHitTop: m_track.top = y; break;
    case kHitRight: m_track.right = x; break;
    case kHitBottomRight: m_track.right = x; m_track.bottom = y; break;
    case kHitTopRight: m_track.right = x; m_track.top = y; break;
    case kHitLeft: m_track.left = x; break;
    case kHitBottomLeft: m_track.left = x; m_track.bottom = y; break;
    case kHitTopLeft: m_track.left = x; m_track.top = y; break;
    // A new rectangle runs from the press to the pointer and stays unsorted, so left may exceed
    // right until finishDrag swaps them.
    default:
        m_track.left = m_dragStart.x();
        m_track.top = m_dragStart.y();
        m_track.right = x;
        m_track.bottom = y;
        break;
    }
    m_last = {x, y};
    m_view.repaint();
}

// Uses the m_hit of the last hover to decide what a press begins: grabbing the frame, selecting,
// or starting a new rectangle. Where m_dragging is set back to 0 the press is complete and the
// release adds nothing.
void CRecgArea::OnLButtonDown(int keys, int x, int y) {
    SetClientLimits(m_view.clientWidth(), m_view.clientHeight());
    m_moved = 0;
    // finishDrag needs this to undo the shift of a mere click and, in layout mode, to remove the
    // layout from the old place.
    if (m_current != nullptr) m_savedRect = rectOf(m_current);
    const bool inside = m_limits.left < x && x < m_limits.right && m_limits.top < y && y < m_limits.bottom;
    if (IsRenumberMode() || !inside || m_hit == kHitOutside) return;

    m_dragStart = m_last = {x, y};
    m_dragging = 1;
    m_firstMove = 1;
    m_modifier = kModifierNone;
    m_view.repaint();
    if (m_hit != kHitNew) return;  // the press grabbed the tracking frame

    const bool layoutMode = m_view.host().isLayoutMode();
    if (!layoutMode) {
        m_modifier = (keys & kKeyShift) != 0 ? kModifierShift : (keys & kKeyControl) != 0 ? kModifierControl : 0;
    }
    const int ix = toImageX(x);
    const int iy = toImageY(y);

    if (m_drawMode == kDrawInvalidAreas && HasSelection() && m_current != nullptr) {
        Fld* invalid = findFieldAt(m_current->exclusions, ix, iy);
        if (invalid == nullptr) {
            m_firstMove = 0;
            m_track = {x, y, x, y};
            m_savedInvalid = m_currentInvalid;
            m_currentInvalid = nullptr;
            m_tracked = nullptr;
        } else {
            m_dragging = 0;
            m_currentInvalid = invalid;
            m_tracked = invalid;
            recomputeTrack();
            m_view.repaint();
        }
        return;
    }

    Fld* area = findFieldAt(m_list, ix, iy);
    if (area != nullptr && (!layoutMode || m_drawMode == kDrawAreas)) {
        // The drag stays open while m_track still holds the earlier frame, so finishDrag also
        // needs m_moved to tell a click from a drawing.
        if (layoutMode) return;  // the release decides
        m_dragging = 0;
        selectAtClick(area);
        m_view.repaint();
        return;
    }

    RECT cell;
    if (m_modifier == kModifierControl && m_engine.cellAround(ix, iy, cell)) {
        m_track = {cell.left / m_reduction - m_scrollX, cell.top / m_reduction - m_scrollY,
                   cell.right / m_reduction - m_scrollX, cell.bottom / m_reduction - m_scrollY};
        m_dragStart = m_last = {static_cast<int>(m_track.left), static_cast<int>(m_track.top)};
    } else {
        m_firstMove = 0;
        m_track = {x, y, x, y};
    }
    clearFlags();
    m_savedSelection = m_current;
    m_current = nullptr;
    m_tracked = nullptr;
}

// renumberAt reads m_renumberCounter and leaves the next number in it, or 0 when the sequence has
// ended. If there is a dialog, its value replaces the counter before the click, so a number typed
// by the user takes effect.
void CRecgArea::clickToRenumber(int x, int y) {
    const int value = m_renumberDialog ? m_renumberDialog->value() : m_renumberCounter;
    if (value <= 0) {
        m_view.host().showMessage("変更番号には1以上の値を設定してください");
        if (m_renumberDialog) m_renumberDialog->setValue(1);
        return;
    }
    m_renumberCounter = value;
    renumberAt(x, y);
    if (m_renumberDialog) m_renumberDialog->setValue(m_renumberCounter);
    if (m_renumberCounter == 0) {
        if (m_renumberDialog) m_renumberDialog->hide();
        m_view.repaint();
    }
}

void CRecgArea::OnLButtonUp(int keys, int x, int y) {
    (void)keys;
    // A press in renumber mode starts no drag, so this test has to come before the one on
    // m_dragging.
    if (IsRenumberMode()) {
        clickToRenumber(x, y);
        return;
    }
    if (m_dragging == 0) return;
    m_dragging = 0;
    finishDrag(x, y);
    m_modifier = kModifierNone;
}

// Settles a drag as a click inside the current frame, a click elsewhere, a Shift band that
// selects, or a drawing, move or resize. Sizes come from m_track and distances from m_last, so
// what OnMouseMove last accepted counts, not the raw release point.
void CRecgArea::finishDrag(int x, int y) {
    const int ix = toImageX(x);
    const int iy = toImageY(y);
    if (m_hit == kHitMove && std::abs(m_last.x() - m_dragStart.x()) <= kClickSlop &&
        std::abs(m_last.y() - m_dragStart.y()) <= kClickSlop) {
        // A click inside the current area: it stays where it was.
        if (m_tracked != nullptr && m_tracked == m_current) {
            m_current->left = m_savedRect.left;
            m_current->top = m_savedRect.top;
            m_current->right = m_savedRect.right;
            m_current->bottom = m_savedRect.bottom;
        }
        recomputeTrack();
        // Another area wins at this point, as a nested one does. Dropping the hit code lets a
        // second press on the same spot, without a move between, reach the selection code instead
        // of grabbing this frame.
        if (findFieldAt(m_list, ix, iy) != m_current) m_hit = kHitNew;
        m_view.repaint();
        return;
    }

    const bool templateMode = !m_view.host().isLayoutMode();
    const int width = std::abs(static_cast<int>(m_track.right - m_track.left));
    const int height = std::abs(static_cast<int>(m_track.bottom - m_track.top));
    // Only new areas have to pass the size and movement test; separators, invalid areas and
    // changes to a frame count at any size. A new area of 100 x 10 view pixels is therefore a
    // click.
    const bool drawn = m_hit != kHitNew || m_drawMode != kDrawAreas ||
                       (width >= kSmallestArea && height >= kSmallestArea && m_moved != 0);
    if (!drawn) {
        Fld* area = findFieldAt(m_list, ix, iy);
        if (area != nullptr) {
            selectAtClick(area);
        } else {
            loadCurrentAttributes();
            m_tracked = nullptr;
            recomputeTrack();
        }
        m_view.repaint();
    } else if (m_modifier == kModifierShift && templateMode && m_drawMode == kDrawAreas) {
        selectFieldsInRect(m_track);
        m_view.repaint();
    } else {
        // A separator is given by its end points: sorting the sides would turn a line from 150,120
        // to 40,200 into the other diagonal.
        if (m_drawMode != kDrawSeparators) {
            if (m_track.left > m_track.right) std::swap(m_track.left, m_track.right);
            if (m_track.top > m_track.bottom) std::swap(m_track.top, m_track.bottom);
        }
        const bool singleColumn = m_view.host().setting(keys::kLayoutFieldConnect, 0) != 0;
        if (m_hit == kHitNew) {
            // Unclamped: the creation refuses a rectangle wholly beyond the 16-bit limit.
            const RECT image{(m_track.left + m_scrollX) * m_reduction, (m_track.top + m_scrollY) * m_reduction,
                             (m_track.right + m_scrollX) * m_reduction, (m_track.bottom + m_scrollY) * m_reduction};
            if (!templateMode) {
                const std::uint8_t type = areaTypeOfDrawMode();
                runLayoutWith(type, clampRect16(image), 1, singleColumn);
                m_view.repaint();
                return;
            }
            if (createField(image) != 0) {
                restoreAfterFailedCreate();
                m_view.repaint();
                return;
            }
            if (m_drawMode == kDrawInvalidAreas) {
                m_tracked = m_currentInvalid;
            } else {
                m_current->selected = 1;
                m_tracked = m_current;
            }
        }
        // A move, a resize or a new area of template creation.
        RECT moved = m_current != nullptr ? rectOf(m_current) : RECT{0, 0, 0, 0};
        if (m_drawMode == kDrawAreas || m_hit != kHitNew) {
            applyTrackRect();
            if (m_current != nullptr) moved = rectOf(m_current);
        }
        if (m_current != nullptr) {
            // The area moved step by step but its invalid areas did not, so they now get the whole
            // distance from the press. After a resize, or a move of an invalid area, they are cut
            // to the owner's rectangle instead.
            if (m_hit == kHitMove && m_drawMode == kDrawAreas) {
                offsetSubAreas(m_current, m_reduction * (m_last.x() - m_dragStart.x()),
                               m_reduction * (m_last.y() - m_dragStart.y()));
            } else if (m_hit != kHitNew) {
                clipSubAreas(m_current);
            }
        }
        recomputeTrack();
        m_view.repaint();
        if (!templateMode) {
            // The old place is cleared before the new one is laid out. m_record is copied round
            // the removal because its area type is still needed afterwards.
            const FldAttr saved = m_record;
            removeLayoutInRect(m_savedRect);
            m_record = saved;
            runLayoutWith(m_record.areaType, moved, 1, singleColumn);
        } else if (m_current != nullptr) {
            Fld* area = m_current;
            relayoutField(area, 0);
            area->laidOut = 0;
        }
    }
    if (m_drawMode == kDrawInvalidAreas && m_current != nullptr && m_currentInvalid != nullptr &&
        sameRect(m_currentInvalid, m_current)) {
        deleteSelection();
        m_view.repaint();
    }
}

// Cuts invalid areas to their owner and frees those left empty: one from 250 to 300 goes when the
// owner's right side becomes 200. Nodes are freed inside the walk, so forEachArea must fetch the
// next one before it calls back.
void CRecgArea::clipSubAreas(Fld* area) {
    Fld* head = area->exclusions;
    if (head == nullptr) return;
    forEachArea(head, [&](Fld* invalid) {
        invalid->left = std::max(invalid->left, area->left);
        invalid->top = std::max(invalid->top, area->top);
        invalid->right = std::min(invalid->right, area->right);
        invalid->bottom = std::min(invalid->bottom, area->bottom);
        if (invalid->left >= invalid->right || invalid->top >= invalid->bottom) {
            // The members that may point at the node are cleared before it is freed, or later code
            // would use released memory.
            if (invalid == m_currentInvalid) {
                m_currentInvalid = nullptr;
                m_tracked = nullptr;
            }
            if (invalid == m_savedInvalid) m_savedInvalid = nullptr;
            unlinkNode(invalid);
            m_engine.freeArea(invalid);
        }
    });
    // The list is circular, so a head that points at itself is empty; it is freed too and
    // exclusions becomes null.
    if (head->next == head) {
        m_engine.freeArea(head);
        area->exclusions = nullptr;
    }
}

void CRecgArea::offsetSubAreas(Fld* area, int dx, int dy) {
    forEachArea(area->exclusions, [&](Fld* invalid) {
        invalid->left = clampImage16(static_cast<long long>(invalid->left) + dx);
        invalid->right = clampImage16(static_cast<long long>(invalid->right) + dx);
        invalid->top = clampImage16(static_cast<long long>(invalid->top) + dy);
        invalid->bottom = clampImage16(static_cast<long long>(invalid->bottom) + dy);
    });
}

void CRecgArea::OnRButtonUp(int keys, int x, int y) {
    (void)keys;
    // Stored before the menu opens, because the renumber commands find their area by this point.
    m_contextPoint = {x, y};
    Fld* area = findFieldAt(m_list, toImageX(x), toImageY(y));
    if (area != nullptr && m_drawMode != kDrawInvalidAreas) SelectField(area);
    QMenu* menu = BuildContextMenu(area);
    m_view.runContextMenu(*menu, x, y);
    // Deleted as soon as the call returns, so runContextMenu must be finished with the menu by
    // then.
    delete menu;
}

// The caller owns the returned menu. underPointer may be null, and then, as on a page without
// areas, the renumber submenu is left out.
QMenu* CRecgArea::BuildContextMenu(Fld* underPointer) {
    auto* menu = new QMenu(m_view.window());
    const bool layoutMode = m_view.host().isLayoutMode();
    auto add = [](QMenu* into, int id, const char* text) {
        QAction* action = into->addAction(QString::fromUtf8(text));
        action->setData(id);
        return action;
    };
    // All areas of the page: what recognising the selected page does.
    add(menu, kCmdRecognizeSelected, "全領域の認識(&M)");
    if (!(layoutMode && m_drawMode == kDrawInvalidAreas)) add(menu, kCmdRecognizeArea, "選択領域の認識(&S)");
    menu->addSeparator();
    add(menu, kCmdClearAreas, "全領域の削除(&C)");
    if (m_drawMode != kDrawInvalidAreas) add(menu, kCmdEditDelete, "選択領域の削除(&D)");
    if (HasFields() && underPointer != nullptr) {
        menu->addSeparator();
        QMenu* order = menu->addMenu(QString::fromUtf8("領域の認識順変更(&O)"));
        order->setEnabled(m_showNumbers != 0);
        const int count = GetFieldCount();
        // With columns of 30 the break falls on item 31, since 31 % 30 is 1. Item 1 has the same
        // remainder, which is why i >= column is tested too.
        const int column = renumberColumnLength(count);
        const int shown = std::min(count, kMostRenumberItems);
        const int pointed = GetFieldNumber(underPointer);
        for (int i = 0; i < shown; ++i) {
            QAction* item = add(order, kCmdRenumberFirst + i, QString::number(i + 1).toUtf8().constData());
            item->setCheckable(true);
            item->setChecked(i + 1 == pointed);
            // Where the original menu starts a new column.
            item->setProperty("columnBreak", i >= column && (i + 1) % column == 1);
        }
    }
    return menu;
}

void CRecgArea::OnKeyDown(int key) {
    if (key != kVirtualKeyDelete || !HasSelection()) return;
    deleteSelection();
    m_view.repaint();
}

}  // namespace varnel::picture
