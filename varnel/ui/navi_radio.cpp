/*
 * Paints a radio button by hand and leaves checking, grouping and clicks to QAbstractButton. The
 * enter and leave events keep the hover flag and request a repaint; painting then combines that
 * flag with the enabled, checked and down states into one face, whose colours come from a single
 * table. The size hint and the painting share the same face size and text gap, so they have to
 * change together.
 */
#include "ui/navi_radio.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace varnel {
namespace {

// Gap between the face and the text, in pixels.
constexpr int kTextGapPixels = 5;

struct FaceColours {
    QColor ring;
    QColor ground;
    QColor dot;  // invalid: no dot
};

FaceColours coloursOf(CNaviRadio::Face face) {
    const QColor ring(0x5a, 0x6e, 0x8c);
    const QColor hoverRing(0x2f, 0x7d, 0xd8);
    const QColor plainGround(Qt::white);
    const QColor pressedGround(0xc8, 0xd8, 0xf0);
    const QColor dot(0x1c, 0x3c, 0x78);
    switch (face) {
    case CNaviRadio::Face::Unchecked: return {ring, plainGround, {}};
    case CNaviRadio::Face::UncheckedHover: return {hoverRing, plainGround, {}};
    case CNaviRadio::Face::UncheckedPressed: return {hoverRing, pressedGround, {}};
    case CNaviRadio::Face::Checked: return {ring, plainGround, dot};
    case CNaviRadio::Face::CheckedHover: return {hoverRing, plainGround, dot};
    case CNaviRadio::Face::CheckedPressed: return {hoverRing, pressedGround, dot};
    case CNaviRadio::Face::Disabled: break;
    }
    // Disabled ends up here, without a dot, so a disabled button looks the same whether checked or
    // not.
    return {QColor(0xa8, 0xa8, 0xa8), QColor(0xe4, 0xe4, 0xe4), {}};
}

void drawFace(QPainter& painter, CNaviRadio::Face face) {
    const FaceColours colours = coloursOf(face);
    // Keeps the smoothing, pen and brush set here from reaching the text drawn afterwards with the
    // same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours.ring, 1.0));
    painter.setBrush(colours.ground);
    // The outline is centred on its path, so the half-pixel inset makes a 1-pixel ring cover
    // exactly 0 to 13 instead of being cut off at the widget's edge.
    const QRectF ring(0.5, 0.5, CNaviRadio::kFacePixels - 1.0, CNaviRadio::kFacePixels - 1.0);
    painter.drawEllipse(ring);
    if (colours.dot.isValid()) {
        // The dot fills the middle third of the face.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.dot);
        // The radii are 13 / 4.0 = 3.25 around the centre at 6.5.
        painter.drawEllipse(ring.center(), CNaviRadio::kFacePixels / 4.0, CNaviRadio::kFacePixels / 4.0);
    }
    painter.restore();
}

}  // namespace

CNaviRadio::CNaviRadio(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // A click chooses and never clears, also without a group.
    setAutoExclusive(true);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

// The order of the tests sets the priority: disabled beats pressed, and pressed beats hover. A
// checked button held down under the mouse is therefore CheckedPressed, not CheckedHover.
CNaviRadio::Face CNaviRadio::faceFor(bool enabled, bool checked, bool pressed, bool hover) {
    if (!enabled) return Face::Disabled;
    if (pressed) return checked ? Face::CheckedPressed : Face::UncheckedPressed;
    if (hover) return checked ? Face::CheckedHover : Face::UncheckedHover;
    return checked ? Face::Checked : Face::Unchecked;
}

QSize CNaviRadio::sizeHint() const {
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    // Text of 60 x 16 pixels gives 13 + 5 + 60 + 2 = 80 by 16 + 2 = 18.
    return {kFacePixels + kTextGapPixels + textSize.width() + 2, qMax(kFacePixels, textSize.height()) + 2};
}

void CNaviRadio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFace(painter, face());
    const QRect textRect(kFacePixels + kTextGapPixels, 0, width() - kFacePixels - kTextGapPixels, height());
    style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Narrows the focus frame to the text itself, since textRect runs to the button's right
        // edge.
        focus.rect = style()->itemTextRect(fontMetrics(), textRect, Qt::AlignLeft | Qt::AlignVCenter, isEnabled(),
                                           text());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CNaviRadio::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CNaviRadio::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace varnel
