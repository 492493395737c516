/*
 * Lets the user straighten a photographed page or remove its lens distortion, showing it before
 * and after side by side. SetImage comes first: it keeps the packed page and sets the image, size,
 * scale and offset that both previews share. A correction passes the kept page through the
 * library, turns the answer back into a packed page and gives it to takeCorrection, which shows it
 * and marks the dialog changed. Mouse events in the source preview reach the subclasses through
 * virtual hooks, in preview coordinates. Each subclass constructor ends with finishLayout, which
 * creates the OK button that enableOk uses.
 */
#include "ui/dialogs/camera_correction_dialogs.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include "bezzolt.h"                 // for perspectiveDistortionCorrection, BarrelDistortionCorrection
#include "document/dib_pict.h"       // for ConvertDibToPict, CreateDibFromPict, ScopedPict
#include "input/camera_page.h"       // for kPageCropInset
#include "quorvane.h"                // for searchTransformCoordinatesSmart, perspectiveDistortionCorrectionAndCrop
#include "ui/picture/page_image.h"   // for imageOfDib
#include "ui/picture/wait_cursor.h"

namespace varnel {

namespace {

// Each preview's client area, pixels.
constexpr int kPreviewSide = 360;
// The border comes off both sides: the perspective dialog has 360 - 2 * 3 = 354 pixels for the
// image, the barrel dialog 358.
constexpr int kRectangleBorder = 3;  // between a preview's edge and its image
constexpr int kBarrelBorder = 1;
// chooseScale works from the position in this list, not from the text: entry 0 fits the page and
// entry n stands for n * 10 percent, so entries cannot be reordered or inserted without changing
// it too.
const char* const kScaleTexts[] = {"全体表示", "10%", "20%", "30%", "40%", "50%",
                                   "60%", "70%", "80%", "90%", "100%"};
// A scale change smaller than this is none.
constexpr double kScaleEpsilon = 0.0001;
constexpr int kLineStep = 10;
constexpr int kPageStep = 50;
constexpr int kGridLines = 9;  // the grid splits a preview into 9 x 9 fields
const QColor kGridColour(255, 0, 255);
const QColor kHandleFill(127, 0, 0);
const QColor kHandleOutline(64, 64, 223);
constexpr int kHandleHalf = 2;  // a handle spans 2 pixels before its point and 3 after
// A corner is within reach inside this squared distance times 1 / scale.
constexpr double kReachSquared = 100.0;
constexpr int kStrengthLimit = 10;

}  // namespace

// One preview: the image at the dialog's scale and offsets, the grid over
// the result, the corner handles over the source.
class CameraCorrectionDialog::Preview : public QWidget {
public:
    // The image is a reference to the dialog's member, so a new image assigned there shows at the
    // next update(). Only the source tracks the mouse without a pressed button, which sourceMoved
    // needs to change the cursor over a corner.
    Preview(CameraCorrectionDialog& dialog, const QImage& image, bool source, int border)
        : QWidget(&dialog), m_dialog(dialog), m_image(image), m_source(source), m_border(border) {
        setFixedSize(kPreviewSide, kPreviewSide);
        setMouseTracking(source);
    }
    bool gridOn = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setClipRect(rect().adjusted(m_border, m_border, -m_border, -m_border));
        const double s = m_dialog.scale();
        const QPoint o = m_dialog.offset();
        // A positive offset pushes the image left or up out of the clip. A negative one, set for a
        // page smaller than the preview, moves it inward: border 3 and offset -127 start the image
        // at 130.
        const QRect target(m_border - o.x(), m_border - o.y(), static_cast<int>(m_image.width() * s),
                           static_cast<int>(m_image.height() * s));
        painter.drawImage(target, m_image);
        // The clip ends here so that the grid and the handles can be drawn over the border, where
        // a corner at the page's edge can put part of its handle.
        painter.setClipping(false);
        if (gridOn) {
            painter.setPen(QPen(kGridColour, 1));
            for (int i = 1; i < kGridLines; ++i) {
                painter.drawLine(i * width() / kGridLines, 0, i * width() / kGridLines, height());
                painter.drawLine(0, i * height() / kGridLines, width(), i * height() / kGridLines);
            }
        }
        if (m_source) m_dialog.paintSourceOverlay(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (m_source && event->button() == Qt::LeftButton) m_dialog.sourcePressed(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_source) m_dialog.sourceMoved(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_source && event->button() == Qt::LeftButton) m_dialog.sourceReleased();
    }

private:
    CameraCorrectionDialog& m_dialog;
    const QImage& m_image;
    bool m_source;
    int m_border;
};

CameraCorrectionDialog::CameraCorrectionDialog(QWidget* parent, const char* title, int border)
    : QDialog(parent), m_border(border) {
    setWindowTitle(QString::fromUtf8(title));
    setModal(true);
    m_source = new Preview(*this, m_inputImage, true, border);
    m_target = new Preview(*this, m_resultImage, false, border);
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_horizontal, m_vertical}) {
        bar->setSingleStep(kLineStep);
        bar->setPageStep(kPageStep);
        connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); });
    }
    m_scaleList = new QComboBox(this);
    for (const char* text : kScaleTexts) m_scaleList->addItem(QString::fromUtf8(text));
    connect(m_scaleList, &QComboBox::currentIndexChanged, this, [this](int entry) { chooseScale(entry); });
    m_gridBox = new QCheckBox(QString::fromUtf8("グリッド表示"), this);
    connect(m_gridBox, &QCheckBox::toggled, this, [this](bool on) {
        m_target->gridOn = on;
        m_target->update();
    });
}

