/*
 * Two dialogs that correct a page while showing it before and after, with one zoom and one offset
 * shared by both previews. The common base keeps the page as it came in m_before and the latest
 * correction in m_after; each correction starts again from m_before, so changes do not add up. One
 * dialog turns slider positions straight into colour values; the other first has shake and defocus
 * analysed and runs the restoration from the event loop. SetImage has to succeed before exec, and
 * a derived constructor has to call finishLayout, which creates the OK button that enableOk uses.
 */
#include "ui/dialogs/colour_correction_dialogs.h"

#include <algorithm>
#include <cmath>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "document/dib_pict.h"      // for ConvertDibToPict, CreateDibFromPict, ScopedPict
#include "ui/picture/dib_region.h"  // for dibBitCount
#include "ui/picture/page_image.h"  // for imageOfDib
#include "ui/picture/wait_cursor.h"

namespace varnel {

namespace {

// Each preview's client area, pixels.
constexpr int kPreviewSide = 320;
// The zoom steps of "+" and "-", below the page's own size.
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0};
constexpr double kActualSize = 1.0;
// The wheel scrolls the previews this far per notch, pixels.
constexpr int kWheelStep = 40;
constexpr int kWheelNotch = 120;  // angle delta of one notch

// ---- Manual colour correction ----

struct ColourSlider {
    const char* label;
    int maximum;
    int tick;
    // The position that means no change, subtracted before a value is passed on: red at 300 gives
    // 45. Noise is passed on without this.
    int neutral;
    const char* low;
    const char* high;
};
// In the order of CDlgModifyManual::Slider.
constexpr ColourSlider kColourSliders[] = {
    {"コントラスト", 200, 10, 100, "弱い", "強い"},
    {"輝度", 200, 10, 100, "暗い", "明るい"},
    {"彩度", 200, 10, 100, "薄い", "暗い"},
    {"ぼかし", 200, 10, 100, "ぼかす", "はっきり"},
    {"色相", 360, 18, 180, "-180", "180"},
    {"赤", 510, 25, 255, "弱い", "強い"},
    {"緑", 510, 25, 255, "弱い", "強い"},
    {"青", 510, 25, 255, "弱い", "強い"},
    {"ノイズ除去", 10, 1, 0, "なし", "あり"},
};
// Contrast, brightness, saturation and sharpness move 10 per slider step.
constexpr int kToneValuePerStep = 10;
constexpr char kTextNotColourForManual[] =
    " この画像は256色、フルカラー画像ではないので色合い手動補整を行うことができません。";

// ---- Shake and defocus ----

struct ShakeSlider {
    const char* label;
    int maximum;
    int tick;
    const char* low;
    const char* middle;
    const char* high;
};
// In the order of CDlgModifyTebure::Slider.
constexpr ShakeSlider kShakeSliders[] = {
    {"手ぶれ幅", 20, 1, "なし", "標準", "最大"},
    {"手ぶれ方向", 360, 36, "0", "180", "360"},
    {"ピンぼけ幅", 20, 1, "", "", ""},
    {"全体の強弱", 10, 1, "0", "5", "10"},
};
constexpr int kNeutralShakeSlider = 10;
constexpr char kShakeTitle[] = "手ぶれ・ピンぼけ補整";
constexpr char kTextNotFullColour[] =
    " この画像はフルカラー画像ではないので手ぶれ・ピンぼけの補整を行うことができません。";
constexpr char kTextAnalysisNotColour[] =
    "この画像は24ビット画像ではないので手ぶれ・ピンぼけの解析を行うことができません。";
constexpr char kTextAnalysisTooSmall[] =
    "この画像は画像サイズが小さいので手ぶれ・ピンぼけの解析を行うことができません。";
constexpr char kTextAnalysisFailed[] = "手ぶれ・ピンぼけの解析を行うことができませんでした。";
constexpr char kTextCorrectionNotColour[] =
    "この画像は24ビット画像ではないので手ぶれ・ピンぼけの補整を行うことができません。";
constexpr char kTextCorrectionFailed[] = "手ぶれ・ピンぼけの補整を行うことができませんでした。";
constexpr char kTextOpeningStopped[] = "この画像は手ぶれ・ピンぼけの解析を行うことができません。";
constexpr char kTextAnalysing[] = "手ぶれ・ピンぼけ解析中";
constexpr char kTextPreparing[] = "手ぶれ・ピンぼけ処理準備中";
constexpr char kTextTooBlurred[] = "この画像は手ぶれ幅、ピンぼけの量が大きすぎる為、補整の効果は期待できません。";
constexpr char kTextNoBlur[] = "この画像はほとんど手ぶれ幅、ピンぼけの量がありません。";
constexpr char kTextSomeEffect[] = "この画像はある程度の補整の効果が得られると予想します。";
// Blur beyond which a restoration cannot help: 0.75 % of the longer side
// of a page above 533 pixels, else 4 pixels (shake plus twice the defocus).
constexpr int kSmallPageSide = 533;
// 2000 pixels give a limit of 15. At 533 the result is just under 4, so the two rules meet without
// a jump.
constexpr double kBlurLimitPerSide = 0.0075;
constexpr double kSmallPageBlurLimit = 4.0;

// The percentage box of the shake analysis and restoration, over the
// dialog; Cancel asks the library to stop.
class ShakeProgressBox {
public:
    // A minimum duration of 0 and the first setValue bring the box up at once, and with auto-close
    // and auto-reset off, reaching 100 does not hide it. Being modal, it handles pending events
    // inside setValue, which is how a click on Cancel arrives while the library is working.
    ShakeProgressBox(QWidget* parent, const char* text)
        : m_box(QString::fromUtf8(text), QString::fromUtf8("ｷｬﾝｾﾙ"), 0, 100, parent) {
        m_box.setWindowTitle(QString::fromUtf8(kShakeTitle));
        m_box.setWindowModality(Qt::WindowModal);
        m_box.setMinimumDuration(0);
        m_box.setAutoClose(false);
        m_box.setAutoReset(false);
        m_box.setValue(0);
    }
    // Percentages outside 0..100 stop the library.
    document::ShakeProgress progress() {
        // Returning true stops the library. setValue comes before wasCanceled, since a click is
        // noticed while it handles events. The callback holds this box by pointer, so the box has
        // to outlive the call it is passed to.
        return [this](int percent) {
            if (percent < 0 || percent > 100) return true;
            m_box.setValue(percent);
            return m_box.wasCanceled();
        };
    }

private:
    QProgressDialog m_box;
};

// A slider of both dialogs: whole steps over 0..maximum with ticks, which
// reports only when the thumb is released or a step is taken, so that the
// picture is corrected once per change.
QSlider* makeStepSlider(QWidget* parent, int maximum, int tick, const char* label) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, maximum);
    slider->setTickInterval(tick);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTracking(false);
    slider->setAccessibleName(QString::fromUtf8(label));
    return slider;
}

}  // namespace

