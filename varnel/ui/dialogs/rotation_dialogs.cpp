/*
 * Builds the two windows for straightening a page by hand and turns what the user points at into a
 * column or a direction. For a spread, the page is shrunk once into a preview; the preview widget
 * passes pointer positions to the dialog, which checks and stores them, and the next paint reads
 * them back. SetImage has to come before that dialog is shown, since it sizes the widget and
 * centres the line. The manual rotation window turns nothing itself: one callback does the
 * rotation and decides whether the window may close, a second tells the owner that it has closed.
 */
#include "ui/dialogs/rotation_dialogs.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "document/dib_pict.h"      // for ConvertDibToPict, ScopedPict
#include "idrava_result.h"          // for kIdravaOk
#include "idrava_transform.h"       // for the shrinking of the preview
#include "ui/picture/page_image.h"  // for imageOfPict
#include "ui/picture/wait_cursor.h"

namespace varnel {

namespace {

// Derived from the divisor that pageColumn multiplies by, so picture and column keep one scale: 1
// / 16 = 0.0625.
constexpr double kPreviewFactor = 1.0 / CSkewDlg::kPreviewDivisor;
const QColor kTrackingColour(0, 255, 0);
const QColor kReferenceColour(0, 255, 255);

// The page shrunk for the preview: a bilevel page becomes gray so that its
// text stays visible at a sixteenth.
QImage makePreview(const document::PackedDib& dib) {
    picture::WaitCursor wait;
    document::ScopedPict page, shrunk;
    // Success is the value 1 here but kIdravaOk for the shrinking; a failure of either gives a
    // null image, which SetImage accepts.
    if (document::ConvertDibToPict(dib, &page) != 1) return {};
    const int result = page.bitsPerPixel == 1 ? MakeShrink8BitPictFrom1BitPict(&page, &shrunk, kPreviewFactor)
                                              : MakeShrinkImageFromPict(&page, &shrunk, kPreviewFactor, 1);
    if (result != kIdravaOk) return {};
    return picture::imageOfPict(shrunk, true);
}

}  // namespace

// The preview with its two lines; the pointer over it moves the tracking
// line and a click places the reference line.
class CSkewDlg::Preview : public QWidget {
public:
    // Without mouse tracking Qt reports moves only while a button is held, and the green line
    // would not follow a free pointer.
    explicit Preview(CSkewDlg& dialog) : QWidget(&dialog), m_dialog(dialog) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_dialog.m_preview);
        const int height = m_dialog.m_preview.height();
        if (m_dialog.m_trackX > 0) {
            painter.setPen(kTrackingColour);
            painter.drawLine(m_dialog.m_trackX, 0, m_dialog.m_trackX, height);
        }
        // Drawn last, so the reference line stays visible where both lines share a column.
        painter.setPen(kReferenceColour);
        painter.drawLine(m_dialog.m_nRefX, 0, m_dialog.m_nRefX, height);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        m_dialog.trackPointer(p.x(), p.y());
        // While a button is held Qt also sends moves from outside the widget, so the cursor must
        // be set back there; trackPointer ignores such points and the green line keeps its last
        // column.
        setCursor(rect().contains(p) ? Qt::CrossCursor : Qt::ArrowCursor);
        update();
    }
    // The line is placed on release, so a press that is dragged out of the preview and let go
    // there changes nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint p = event->position().toPoint();
        m_dialog.placeReference(p.x(), p.y());
        update();
    }

private:
    CSkewDlg& m_dialog;
};

CSkewDlg::CSkewDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("見開き傾き補正"));
    setModal(true);
    // The preview in an etched frame, the two buttons beside it.
    auto* row = new QHBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_previewWidget = new Preview(*this);
    frameLayout->addWidget(m_previewWidget);
    row->addWidget(frame, 0, Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QString::fromUtf8("補正実行(&S)"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    row->addLayout(buttons);
}

void CSkewDlg::SetImage(const document::PackedDib& dib, int width, int height) {
    // Whole-number division: a page 2487 pixels wide gives a preview of 155, the line starts at
    // 77, and pageColumn answers 77 * 16 = 1232.
    const QSize size(width / kPreviewDivisor, height / kPreviewDivisor);
    m_preview = makePreview(dib);
    // The shrinking may round its size differently; scaling to the computed size keeps the image,
    // the widget and the range of valid points in step.
    if (!m_preview.isNull() && m_preview.size() != size) m_preview = m_preview.scaled(size);
    m_nRefX = size.width() / 2;
    m_trackX = 0;
    m_previewWidget->setFixedSize(size);
}

void CSkewDlg::placeReference(int x, int y) {
    // A null preview has width and height 0, so no point passes and the line stays in the middle.
    if (x < 0 || y < 0 || x >= m_preview.width() || y >= m_preview.height()) return;
    m_nRefX = x;
}

void CSkewDlg::trackPointer(int x, int y) {
    if (x < 0 || y < 0 || x >= m_preview.width() || y >= m_preview.height()) return;
    m_trackX = x;
}

CManulRotDlg::CManulRotDlg(QWidget* parent, std::function<bool()> rotate, std::function<void()> ended)
    : QDialog(parent), m_rotate(std::move(rotate)), m_ended(std::move(ended)) {
    setWindowTitle(QString::fromUtf8("画像の傾き補正"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("水平／垂直の基準となる直線を\n [めやす]として引いてください"), this));
    auto* group = new QGroupBox(QString::fromUtf8("基準線"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_horizontal = new QRadioButton(QString::fromUtf8("水平線(&H)"), group);
    m_vertical = new QRadioButton(QString::fromUtf8("垂直線(&V)"), group);
    groupLayout->addWidget(m_horizontal);
    groupLayout->addWidget(m_vertical);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* run = buttons->addButton(QString::fromUtf8("実行"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    run->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_horizontal->setChecked(true);
}

// Radio buttons of one parent exclude each other, so checking one clears the other; IsVertical
// therefore needs to look at only one of them.
void CManulRotDlg::SetDirection(int vertical) { (vertical != 0 ? m_vertical : m_horizontal)->setChecked(true); }

bool CManulRotDlg::IsVertical() const { return !m_horizontal->isChecked(); }

// The rotation runs while the dialog is still open, so a refusal, or a missing callback, leaves
// the guide line to be drawn again. The owner is told after QDialog::accept, when the dialog is
// already hidden.
void CManulRotDlg::accept() {
    if (!m_rotate || !m_rotate()) return;
    QDialog::accept();
    if (m_ended) m_ended();
}

// QDialog sends the Escape key and the closing of the window here as well, so the owner is told on
// those ways out too.
void CManulRotDlg::reject() {
    QDialog::reject();
    if (m_ended) m_ended();
}

}  // namespace varnel