void CameraCorrectionDialog::finishLayout(QWidget* controls) {
    auto* layout = new QVBoxLayout(this);
    auto* previews = new QGridLayout;
    previews->addWidget(new QLabel(QString::fromUtf8("元画像:"), this), 0, 0);
    previews->addWidget(new QLabel(QString::fromUtf8("補整後の画像:"), this), 0, 2);
    previews->addWidget(m_source, 1, 0);
    previews->addWidget(m_vertical, 1, 1);
    previews->addWidget(m_target, 1, 2);
    previews->addWidget(m_horizontal, 2, 0);
    layout->addLayout(previews);
    auto* row = new QHBoxLayout;
    auto* scaleLabel = new QLabel(QString::fromUtf8("縮尺(&S):"), this);
    scaleLabel->setBuddy(m_scaleList);
    row->addWidget(scaleLabel);
    row->addWidget(m_scaleList);
    row->addWidget(m_gridBox);
    row->addWidget(controls, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString::fromUtf8("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_ok->setEnabled(false);
}

void CameraCorrectionDialog::enableOk(bool on) { m_ok->setEnabled(on); }

QWidget* CameraCorrectionDialog::sourcePreview() const { return m_source; }

// Not virtual: each subclass hides it with its own SetImage, which calls this one first because it
// relies on the size set here. A call starts over, dropping the previous result, scale and offset.
void CameraCorrectionDialog::SetImage(const document::PackedDib& dib) {
    m_input = dib;
    m_inputImage = picture::imageOfDib(dib);
    m_width = m_inputImage.width();
    m_height = m_inputImage.height();
    // Until the first correction the result shows the page as it is.
    m_resultImage = m_inputImage;
    m_result = {};
    m_changed = false;
    m_offset = {};
    const int inner = kPreviewSide - 2 * m_border;
    // Fits the page with one pixel to spare but does not enlarge it: with 354 pixels inside, a
    // page of 1000 x 2000 gets 353 / 2000 = 0.1765, while one of 100 x 100 stays at 1.0. An image
    // without a size also gets 1.0, which keeps the divisions by m_scale defined.
    m_scale = m_width > 0 && m_height > 0
                  ? std::min({1.0, (inner - 1.0) / m_width, (inner - 1.0) / m_height})
                  : 1.0;
    // Without the blocker, going back to entry 0 would call chooseScale, whose fit can enlarge a
    // small page beyond the 1.0 set above.
    QSignalBlocker block(m_scaleList);
    m_scaleList->setCurrentIndex(0);
    preparePreviews();
}

void CameraCorrectionDialog::SetGrid(bool on) {
    m_gridBox->setChecked(on);
    m_target->gridOn = on;
}

bool CameraCorrectionDialog::grid() const { return m_gridBox->isChecked(); }

document::PackedDib CameraCorrectionDialog::takeResult() { return std::move(m_result); }

// The preview image is built before the move, which takes the content out of the parameter. Only
// the target is repainted, as the source keeps showing the input.
void CameraCorrectionDialog::takeCorrection(document::PackedDib result) {
    m_resultImage = picture::imageOfDib(result);
    m_result = std::move(result);
    m_changed = true;
    m_target->update();
}

void CameraCorrectionDialog::chooseScale(int entry) {
    if (entry < 0 || m_width <= 0 || m_height <= 0) return;
    const int inner = kPreviewSide - 2 * m_border;
    // The fit entry may enlarge a small page.
    const double scale = entry == 0 ? std::min((inner - 1.0) / m_width, (inner - 1.0) / m_height) : entry / 10.0;
    if (std::abs(scale - m_scale) < kScaleEpsilon) return;
    const double old = m_scale;
    m_scale = scale;
    // The offsets are in scaled pixels, so they change with the scale and the same image pixel
    // stays at the top left: 100 at 50 % becomes 200 at 100 %. preparePreviews then brings them
    // into the new range.
    m_offset = QPoint(static_cast<int>(m_offset.x() / old * scale), static_cast<int>(m_offset.y() / old * scale));
    preparePreviews();
}

void CameraCorrectionDialog::preparePreviews() {
    const int inner = kPreviewSide - 2 * m_border;
    const int scaledWidth = static_cast<int>(m_width * m_scale);
    const int scaledHeight = static_cast<int>(m_height * m_scale);
    // A page smaller than the preview is centred without a scroll bar.
    auto place = [](QScrollBar* bar, int extent, int scaled, int& offset) {
        // The signals are blocked because scrolled() would otherwise read both bars while only one
        // of them is set up.
        QSignalBlocker block(bar);
        if (extent > scaled) {
            offset = -(extent - scaled) / 2;
            bar->setVisible(false);
            return;
        }
        bar->setVisible(true);
        bar->setRange(0, scaled - extent);
        // An offset left negative by a centred page goes to 0 and one past the end to the last
        // position; 500 scaled pixels in 354 allow 0 to 146.
        offset = std::clamp(offset, 0, scaled - extent);
        bar->setValue(offset);
    };
    int x = m_offset.x(), y = m_offset.y();
    place(m_horizontal, inner, scaledWidth, x);
    place(m_vertical, inner, scaledHeight, y);
    m_offset = {x, y};
    m_source->update();
    m_target->update();
}

void CameraCorrectionDialog::scrolled() {
    // A hidden bar still has a value, but its direction is centred with a negative offset that the
    // bar does not hold, so the old offset is kept.
    const QPoint now(m_horizontal->isVisible() ? m_horizontal->value() : m_offset.x(),
                     m_vertical->isVisible() ? m_vertical->value() : m_offset.y());
    if (now == m_offset) return;
    m_offset = now;
    m_source->update();
    m_target->update();
}

QPoint CameraCorrectionDialog::imagePoint(QPoint p) const {
    // Undoes the placing done in paintEvent: with scale 0.5, offset 20 and border 3, preview x 103
    // is (20 + 103 - 3) / 0.5 = image x 240. The point may lie outside the image; moveCorner
    // checks for that.
    return {static_cast<int>((m_offset.x() + p.x() - m_border) / m_scale),
            static_cast<int>((m_offset.y() + p.y() - m_border) / m_scale)};
}

QPoint CameraCorrectionDialog::previewPoint(QPoint p) const {
    return {static_cast<int>(p.x() * m_scale - m_offset.x() + m_border),
            static_cast<int>(p.y() * m_scale - m_offset.y() + m_border)};
}

// ---- Perspective -------------------------------------------------------------------------

CImageCorRect::CImageCorRect(QWidget* parent) : CameraCorrectionDialog(parent, "長方形補整", kRectangleBorder) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    m_clipBox = new QCheckBox(QString::fromUtf8("クリッピング"), controls);
    auto* correct = new QPushButton(QString::fromUtf8("補正(&C)"), controls);
    connect(correct, &QPushButton::clicked, this, [this] { Correct(); });
    row->addWidget(m_clipBox);
    row->addStretch(1);
    row->addWidget(correct);
    finishLayout(controls);
}

void CImageCorRect::SetImage(const document::PackedDib& dib) {
    CameraCorrectionDialog::SetImage(dib);
    const int w = m_width, h = m_height;
    // These corners, one pixel in from the page's edges, remain when the page cannot be converted
    // or the search gives a negative answer.
    m_corners = {QPoint(1, 1), QPoint(w - 1, 1), QPoint(w - 1, h - 1), QPoint(1, h - 1)};
    document::ScopedPict pict;
    if (document::ConvertDibToPict(dib, &pict) == 1) {
        int x[4], y[4];
        if (searchTransformCoordinatesSmart(&pict, x, y, 0.0, 0) >= 0) {
            for (int i = 0; i < 4; ++i) m_corners[i] = QPoint(std::clamp(x[i], 0, w), std::clamp(y[i], 0, h));
        }
    }
    enableOk(false);
}

void CImageCorRect::SetClip(bool on) { m_clipBox->setChecked(on); }

bool CImageCorRect::clip() const { return m_clipBox->isChecked(); }

int CImageCorRect::FindNearestCorner(QPoint image) const {
    int found = -1;
    // The reach shrinks on the screen more slowly than the page does: at scale 1 it is 10 pixels,
    // at scale 0.25 the limit is 400, which is 20 image pixels or 5 on the screen.
    double nearest = kReachSquared / scale();
    for (int i = 0; i < 4; ++i) {
        const QPoint d = m_corners[i] - image;
        const double squared = static_cast<double>(d.x()) * d.x() + static_cast<double>(d.y()) * d.y();
        if (squared < nearest) {
            nearest = squared;
            found = i;
        }
    }
    return found;
}

void CImageCorRect::moveCorner(int index, QPoint image) {
    if (index < 0 || index > 3) return;
    // A drag that leaves the image keeps the corner at its last position inside; it follows again
    // once the pointer is back.
    if (image.x() < 0 || image.y() < 0 || image.x() >= m_width || image.y() >= m_height) return;
    m_corners[index] = image;
    sourcePreview()->update();
}

// Works from m_input and not from the last result, so repeated corrections do not add up. Each
// early return comes before takeCorrection and enableOk, so a failure leaves the shown result and
// the OK button as they were.
bool CImageCorRect::Correct() {
    picture::WaitCursor wait;
    document::ScopedPict source, target;
    if (document::ConvertDibToPict(m_input, &source) != 1) return false;
    int x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = m_corners[i].x();
        y[i] = m_corners[i].y();
    }
    const int result = clip() ? perspectiveDistortionCorrectionAndCrop(&source, &target, x, y, input::kPageCropInset, 0)
                              : perspectiveDistortionCorrection(&source, &target, x, y);
    if (result != 1) return false;
    document::PackedDib dib = document::CreateDibFromPict(&target);
    if (dib.empty()) return false;
    takeCorrection(std::move(dib));
    enableOk(true);
    return true;
}