// One preview: the page at the dialog's zoom, centred when it is smaller
// than the preview, else shown from the dialog's offset.
class BeforeAfterDialog::Preview : public QWidget {
public:
    // The image is a reference to the dialog's member, so assigning a new picture there and
    // calling refresh() is enough to show it.
    Preview(BeforeAfterDialog& dialog, const QImage& image) : QWidget(&dialog), m_dialog(dialog), m_image(image) {
        setFixedSize(kPreviewSide, kPreviewSide);
    }
    QSize shownSize() const {
        return {static_cast<int>(m_dialog.m_width * m_dialog.m_zoom),
                static_cast<int>(m_dialog.m_height * m_dialog.m_zoom)};
    }
    bool scrollable() const {
        const QSize shown = shownSize();
        return shown.width() > width() || shown.height() > height();
    }
    void refresh() {
        // scrollTo refreshes during a drag as well, and the closed hand has to survive that.
        if (!m_dragging) setCursor(scrollable() ? Qt::OpenHandCursor : Qt::ArrowCursor);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const QSize shown = shownSize();
        // Each axis is placed by itself: 200 shown pixels start at 60 to sit in the middle of 320,
        // while a wider page starts at minus the offset.
        const int x = shown.width() <= width() ? (width() - shown.width()) / 2 : -m_dialog.m_offset.x();
        const int y = shown.height() <= height() ? (height() - shown.height()) / 2 : -m_dialog.m_offset.y();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(x, y), shown), m_image);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !scrollable()) return;
        m_dragging = true;
        m_dragStart = event->position().toPoint();
        m_offsetAtStart = m_dialog.m_offset;
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Measured from where the drag began, not from the last event, so going past an edge loses
        // nothing: dragging back brings the same spot under the pointer. Moving right by 30 lowers
        // the offset by 30.
        if (m_dragging) m_dialog.scrollTo(m_offsetAtStart - (event->position().toPoint() - m_dragStart));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !m_dragging) return;
        m_dragging = false;
        refresh();
    }
    void wheelEvent(QWheelEvent* event) override {
        if (!scrollable()) return;
        // Multiplied before dividing, so a partial notch of 30 still scrolls 10 pixels. A full
        // notch up (120) lowers the vertical offset by 40.
        m_dialog.scrollTo(m_dialog.m_offset - QPoint(0, event->angleDelta().y() * kWheelStep / kWheelNotch));
    }

