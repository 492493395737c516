#include "ui/gradient_toolbar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionToolBar>

namespace varnel {

namespace {

// The cached background reaches this many pixels past every side of the
// bar, so that the gradient's ends lie outside what is shown.
constexpr int kBackgroundMargin = 10;

}  // namespace

CTxToolBar::CTxToolBar(QWidget* parent) : QToolBar(parent) {}

void CTxToolBar::setGradient(bool on) {
    m_gradient = on;
    update();
}

void CTxToolBar::resizeEvent(QResizeEvent* event) {
    QToolBar::resizeEvent(event);
    // A bar without an area keeps its previous background until it has one.
    if (!m_gradient || event->size().isEmpty()) return;
    m_background = QImage(event->size().grownBy({kBackgroundMargin, kBackgroundMargin, kBackgroundMargin,
                                                 kBackgroundMargin}),
                          QImage::Format_RGB32);
}

void CTxToolBar::paintBackground() {
    QColor start = palette().color(QPalette::Window), end = start;
    if (m_colors) m_colors(start, end);
    if (start == end) {
        m_background.fill(start);
        return;
    }
    // Along the bar's length: down a vertical bar, across a horizontal one.
    const QRectF area(m_background.rect());
    QLinearGradient gradient(area.topLeft(), orientation() == Qt::Vertical ? area.bottomLeft() : area.topRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    QPainter painter(&m_background);
    painter.fillRect(area, gradient);
}

void CTxToolBar::paintEvent(QPaintEvent* event) {
    if (!m_gradient || m_background.isNull() || size().isEmpty()) return QToolBar::paintEvent(event);
    paintBackground();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_background,
                      QRect(QPoint(kBackgroundMargin, kBackgroundMargin), size()));
    // The handle a movable bar is dragged by, as the style draws it.
    if (isMovable()) {
        QStyleOptionToolBar option;
        initStyleOption(&option);
        option.rect = style()->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
        if (option.rect.isValid()) style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }
}

}  // namespace varnel
