/*
 * Runs the modal dialog that adds, deletes and proposes lines over a reduced picture of the page.
 * Edits go to m_session, while the dialog keeps the view: the divisor, the scroll offset in
 * reduced pixels and the reduced image. SetTarget comes before DoModal, since it loads the page
 * and begins the session; DoModal then resets the view. Clicks and proposals go through the
 * session and repaint the panel; OK saves the session and Cancel restores it.
 */
#include "ui/picture/aux_line_dialog.h"

#include <algorithm>
#include <array>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/picture/wait_cursor.h"

namespace varnel::picture {

namespace {

// The scales the spin steps through, largest picture first.
constexpr std::array kDivisorLadder{2, 4, 8, 12, 16};
// The drawing panel's size in pixels: room for a reduced A4 page at the
// opening scale.
constexpr int kPanelWidth = 360;
constexpr int kPanelHeight = 420;
// Scrolling moves this many page pixels a line step and a page step, so
// that one step covers the same part of the page at every scale.
constexpr int kLineStepPagePixels = 20;
constexpr int kPageStepPagePixels = 200;

}  // namespace

// Moves one rung whatever the size of the step: from 8, a step of 3 gives 12 and a step of -1
// gives 4. At either end, or for a divisor not on the ladder, the same value comes back, which
// stepScale takes as nothing to do.
int NextAuxLineDivisor(int divisor, int step) {
    const auto at = std::find(kDivisorLadder.begin(), kDivisorLadder.end(), divisor);
    if (at == kDivisorLadder.end() || step == 0) return divisor;
    if (step < 0) return at == kDivisorLadder.begin() ? divisor : *(at - 1);
    return at + 1 == kDivisorLadder.end() ? divisor : *(at + 1);
}

// The largest offset, in reduced pixels, that keeps the panel filled. A page 2480 wide at 1/4 is
// 620 pixels, which leaves 260 beyond a panel of 360; at 1/8 it is 310, fits, and gives 0.
int AuxLineScrollLimit(int pageSize, int divisor, int panelSize) {
    return std::max(0, pageSize / divisor - panelSize);
}

// Keeps the same page pixel at the panel's edge. On a page 3508 high, offset 100 at 1/4 is page
// pixel 400, so 50 at 1/8. The result may lie past the new limit, here 438 - 420 = 18;
// updateScrollBars then cuts it back.
int AuxLineOffsetAfterScale(int offset, int oldDivisor, int newDivisor, int pageSize, int panelSize) {
    if (pageSize / newDivisor <= panelSize) return 0;
    return oldDivisor * offset / newDivisor;
}

// The panel the reduced page, the lines and the area frame are drawn in;
// a released left button edits the lines.
class CHojyosen::Panel : public QWidget {
public:
    explicit Panel(CHojyosen& dialog) : QWidget(&dialog), m_dialog(dialog) {
        setObjectName(QStringLiteral("1323"));
        setFixedSize(kPanelWidth, kPanelHeight);
        setAutoFillBackground(true);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_dialog.paintPanel(painter);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_dialog.clicked(event->position().toPoint());
    }

private:
    CHojyosen& m_dialog;
};

// The scale "1/N", read-only, stepped by its arrows or the arrow keys: up
// shows the page larger.
class CHojyosen::ScaleBox : public QAbstractSpinBox {
public:
    ScaleBox(QWidget* parent, std::function<void(int)> stepped) : QAbstractSpinBox(parent), m_stepped(std::move(stepped)) {
        setObjectName(QStringLiteral("1028"));
        // Only typing is shut off; stepping still goes through stepBy.
        lineEdit()->setReadOnly(true);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    void showDivisor(int divisor) { lineEdit()->setText(QStringLiteral("1/%1").arg(divisor)); }
    // The sign turns because a larger picture means a smaller divisor: the up arrow at 1/8 sends
    // -1, which leads to 1/4.
    void stepBy(int steps) override { m_stepped(-steps); }

protected:
    // Both arrows stay live at the ends of the ladder, where a step changes nothing.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_stepped;
};

CHojyosen::CHojyosen(QWidget* parent, AreaEngine& engine) : QDialog(parent), m_session(engine) {
    setWindowTitle(QString::fromUtf8("補助線設定"));
    auto* layout = new QGridLayout(this);
    m_panel = new Panel(*this);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_vertical->setObjectName(QStringLiteral("1321"));
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_horizontal->setObjectName(QStringLiteral("1322"));
    for (QScrollBar* bar : {m_vertical, m_horizontal}) {
        // The picture follows the thumb once it is let go.
        bar->setTracking(false);
        // Captured by value, since the loop variable is gone when the signal arrives.
        const Qt::Orientation orientation = bar->orientation();
        connect(bar, &QScrollBar::valueChanged, this, [this, orientation](int value) { scrollTo(orientation, value); });
    }
    layout->addWidget(m_panel, 0, 0);
    layout->addWidget(m_vertical, 0, 1);
    layout->addWidget(m_horizontal, 1, 0);

    auto* side = new QVBoxLayout;
    auto* work = new QGroupBox(QString::fromUtf8("処理"), this);
    auto* workLayout = new QVBoxLayout(work);
    m_modes.addVertical = new QRadioButton(QString::fromUtf8("縦線作成(&V)"), work);
    m_modes.addHorizontal = new QRadioButton(QString::fromUtf8("横線作成(&H)"), work);
    m_modes.deleteVertical = new QRadioButton(QString::fromUtf8("縦線削除(&D)"), work);
    m_modes.deleteHorizontal = new QRadioButton(QString::fromUtf8("横線削除(&E)"), work);
    for (QRadioButton* button :
         {m_modes.addVertical, m_modes.addHorizontal, m_modes.deleteVertical, m_modes.deleteHorizontal})
        workLayout->addWidget(button);
    auto* proposeVertical = new QPushButton(QString::fromUtf8("縦線自動作成(&A)"), work);
    auto* proposeHorizontal = new QPushButton(QString::fromUtf8("横線自動作成(&B)"), work);
    for (QPushButton* button : {proposeVertical, proposeHorizontal}) {
        // Push buttons in a dialog are auto-default, so without this a focused one would take the
        // Enter key from OK.
        button->setAutoDefault(false);
        workLayout->addWidget(button);
    }
    connect(proposeVertical, &QPushButton::clicked, this, [this] { propose(true); });
    connect(proposeHorizontal, &QPushButton::clicked, this, [this] { propose(false); });
    side->addWidget(work);
    m_hideImage = new QCheckBox(QString::fromUtf8("画像非表示(&C)"), this);
    // A repaint is enough: paintPanel reads the box itself and the reduced image is kept.
    connect(m_hideImage, &QCheckBox::toggled, m_panel, qOverload<>(&QWidget::update));
    side->addWidget(m_hideImage);
    auto* scaleRow = new QHBoxLayout;
    auto* scaleLabel = new QLabel(QString::fromUtf8("縮尺(&S):"), this);
    m_scale = new ScaleBox(this, [this](int step) { stepScale(step); });
    scaleLabel->setBuddy(m_scale);
    scaleRow->addWidget(scaleLabel);
    scaleRow->addWidget(m_scale);
    side->addLayout(scaleRow);
    side->addStretch();
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(QString::fromUtf8("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    side->addWidget(buttons);
    layout->addLayout(side, 0, 2, 2, 1);
    // Ties the dialog to its layout's size, so the user cannot resize it around the fixed panel.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CHojyosen::~CHojyosen() = default;

QWidget* CHojyosen::panel() const { return m_panel; }

void CHojyosen::SetTarget(const RECT& area, int width, int height, const document::PackedDib& dib,
                          const FldAttr& attributes) {
    WaitCursor wait;
    // Kept apart from m_page, so that the scroll ranges hold even when the picture cannot be read.
    m_width = width;
    m_height = height;
    // An unreadable page shows no picture; its lines can still be edited.
    m_page.load(dib);
    m_session.begin(area, attributes);
}

int CHojyosen::DoModal() {
    // Every run opens at the same scale, at the top left and with the modes reset. This comes
    // before showDivisor, which builds the image and the bars from these values.
    m_divisor = kAuxLineOpeningDivisor;
    m_offset = {};
    m_modes.reset();
    showDivisor();
    return exec();
}

// Brings the scale text, the reduced image and the bars in line with m_divisor. Callers set
// m_divisor and m_offset first. The image is made once here, so that painting and scrolling only
// draw it.
void CHojyosen::showDivisor() {
    WaitCursor wait;
    m_scale->showDivisor(m_divisor);
    // The reduction averages its pixels; a 1-bit page becomes grey.
    ReductionChoice choice;
    choice.smooth = true;
    m_reduced = m_page.reduced(m_divisor, choice);
    updateScrollBars();
    m_panel->update();
}

void CHojyosen::stepScale(int step) {
    const int next = NextAuxLineDivisor(m_divisor, step);
    if (next == m_divisor) return;
    // Worked out while m_divisor still holds the old scale; with the new one set first, the offset
    // would not be converted.
    m_offset = {AuxLineOffsetAfterScale(m_offset.x(), m_divisor, next, m_width, m_panel->width()),
                AuxLineOffsetAfterScale(m_offset.y(), m_divisor, next, m_height, m_panel->height())};
    m_divisor = next;
    showDivisor();
}

void CHojyosen::updateScrollBars() {
    const struct {
        QScrollBar* bar;
        int page, panel, offset;
    } bars[] = {{m_horizontal, m_width, m_panel->width(), m_offset.x()},
                {m_vertical, m_height, m_panel->height(), m_offset.y()}};
    for (const auto& b : bars) {
        // Changing the range or the value can emit valueChanged, which would run scrollTo and
        // alter m_offset midway.
        const QSignalBlocker quiet(b.bar);
        // The range goes in before the value, because a bar cuts its value to the range it has at
        // that moment.
        b.bar->setRange(0, AuxLineScrollLimit(b.page, m_divisor, b.panel));
        // At 1/8 a line step is 20 / 8 = 2 reduced pixels and a page step 25. Even at 1/16 a line
        // step is still 1; a divisor above 20 would make it 0.
        b.bar->setSingleStep(kLineStepPagePixels / m_divisor);
        b.bar->setPageStep(kPageStepPagePixels / m_divisor);
        b.bar->setValue(b.offset);
    }
    // The bar's range limits the offsets.
    m_offset = {m_horizontal->value(), m_vertical->value()};
}

void CHojyosen::scrollTo(Qt::Orientation orientation, int value) {
    const QPoint before = m_offset;
    if (orientation == Qt::Horizontal) m_offset.setX(value);
    else m_offset.setY(value);
    // Repaints only when the offset really moved.
    if (m_offset != before) m_panel->update();
}

void CHojyosen::clicked(QPoint at) {
    // From panel to page pixels: a click at (10, 20) with offset (30, 40) at 1/8 is page point
    // (320, 480). Points therefore fall on multiples of the divisor.
    const QPoint page = (at + m_offset) * m_divisor;
    if (m_session.click(mode(), page.x(), page.y(), m_divisor)) m_panel->update();
}

void CHojyosen::paintPanel(QPainter& painter) const {
    // Drawn at minus the offset, so that the scrolled-to pixel lands in the panel's corner. The
    // lines follow with the same divisor and offset, to lie on top and match the picture.
    if (!m_hideImage->isChecked() && !m_reduced.isNull()) painter.drawImage(-m_offset, m_reduced);
    m_session.paint(painter, m_divisor, m_offset);
}

void CHojyosen::propose(bool vertical) {
    if (m_session.propose(vertical)) m_panel->update();
}

void CHojyosen::accept() {
    WaitCursor wait;
    const bool changed = m_session.save();
    // Frees the image while the dialog is closed; the next DoModal makes it anew.
    m_reduced = {};
    QDialog::accept();
    // Called after the dialog has closed, and only when the save reports a change and a callback
    // is set.
    if (changed && m_linesChanged) m_linesChanged();
}

// Escape and the window's close button end here too, so they also restore the session.
void CHojyosen::reject() {
    WaitCursor wait;
    m_session.restore();
    m_reduced = {};
    QDialog::reject();
}

}  // namespace varnel::picture