private:
    BeforeAfterDialog& m_dialog;
    const QImage& m_image;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_offsetAtStart;
};

// Takes the first step strictly above the zoom, so 0.32 goes to 0.5; 0 says there is none.
double BeforeAfterDialog::zoomInStep(double zoom) {
    for (double step : kZoomSteps)
        if (step > zoom) return step;
    return 0;
}

// Steps are tried from the largest down: 0.6 goes to 0.5. At or below the smallest step the fit
// scale is the last stop: with a fit scale of 0.16, a zoom of 0.25 goes to 0.16, and from there 0
// says there is nothing lower.
double BeforeAfterDialog::zoomOutStep(double zoom, double fitScale) {
    for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step)
        if (zoom > *step) return *step;
    return zoom > fitScale ? fitScale : 0;
}

// Makes the previews and zoom buttons but places nothing; a derived constructor builds its own
// controls and then passes them to finishLayout.
BeforeAfterDialog::BeforeAfterDialog(QWidget* parent, const char* title, Tell tell)
    : QDialog(parent), m_tell(std::move(tell)) {
    setWindowTitle(QString::fromUtf8(title));
    setModal(true);
    m_beforePreview = new Preview(*this, m_beforeImage);
    m_afterPreview = new Preview(*this, m_afterImage);
    const auto button = [this](const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        // updateZoomButtons gives these buttons the focus; as auto-default buttons they would then
        // take Enter away from OK.
        b->setAutoDefault(false);
        return b;
    };
    m_zoomIn = button("+");
    m_zoomOut = button("-");
    m_actualSize = button("100%表示");
    m_fit = button("フィット表示");
    connect(m_zoomIn, &QPushButton::clicked, this, [this] {
        if (const double z = zoomInStep(m_zoom); z > 0) changeZoom(z, false);
    });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] {
        const double z = zoomOutStep(m_zoom, m_fitScale);
        // This button enters fit mode only through the last stop below the smallest step. With a
        // fit scale of 0.5, going from 0.75 to 0.5 is an ordinary step and leaves fit mode off.
        // The exact comparison works because z is a copy of m_fitScale at that last stop.
        if (z > 0) changeZoom(z, z == m_fitScale && m_zoom <= kZoomSteps[0]);
    });
    connect(m_actualSize, &QPushButton::clicked, this, [this] {
        if (m_zoom == kActualSize) return;
        changeZoom(kActualSize, false);
        m_fit->setFocus();
    });
    connect(m_fit, &QPushButton::clicked, this, [this] {
        if (!m_fitMode) changeZoom(m_fitScale, true);
    });
}

