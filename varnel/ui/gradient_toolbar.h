// A toolbar whose background is a gradient between the main window's two
// bar colours instead of the style's flat toolbar colour. The background is
// drawn into a cached image ten pixels larger than the bar on every side,
// made again whenever the bar's size changes, and copied to the bar.
#pragma once

#include <QColor>
#include <QImage>
#include <QToolBar>
#include <functional>

namespace varnel {

class CTxToolBar : public QToolBar {
public:
    // The bar colours, read each time the bar is painted.
    using ColorSource = std::function<void(QColor& start, QColor& end)>;

    explicit CTxToolBar(QWidget* parent = nullptr);

    void setColorSource(ColorSource source) { m_colors = std::move(source); }
    // Off: the style paints the background as for any toolbar.
    void setGradient(bool on);
    bool gradient() const { return m_gradient; }
    // The cached background (null before the first size with an area).
    const QImage& background() const { return m_background; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBackground();

    bool m_gradient = true;
    ColorSource m_colors;
    QImage m_background;
};

}  // namespace varnel
