// The popup property bar of the picture view: opened when the pointer rests
// on a recognition area, closed when the pointer leaves the areas, the page
// scrolls or zooms, the areas are reset and on the other triggers of the
// view's input.
#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for engine modes
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/prop_bar.h"

namespace varnel::picture {

bool COcrDwView::isActiveChild() const {
    for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w))
            return sub->mdiArea() == nullptr || sub->mdiArea()->activeSubWindow() == sub;
    }
    // A view outside a multiple-document area is its window's only child.
    return true;
}

void COcrDwView::trackAreaHover(int x, int y) {
    // Areas have attributes of their own in the Japanese engine mode only.
    if (!m_host.isForeground() || m_host.busyMode() != 0 || !isActiveChild() ||
        m_host.engineMode() != kJapaneseEngineMode) {
        closePropBar();
        return;
    }
    const int n = m_areas.HitTestField(x, y);
    if (n > 0 && m_host.setting(keys::kShowPopupPropBar, 1) != 0) {
        if (m_propBar != nullptr && m_propBarArea == n) return;
        if (!m_hoverTimer.isActive()) m_hoverTimer.start();
        return;
    }
    closePropBar();
}

void COcrDwView::hoverTick() {
    // While several areas are selected the bar waits for the selection to end.
    if (m_areas.GetMultiSelectedCount() > 1) return;
    m_hoverTimer.stop();
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(p) || m_rightGuard || QApplication::mouseButtons() != Qt::NoButton) return;
    const int n = m_areas.HitTestField(p.x(), p.y());
    if (n > 0) openPropBar(n);
}

void COcrDwView::openPropBar(int n) {
    if (m_propBar != nullptr && m_propBarArea == n) return;
    closePropBar();
    SelectAreaByNumber(n);
    RECT rect{};
    FldAttr record{};
    if (m_areas.GetFieldViewRect(n, rect) == 0 || m_areas.GetFieldAttributes(n, record) == 0) return;
    m_propBar = new CPopupPropBar(m_host, viewport());
    m_propBar->ShowForArea(rect, record);
    m_propBarArea = n;
    viewport()->update();
    setFocus();
}

void COcrDwView::closePropBar() {
    m_hoverTimer.stop();
    m_propBarArea = 0;
    if (m_propBar == nullptr) return;
    // Its own menu may still be running: the bar goes once control returns.
    m_propBar->hide();
    m_propBar->deleteLater();
    m_propBar = nullptr;
}

CPopupPropBar* COcrDwView::propBar() const { return m_propBar; }

void COcrDwView::UpdatePropBarSelection(int id) {
    if (m_propBar != nullptr) m_propBar->UpdateSelection(id);
}

}  // namespace varnel::picture