void BeforeAfterDialog::finishLayout(QWidget* controls) {
    auto* layout = new QVBoxLayout(this);
    auto* previews = new QHBoxLayout;
    for (auto [title, preview] : {std::pair{"処理前", m_beforePreview}, std::pair{"処理後", m_afterPreview}}) {
        auto* frame = new QGroupBox(QString::fromUtf8(title), this);
        auto* inside = new QVBoxLayout(frame);
        inside->addWidget(preview);
        previews->addWidget(frame);
    }
    layout->addLayout(previews);
    auto* zoomRow = new QHBoxLayout;
    for (QPushButton* b : {m_zoomIn, m_zoomOut, m_actualSize, m_fit}) zoomRow->addWidget(b);
    zoomRow->addStretch(1);
    auto* reset = new QPushButton(QString::fromUtf8("初期値に戻す"), this);
    reset->setAutoDefault(false);
    // resetValues is the derived dialog's. showUncorrected then drops m_after, so the picture
    // agrees with the sliders again.
    connect(reset, &QPushButton::clicked, this, [this] {
        resetValues();
        showUncorrected();
    });
    zoomRow->addWidget(reset);
    layout->addLayout(zoomRow);
    layout->addWidget(controls);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString::fromUtf8("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_ok->setEnabled(false);
}

bool BeforeAfterDialog::setupPreviews(const document::PackedDib& dib) {
    m_before = dib;
    m_beforeImage = picture::imageOfDib(dib);
    if (m_beforeImage.isNull()) return false;
    m_bitsPerPixel = picture::dibBitCount(dib);
    m_width = m_beforeImage.width();
    m_height = m_beforeImage.height();
    // The smaller ratio lets both sides fit: 2000 by 1000 gives 0.16. The cap at 1.0 keeps a small
    // page from being enlarged.
    m_fitScale = std::min({kActualSize, static_cast<double>(kPreviewSide) / m_width,
                           static_cast<double>(kPreviewSide) / m_height});
    m_offset = {};
    showUncorrected();
    changeZoom(m_fitScale, true);
    return true;
}

void BeforeAfterDialog::enableOk(bool on) { m_ok->setEnabled(on); }

void BeforeAfterDialog::showAfter(document::PackedDib corrected) {
    m_afterImage = picture::imageOfDib(corrected);
    m_after = std::move(corrected);
    m_afterPreview->refresh();
}

void BeforeAfterDialog::showUncorrected() {
    // An empty m_after stands for no correction; accept() then returns m_before.
    m_after = {};
    m_afterImage = m_beforeImage;
    m_afterPreview->refresh();
}

void BeforeAfterDialog::accept() {
    m_result = m_after.empty() ? m_before : m_after;
    QDialog::accept();
}

// The centre of what the previews show stays where it was on the page.
void BeforeAfterDialog::changeZoom(double zoom, bool fit) {
    const double old = m_zoom;
    const bool wasScrolling[2] = {m_width * old > kPreviewSide, m_height * old > kPreviewSide};
    const double shown[2] = {m_width * zoom, m_height * zoom};
    int offset[2] = {m_offset.x(), m_offset.y()};
    for (int axis = 0; axis < 2; ++axis) {
        const double half = kPreviewSide / 2.0;
        // The page point in the middle is (160 + offset) / old; scaled to the new zoom, less half
        // a preview, it gives the new offset. From 0.5 to 1.0 with offset 100 that is 2 * 260 -
        // 160 = 360. An axis that did not scroll starts from the middle of the page, 340 for 1000
        // shown pixels. The division is reached only when the page was larger than the preview, so
        // old is not 0 there.
        offset[axis] = static_cast<int>(wasScrolling[axis] ? zoom / old * (half + offset[axis]) - half
                                                           : (shown[axis] - kPreviewSide) / 2);
    }
    // Set before scrollTo, which takes its limits from the new zoom; the negative offsets of a
    // page smaller than the preview become 0 there.
    m_zoom = zoom;
    m_fitMode = fit;
    scrollTo(QPoint(offset[0], offset[1]));
    updateZoomButtons();
}

void BeforeAfterDialog::scrollTo(QPoint offset) {
    // The range is what sticks out of the preview: 1000 pixels at 0.5 allow offsets from 0 to 180,
    // and an axis that fits allows just 0. Both previews use the one offset, so they move
    // together.
    const int spareX = std::max(0, static_cast<int>(m_width * m_zoom) - kPreviewSide);
    const int spareY = std::max(0, static_cast<int>(m_height * m_zoom) - kPreviewSide);
    m_offset = QPoint(std::clamp(offset.x(), 0, spareX), std::clamp(offset.y(), 0, spareY));
    m_beforePreview->refresh();
    m_afterPreview->refresh();
}

void BeforeAfterDialog::updateZoomButtons() {
    // A button that has the focus may be disabled here, so the focus moves to one that is still
    // usable; between the two ends of the zoom, outside fit mode, it stays where it is.
    QPushButton* focus = nullptr;
    if (m_zoom >= kActualSize) {
        m_actualSize->setEnabled(false);
        m_zoomIn->setEnabled(false);
        m_zoomOut->setEnabled(true);
        m_fit->setEnabled(true);
        focus = m_zoomOut;
    } else if (m_zoom <= m_fitScale) {
        m_actualSize->setEnabled(true);
        m_zoomIn->setEnabled(true);
        m_zoomOut->setEnabled(false);
        m_fit->setEnabled(true);
        focus = m_zoomIn;
    } else {
        for (QPushButton* b : {m_zoomIn, m_zoomOut, m_actualSize, m_fit}) b->setEnabled(true);
    }
    // Comes after the zoom cases and overrides them. On a small page the fit scale is 1.0, so the
    // actual-size button is off as well and the focus goes to m_zoomOut.
    if (m_fitMode) {
        m_fit->setEnabled(false);
        focus = m_actualSize->isEnabled() ? m_actualSize : m_zoomOut;
    }
    if (focus != nullptr && focus->isEnabled()) focus->setFocus();
}

// ---- "手動補整" ----------------------------------------------------------------------------

CDlgModifyManual::CDlgModifyManual(QWidget* parent, Tell tell) : BeforeAfterDialog(parent, "手動補整", std::move(tell)) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    struct Group {
        const char* title;
        std::initializer_list<Slider> sliders;
    };
    const Group groups[] = {{"明度", {kContrast, kBrightness}},
                            {"カラー", {kSaturation, kHue, kRed, kGreen, kBlue}},
                            {"シャープネス", {kSharpness, kNoise}}};
    for (const Group& group : groups) {
        auto* box = new QGroupBox(QString::fromUtf8(group.title), controls);
        auto* grid = new QGridLayout(box);
        int line = 0;
        // The index names the slider in both m_sliders and kColourSliders, so the order on screen
        // is free to differ from that of the enum.
        for (Slider index : group.sliders) {
            const ColourSlider& s = kColourSliders[index];
            QSlider* slider = makeStepSlider(box, s.maximum, s.tick, s.label);
            connect(slider, &QSlider::valueChanged, this, [this, index](int value) { moveSlider(index, value); });
            m_sliders[index] = slider;
            grid->addWidget(new QLabel(QString::fromUtf8(s.label), box), line, 0);
            grid->addWidget(new QLabel(QString::fromUtf8(s.low), box), line, 1);
            grid->addWidget(slider, line, 2);
            grid->addWidget(new QLabel(QString::fromUtf8(s.high), box), line, 3);
            ++line;
        }
        row->addWidget(box);
    }
    // Before resetValues, which needs the OK button in place.
    finishLayout(controls);
    resetValues();
}

