// A window opened by growing it from one of its edges, as a blind is drawn:
// it starts collapsed at that edge and reaches its full rectangle when the
// time is up. Opened from the left or the top, its children slide in with
// the growing edge; from the right or the bottom they stay in place and are
// uncovered. One object opens a window once; the popups make a new one each
// time they open.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <utility>
#include <vector>

class QVariantAnimation;
class QWidget;

namespace varnel {

class CWindowAnimation : public QObject {
public:
    // The edge the window grows from.
    enum Direction : int { kFromLeft = 0, kFromRight = 1, kFromTop = 2, kFromBottom = 3 };

    CWindowAnimation();
    ~CWindowAnimation() override;
    CWindowAnimation(const CWindowAnimation&) = delete;
    CWindowAnimation& operator=(const CWindowAnimation&) = delete;

    // Takes the window's rectangle as where it ends, collapses it at the
    // edge of direction, shows it and lets it grow for durationMs (at
    // least 10 ms). False when this object is opening a window already (the
    // new one is not taken) or for an unknown direction (the window is then
    // shown whole at once).
    bool Start(QWidget* window, int direction, int durationMs);
    // Ends the growth where it is; false when none ran.
    bool Stop();
    // Puts the window at its final rectangle and its children where they
    // were, and shows it.
    void Finish();
    bool running() const;

private:
    void grow(double extent);

    QPointer<QWidget> window_;
    QRect final_;
    int direction_ = kFromTop;
    // Children that slide with the edge, with their place at the start.
    std::vector<std::pair<QPointer<QWidget>, QRect>> children_;
    QVariantAnimation* growth_;
};

}  // namespace varnel
