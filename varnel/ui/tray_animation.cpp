/*
 * Cycles a tray icon through a list of pictures on a timer. animate() remembers the icon shown,
 * each tick runs step(), and stop() puts that icon back. The active timer is the only record that
 * an animation runs. WatchAnimationIcons draws a list that setIcons can take.
 */
#include "ui/tray_animation.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cmath>
#include <utility>

namespace varnel {
namespace {

// The tray shows small icons; the frames are drawn at this size and scaled.
constexpr int kFrameSide = 32;
// The running mark: a dot on a circle near the icon's edge.
constexpr int kDotSide = 8;

}  // namespace

TrayAnimation::TrayAnimation(QSystemTrayIcon& tray) : tray_(tray) {
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

// The tray icon is held by reference and may be set here, so it must outlive this object.
TrayAnimation::~TrayAnimation() { stop(); }

void TrayAnimation::setIcons(QList<QIcon> icons) {
    stop();
    icons_ = std::move(icons);
}

void TrayAnimation::animate(int stepMs, int limitSeconds) {
    // Stopping first restores the old icon, so before_ does not pick up a frame of the earlier
    // run.
    stop();
    limitSeconds_ = limitSeconds;
    before_ = tray_.icon();
    index_ = 0;
    clock_.start();
    timer_.start(stepMs);
}

bool TrayAnimation::stop() {
    if (!timer_.isActive()) return false;
    timer_.stop();
    if (!before_.isNull()) tray_.setIcon(before_);
    return true;
}

void TrayAnimation::step() {
    if (!icons_.isEmpty()) {
        index_ = (index_ + 1) % icons_.size();
        tray_.setIcon(icons_[index_]);
    }
    // Rounds to the nearest second: with a limit of 3, a tick at 3499 ms gives 3 and goes on, one
    // at 3500 ms gives 4 and stops.
    const qint64 seconds = (clock_.elapsed() + 500) / 1000;
    if (limitSeconds_ > 0 && seconds > limitSeconds_) stop();
}

QList<QIcon> WatchAnimationIcons(const QIcon& base, int frames) {
    QList<QIcon> icons;
    const QPixmap picture = base.pixmap(kFrameSide, kFrameSide);
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i) {
        QPixmap frame(kFrameSide, kFrameSide);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPixmap(0, 0, picture);
        // Frame 0 has the dot at the top and later ones go clockwise: with 4 frames, frame 1 is
        // centred at (16 + 12, 16).
        const double angle = 2 * kPi * i / frames;
        const double radius = (kFrameSide - kDotSide) / 2.0;
        const QPointF centre(kFrameSide / 2.0 + radius * std::sin(angle), kFrameSide / 2.0 - radius * std::cos(angle));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 120, 215));
        painter.drawEllipse(centre, kDotSide / 2.0, kDotSide / 2.0);
        painter.end();
        icons << QIcon(frame);
    }
    return icons;
}

}  // namespace varnel