bool CDlgModifyManual::SetImage(const document::PackedDib& dib) {
    if (!setupPreviews(dib) || m_bitsPerPixel < 8) {
        m_tell(kTextNotColourForManual);
        return false;
    }
    resetValues();
    return true;
}

void CDlgModifyManual::resetValues() {
    enableOk(false);
    for (int i = 0; i < kSliderCount; ++i) {
        m_positions[i] = kColourSliders[i].neutral;
        // Without the blocker each changed slider would come back through moveSlider and correct
        // the page. m_positions is set with the sliders, so that the next move is the one
        // difference moveSlider finds.
        QSignalBlocker block(m_sliders[i]);
        m_sliders[i]->setValue(m_positions[i]);
    }
    m_values = {};
}

// Serves the slider's signal as well as a direct call, whose position is clamped to the slider's
// range. The sliders are then compared with m_positions, so a position that did not change causes
// no correction.
void CDlgModifyManual::moveSlider(int index, int position) {
    if (index < 0 || index >= kSliderCount) return;
    {
        QSignalBlocker block(m_sliders[index]);
        m_sliders[index]->setValue(std::clamp(position, 0, kColourSliders[index].maximum));
    }
    // The first slider that moved takes its value; the page as it came
    // then gets all nine.
    for (int i = 0; i < kSliderCount; ++i) {
        const int p = m_sliders[i]->value();
        if (p == m_positions[i]) continue;
        m_positions[i] = p;
        const int fromNeutral = p - kColourSliders[i].neutral;
        switch (static_cast<Slider>(i)) {
        // 110 on the contrast slider passes (110 - 100) * 10 = 100; the four tone values run from
        // -1000 to 1000.
        case kContrast: m_values.contrast = fromNeutral * kToneValuePerStep; break;
        case kBrightness: m_values.brightness = fromNeutral * kToneValuePerStep; break;
        case kSaturation: m_values.saturation = fromNeutral * kToneValuePerStep; break;
        case kSharpness: m_values.sharpness = fromNeutral * kToneValuePerStep; break;
        case kHue: m_values.hue = fromNeutral; break;
        case kRed: m_values.red = fromNeutral; break;
        case kGreen: m_values.green = fromNeutral; break;
        case kBlue: m_values.blue = fromNeutral; break;
        // No neutral point is subtracted here: positions 0 to 10 become 1 to 11.
        case kNoise: m_values.noise = p + 1; break;
        case kSliderCount: break;
        }
        apply();
        return;
    }
}

