// CNaviRadio: the option button of the basic navigation window. It draws
// one of seven 13 x 13 faces of its own at its top left corner (unchecked or
// checked, each plain, under the mouse or held down, and one face for a
// disabled button whatever its state), its text beside it, and no
// background, so the window's ground shows through.
#pragma once

#include <QAbstractButton>

namespace varnel {

class CNaviRadio : public QAbstractButton {
public:
    enum class Face : int {
        Unchecked,
        UncheckedHover,
        UncheckedPressed,
        Checked,
        CheckedHover,
        CheckedPressed,
        Disabled,
    };
    // Side of a face in pixels.
    static constexpr int kFacePixels = 13;

    explicit CNaviRadio(const QString& text, QWidget* parent = nullptr);
    CNaviRadio(const CNaviRadio&) = delete;
    CNaviRadio& operator=(const CNaviRadio&) = delete;

    // The face of a button in this state.
    static Face faceFor(bool enabled, bool checked, bool pressed, bool hover);
    // The face the button shows now.
    Face face() const { return faceFor(isEnabled(), isChecked(), isDown(), m_hover); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hover = false;
};

}  // namespace varnel
