#include "ui/screen_area.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace varnel {

namespace {

// The dimming over the desktop outside the chosen area (alpha of black).
constexpr int kDimAlpha = 80;

// The rectangle with both points inside, whichever corners they are
// (QRect::normalized leaves out the corners' own row and column when it
// swaps them).
QRect cornersRect(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

}  // namespace

bool ScreenCaptureAvailable() { return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

QImage GrabDesktop() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    // A window the program closed just before (the capture's prompt, a
    // message box) must be off the screen, and what it covered repainted,
    // before the screen is read. Each sync has the window system handle
    // what was sent and delivers its answers: the first the exposures of
    // the uncovered windows, the second the repaints they caused.
    constexpr int kSettlingRounds = 2;
    for (int round = 0; round < kSettlingRounds; ++round) QGuiApplication::sync();
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888);
}

ScreenAreaChooser::ScreenAreaChooser(QImage desktop) : desktop_(std::move(desktop)) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setCursor(Qt::CrossCursor);
    // Modal, so that nothing else of the program takes input meanwhile.
    setWindowModality(Qt::ApplicationModal);
}

QRect ScreenAreaChooser::Choose() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
    showFullScreen();
    activateWindow();
    setFocus();
    QEventLoop loop;
    while (!done_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    hide();
    return chosen_;
}

void ScreenAreaChooser::finish(QRect chosen) {
    chosen_ = chosen;
    done_ = true;
    hide();
}

void ScreenAreaChooser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), desktop_);
    painter.fillRect(rect(), QColor(0, 0, 0, kDimAlpha));
    if (band_.isValid()) {
        painter.drawImage(band_, desktop_, band_);
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        painter.drawRect(band_.adjusted(0, 0, -1, -1));
    }
}

void ScreenAreaChooser::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return finish({});
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    anchor_ = event->position().toPoint();
    band_ = QRect(anchor_, anchor_);
    update();
}

void ScreenAreaChooser::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    band_ = cornersRect(anchor_, event->position().toPoint());
    update();
}

void ScreenAreaChooser::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    // The rectangle between the two corners, whichever way it was dragged,
    // in the desktop image's pixels.
    const QRect widgetRect = cornersRect(anchor_, event->position().toPoint());
    const double sx = static_cast<double>(desktop_.width()) / std::max(1, width());
    const double sy = static_cast<double>(desktop_.height()) / std::max(1, height());
    finish(QRect(QPoint(static_cast<int>(widgetRect.left() * sx), static_cast<int>(widgetRect.top() * sy)),
                 QSize(static_cast<int>(widgetRect.width() * sx), static_cast<int>(widgetRect.height() * sy)))
               .intersected(desktop_.rect()));
}

void ScreenAreaChooser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return finish({});
    QWidget::keyPressEvent(event);
}

}  // namespace varnel