// Converts m_before afresh each time and adjusts that copy. When either conversion gives nothing,
// the picture shown last stays on view.
void CDlgModifyManual::apply() {
    enableOk(true);
    picture::WaitCursor wait;
    document::ScopedPict page;
    if (document::ConvertDibToPict(m_before, &page) != 1) return;
    document::ApplyColourAdjustments(page, m_values);
    document::PackedDib corrected = document::CreateDibFromPict(&page);
    if (!corrected.empty()) showAfter(std::move(corrected));
}

// ---- "手ぶれ・ピンぼけ補整" ---------------------------------------------------------------

CDlgModifyTebure::CDlgModifyTebure(QWidget* parent, Tell tell)
    : BeforeAfterDialog(parent, kShakeTitle, std::move(tell)) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    // Each slider takes two grid rows, the slider itself at 2 * i and its three captions below at
    // 2 * i + 1.
    for (int i = 0; i < kSliderCount; ++i) {
        const ShakeSlider& s = kShakeSliders[i];
        QSlider* slider = makeStepSlider(controls, s.maximum, s.tick, s.label);
        connect(slider, &QSlider::valueChanged, this, [this] { sliderMoved(); });
        m_sliders[i] = slider;
        grid->addWidget(new QLabel(QString::fromUtf8(s.label), controls), 2 * i, 0);
        grid->addWidget(slider, 2 * i, 1, 1, 3);
        grid->addWidget(new QLabel(QString::fromUtf8(s.low), controls), 2 * i + 1, 1, Qt::AlignLeft);
        grid->addWidget(new QLabel(QString::fromUtf8(s.middle), controls), 2 * i + 1, 2, Qt::AlignHCenter);
        grid->addWidget(new QLabel(QString::fromUtf8(s.high), controls), 2 * i + 1, 3, Qt::AlignRight);
    }
    m_direction = new QLabel(QString::fromUtf8("180°"), controls);
    grid->addWidget(m_direction, 2 * kDirection, 4);
    row->addLayout(grid, 1);
    auto* information = new QGroupBox(QString::fromUtf8("手ぶれ・ピンぼけ情報"), controls);
    auto* inside = new QVBoxLayout(information);
    m_assessment = new QLabel(information);
    m_assessment->setWordWrap(true);
    inside->addWidget(m_assessment);
    row->addWidget(information, 1);
    // The sliders get their values in exec(), once the analysis has given a direction.
    finishLayout(controls);
}

