// The template read-in over the picture: a template confirmed in the read or
// match dialog is drawn over the page, where the user moves it into place
// with the mouse or the arrow keys before it becomes the page's areas.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "afxwin.h"  // for CDC, CBitmap
#include "ui/picture/area_engine.h"
#include "ui/picture/picture_view.h"

namespace varnel::picture {

void COcrDwView::BeginTemplateReadIn(std::function<void(bool accepted)> ended) {
    if (m_templateReadInEnded) endTemplateReadIn(false);
    m_templateReadInEnded = std::move(ended);
    setFocus();
    viewport()->update();
}

void COcrDwView::endTemplateReadIn(bool accepted) {
    std::function<void(bool)> ended = std::exchange(m_templateReadInEnded, nullptr);
    viewport()->update();
    if (ended) ended(accepted);
}

void COcrDwView::ShowDialogTemplate(bool shown) {
    m_dialogTemplateShown = shown;
    viewport()->update();
}

bool COcrDwView::readInPress(QPoint p) {
    if (!templateReadIn()) return false;
    m_engine.trackReadInTemplate(true, false, p.x(), p.y(), m_reduction);
    return true;
}

bool COcrDwView::readInMove(QMouseEvent* event) {
    if (!templateReadIn()) return false;
    const QPoint p = event->position().toPoint();
    const bool held = (event->buttons() & Qt::LeftButton) != 0;
    m_engine.trackReadInTemplate(false, held, p.x(), p.y(), m_reduction);
    if (held) viewport()->update();
    return true;
}

bool COcrDwView::readInKey(QKeyEvent* event) {
    if (!templateReadIn()) return false;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: endTemplateReadIn(true); return true;
    case Qt::Key_Escape: endTemplateReadIn(false); return true;
    default: return true;
    }
    // An arrow key is a drag of one view pixel.
    m_engine.trackReadInTemplate(true, false, 0, 0, m_reduction);
    m_engine.trackReadInTemplate(false, true, dx, dy, m_reduction);
    viewport()->update();
    return true;
}

void COcrDwView::paintReadIn(QPainter& painter) {
    if (!templateReadIn() && !m_dialogTemplateShown) return;
    // The library draws by exclusive or onto black, which leaves its own
    // colours; laid over the page by exclusive or they show as it drew them.
    const QSize size = viewport()->size();
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(size.width(), size.height(), 1, 32, nullptr)) return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* previous = dc.SelectObject(&bitmap);
    m_engine.drawReadInTemplate(dc, m_reduction, m_scrollX, m_scrollY);
    dc.SelectObject(previous);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(0, 0, *bitmap.image());
    painter.restore();
}

}  // namespace varnel::picture
