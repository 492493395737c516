/*
 * Opens a window by driving its geometry from a QVariantAnimation whose value is the visible
 * extent in pixels. Start() records the final rectangle and the children's places, and each new
 * value goes to grow(), which works out every position from those records. Stop() leaves the
 * window at the size it has reached; Finish() applies the records at once.
 */
#include "ui/window_animation.h"

#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace varnel {
namespace {

// A shorter growth would not be seen at all.
constexpr int kShortestGrowthMs = 10;

}  // namespace

CWindowAnimation::CWindowAnimation() : growth_(new QVariantAnimation(this)) {
    QObject::connect(growth_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& extent) { grow(extent.toDouble()); });
}

CWindowAnimation::~CWindowAnimation() = default;

bool CWindowAnimation::running() const { return growth_->state() == QAbstractAnimation::Running; }

bool CWindowAnimation::Start(QWidget* window, int direction, int durationMs) {
    if (window == nullptr || running()) return false;
    window_ = window;
    final_ = window->geometry();
    direction_ = direction;
    children_.clear();
    const bool across = direction == kFromLeft || direction == kFromRight;
    const int extent = across ? final_.width() : final_.height();
    switch (direction) {
    case kFromLeft:
    case kFromTop:
        // The children start beyond the edge and come in with it.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child that is a window of its own has its own place on the screen, so it does not
            // slide.
            if (child->isWindow()) continue;
            children_.emplace_back(child, child->geometry());
        }
        break;
    case kFromRight:
    case kFromBottom: break;
    // final_ is already recorded, so Finish() can show the window whole.
    default: Finish(); return false;
    }
    // Collapsing before show() keeps the window from appearing at full size first.
    grow(0);
    window->show();
    growth_->setStartValue(0.0);
    growth_->setEndValue(static_cast<double>(extent));
    growth_->setDuration(std::max(durationMs, kShortestGrowthMs));
    growth_->start();
    return true;
}

void CWindowAnimation::grow(double extent) {
    // The pointer clears itself when the widget is destroyed, so later values do nothing.
    if (!window_) return;
    const bool across = direction_ == kFromLeft || direction_ == kFromRight;
    const int full = across ? final_.width() : final_.height();
    const int n = std::clamp(static_cast<int>(std::floor(extent + 0.5)), 0, full);
    // With a full width of 200 and n = 50, hidden is 150: from the right, the left edge stands 150
    // further in and the right edge stays put.
    const int hidden = full - n;
    switch (direction_) {
    case kFromLeft: window_->setGeometry(final_.left(), final_.top(), n, final_.height()); break;
    case kFromRight: window_->setGeometry(final_.left() + hidden, final_.top(), n, final_.height()); break;
    case kFromTop: window_->setGeometry(final_.left(), final_.top(), final_.width(), n); break;
    case kFromBottom: window_->setGeometry(final_.left(), final_.top() + hidden, final_.width(), n); break;
    default: return;
    }
    for (const auto& [child, start] : children_) {
        // A child gone ends the sliding for this step.
        if (!child) break;
        // Moves from the recorded place, not the current one, so steps do not add up: a child at x
        // = 10 with 150 hidden stands at -140.
        child->move(across ? start.topLeft() - QPoint(hidden, 0) : start.topLeft() - QPoint(0, hidden));
    }
}

bool CWindowAnimation::Stop() {
    if (!running()) return false;
    growth_->stop();
    return true;
}

// A growth still running is not ended here and its next value would resize the window again, so
// call Stop() first.
void CWindowAnimation::Finish() {
    if (!window_) return;
    window_->setGeometry(final_);
    for (const auto& [child, start] : children_)
        if (child) child->setGeometry(start);
    window_->show();
}

}  // namespace varnel