bool CDlgModifyTebure::SetImage(const document::PackedDib& dib) {
    // Exactly 24 bits here, unlike the manual dialog, which takes 8 and more.
    if (!setupPreviews(dib) || m_bitsPerPixel != 24) {
        m_tell(kTextNotFullColour);
        return false;
    }
    return true;
}

QString CDlgModifyTebure::assessment() const { return m_assessment->text(); }

// The analysis runs before the dialog is shown, and each outcome but kDone returns Rejected
// without opening it. SetImage has to come first, since m_before and the page size are used here.
int CDlgModifyTebure::exec() {
    {
        ShakeProgressBox box(parentWidget(), kTextAnalysing);
        document::ScopedPict page;
        // Stays so when the conversion fails, which is then reported as a failed analysis.
        document::ShakeResult result = document::ShakeResult::kFailed;
        if (document::ConvertDibToPict(m_before, &page) == 1)
            result = document::AnalyseShake(page, m_analysis, box.progress());
        switch (result) {
        case document::ShakeResult::kDone: break;
        case document::ShakeResult::kStopped: return QDialog::Rejected;
        case document::ShakeResult::kNotColour: m_tell(kTextAnalysisNotColour); return QDialog::Rejected;
        case document::ShakeResult::kTooSmall: m_tell(kTextAnalysisTooSmall); return QDialog::Rejected;
        case document::ShakeResult::kFailed: m_tell(kTextAnalysisFailed); return QDialog::Rejected;
        }
    }
    // A page of 3000 by 2000 has a limit of 22.5; a shake of 10 and a defocus of 5 make 20, so the
    // text promises some effect.
    const double side = std::max(m_width, m_height);
    const double limit = side > kSmallPageSide ? side * kBlurLimitPerSide : kSmallPageBlurLimit;
    const double blur = m_analysis.shake + 2 * m_analysis.defocus;
    m_assessment->setText(QString::fromUtf8(blur > limit ? kTextTooBlurred : blur == 0 ? kTextNoBlur : kTextSomeEffect));
    resetValues();
    // Both sets start equal, so that m_previous holds valid positions before a slider has moved.
    std::copy(std::begin(m_current), std::end(m_current), std::begin(m_previous));
    m_busy = false;
    // The opening run, once the dialog is up.
    QMetaObject::invokeMethod(this, [this] { runCorrection(true); }, Qt::QueuedConnection);
    return QDialog::exec();
}

void CDlgModifyTebure::resetValues() {
    enableOk(false);
    // Shake and defocus go to the middle, strength to 0, and the direction to the analysed one,
    // cut to whole degrees.
    setSliders({kNeutralShakeSlider, static_cast<int>(m_analysis.direction), kNeutralShakeSlider, 0});
}