void CImageCorRect::paintSourceOverlay(QPainter& painter) {
    QPolygon outline;
    for (const QPoint& corner : m_corners) outline << previewPoint(corner);
    painter.setPen(QPen(kHandleOutline, 1));
    // Drawn before the brush is set, so the outline stays unfilled and the page shows through; the
    // handles then lie over its lines.
    painter.drawPolygon(outline);
    painter.setPen(QPen(kHandleOutline, 2));
    painter.setBrush(kHandleFill);
    for (const QPoint& p : outline)
        painter.drawRect(p.x() - kHandleHalf, p.y() - kHandleHalf, 2 * kHandleHalf + 1, 2 * kHandleHalf + 1);
}

void CImageCorRect::sourcePressed(QPoint point) { m_dragged = FindNearestCorner(imagePoint(point)); }

void CImageCorRect::sourceMoved(QPoint point) {
    const QPoint image = imagePoint(point);
    if (m_dragged >= 0) moveCorner(m_dragged, image);
    sourcePreview()->setCursor(m_dragged >= 0 || FindNearestCorner(image) >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
}

// ---- Barrel ------------------------------------------------------------------------------

CImageCorrection::CImageCorrection(QWidget* parent) : CameraCorrectionDialog(parent, "樽型補整", kBarrelBorder) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    m_slider = new QSlider(Qt::Horizontal, controls);
    m_slider->setRange(-kStrengthLimit, kStrengthLimit);
    m_slider->setValue(0);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_value = new QLineEdit(QStringLiteral("0"), controls);
    m_value->setReadOnly(true);
    m_value->setMaximumWidth(40);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { setStrength(value); });
    row->addWidget(new QLabel(QStringLiteral("-10"), controls));
    row->addWidget(m_slider, 1);
    row->addWidget(new QLabel(QStringLiteral("+10"), controls));
    row->addWidget(new QLabel(QString::fromUtf8("補正値:"), controls));
    row->addWidget(m_value);
    finishLayout(controls);
}

