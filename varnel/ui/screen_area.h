// The choice of a screen area to capture: the desktop as it was when the
// capture began is shown over the whole screen, the user drags a rectangle
// over it with the left button (either direction), and Escape or the right
// button cancels.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace varnel {

// Whether the screen can be captured here: not on Wayland, where a program
// may not read the desktop.
bool ScreenCaptureAvailable();
// The desktop of the primary screen as it is now (null when it cannot be read).
QImage GrabDesktop();

// The full-screen area chooser over a desktop image. Runs its own loop in
// Choose: the chosen rectangle in the image's pixels, corners ordered, or a
// null rectangle when cancelled.
class ScreenAreaChooser : public QWidget {
public:
    explicit ScreenAreaChooser(QImage desktop);
    QRect Choose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(QRect chosen);

    QImage desktop_;
    QPoint anchor_;
    QRect band_;
    bool dragging_ = false;
    bool done_ = false;
    QRect chosen_;
};

}  // namespace varnel