void CDlgModifyTebure::setSliders(const int (&positions)[kSliderCount]) {
    for (int i = 0; i < kSliderCount; ++i) {
        m_current[i] = positions[i];
        // Blocked, so that setting the sliders from code starts no run.
        QSignalBlocker block(m_sliders[i]);
        m_sliders[i]->setValue(positions[i]);
    }
    showDirection();
}

void CDlgModifyTebure::showDirection() { m_direction->setText(QString::fromUtf8("%1°").arg(m_current[kDirection])); }

document::ShakeValues CDlgModifyTebure::libraryValues() const {
    return document::ShakeFromSliders(m_width, m_height, m_analysis, m_current[kShake], m_current[kDirection],
                                      m_current[kDefocus]);
}

void CDlgModifyTebure::sliderMoved() {
    // A change during a run goes back: the run works with the values it started with.
    if (m_busy) {
        // m_current still holds the values of the run, so setting the sliders from it puts the
        // moved thumb back.
        const int current[kSliderCount] = {m_current[0], m_current[1], m_current[2], m_current[3]};
        setSliders(current);
        return;
    }
    int positions[kSliderCount];
    for (int i = 0; i < kSliderCount; ++i) positions[i] = m_sliders[i]->value();
    if (std::equal(std::begin(positions), std::end(positions), std::begin(m_current))) return;
    // Queued, so the run begins after this handler has returned and sees the m_current set below.
    QMetaObject::invokeMethod(this, [this] { runCorrection(false); }, Qt::QueuedConnection);
    // The old positions have to be saved before the next line overwrites them; a failed run
    // returns to m_previous.
    std::copy(std::begin(m_current), std::end(m_current), std::begin(m_previous));
    std::copy(std::begin(positions), std::end(positions), std::begin(m_current));
    enableOk(m_current[kStrength] != 0);
    showDirection();
}

void CDlgModifyTebure::runCorrection(bool opening) {
    // Set for the whole run: the progress box handles events, so sliderMoved could be called in
    // the middle of it.
    m_busy = true;
    const document::ShakeValues values = libraryValues();
    const int strength = m_current[kStrength];
    // With nothing to restore the library is not called and the page is shown as it came.
    if (strength == 0 || values.none()) {
        showUncorrected();
    } else {
        document::ScopedPict page;
        document::ShakeResult result = document::ShakeResult::kFailed;
        {
            // The braces take the box down before a message appears or the dialog closes.
            ShakeProgressBox box(this, kTextPreparing);
            if (document::ConvertDibToPict(m_before, &page) == 1)
                result = document::RestoreShake(page, values, strength, box.progress());
        }
        document::PackedDib corrected;
        if (result == document::ShakeResult::kDone) {
            corrected = document::CreateDibFromPict(&page);
            // A picture that cannot be converted back counts as a failed run.
            if (corrected.empty()) result = document::ShakeResult::kFailed;
        }
        // A stop during the opening run closes the whole dialog. m_busy is cleared here because
        // this path returns before the end of the method.
        if (result == document::ShakeResult::kStopped && opening) {
            m_tell(kTextOpeningStopped);
            m_busy = false;
            reject();
            return;
        }
            if (result == document::ShakeResult::kDone) {
            showAfter(std::move(corrected));
        } else {
            // A failed or stopped run leaves the sliders and the page as they were before it.
            if (result == document::ShakeResult::kNotColour) m_tell(kTextCorrectionNotColour);
            else if (result != document::ShakeResult::kStopped) m_tell(kTextCorrectionFailed);
            // The picture on the right was not replaced, so it fits the restored positions again.
            const int previous[kSliderCount] = {m_previous[0], m_previous[1], m_previous[2], m_previous[3]};
            setSliders(previous);
        }
    }
    enableOk(true);
    m_busy = false;
}

}  // namespace varnel