void CImageCorrection::SetImage(const document::PackedDib& dib) {
    CameraCorrectionDialog::SetImage(dib);
    // Without the blocker, setting the slider back to 0 would run setStrength and correct the new
    // page at once.
    QSignalBlocker block(m_slider);
    m_slider->setValue(0);
    m_strength = 0;
    m_value->setText(QStringLiteral("0"));
    enableOk(false);
}

// The strength is stored before the library runs, so a failed run is not repeated for the same
// value. Only the last value is skipped: going back from 3 to 0 runs a correction with 0.
void CImageCorrection::setStrength(int value) {
    m_value->setText(QString::number(value));
    if (value == m_strength) return;
    m_strength = value;
    if (m_slider->value() != value) {
        QSignalBlocker block(m_slider);
        m_slider->setValue(value);
    }
    picture::WaitCursor wait;
    document::ScopedPict source, target;
    if (document::ConvertDibToPict(m_input, &source) != 1) return;
    // Every run starts from the page as it came, over the whole page.
    const int region[4] = {0, 0, m_width, m_height};
    if (BarrelDistortionCorrection(&source, &target, value, region) == 1) {
        document::PackedDib dib = document::CreateDibFromPict(&target);
        if (!dib.empty()) takeCorrection(std::move(dib));
    }
    enableOk(true);
}

}  // namespace varnel
