#include "ui/dialogs/cell_attributes_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/table_file.h"  // for BorderStyle, BorderSide, GetBorderSideStyle

namespace varnel {

namespace {

// The preview's client area, pixels.
constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 140;
// The inner rectangle lies a tenth of the preview inside each edge, at
// least this many pixels, so that every side stays clickable.
constexpr int kInnerMinimumMargin = 5;
// The sample lies a fifth (horizontally) and a quarter (vertically) of the
// inner rectangle's far coordinate inside it, at least this many pixels.
constexpr int kSampleMinimumMargin = 10;
// A click counts for a side when it lies closer to it than this, pixels.
constexpr int kSideReach = 4;
// The second line of a double border lies this far right of or below the first.
constexpr int kDoubleLineGap = 2;
constexpr int kThickLineWidth = 2;
constexpr int kSampleTextPixels = 20;
constexpr const char* kSampleText = "1234.5";
// "None" is drawn light grey so that the side stays visible and clickable.
const QColor kNoLineColour(0xe0, 0xe0, 0xe0);
const QColor kLineColour(Qt::black);
// The sample's fill: the inverse of a dark magenta.
const QColor kSampleFill(0x80, 0xff, 0x80);

const char* const kKindLabels[] = {"なし(&N)", "実線(&S)", "点線(&D)", "太線(&B)", "2重線(&E)"};
// Thick and double lines are kept in the border word but not offered.
constexpr int kOfferedKinds = document::kBorderDotted + 1;
const char* const kHorizontalLabels[] = {"左寄せ", "中央寄せ", "右寄せ"};
const char* const kVerticalLabels[] = {"上寄せ", "中央", "下寄せ"};

// One radio button per label, numbered from 0 in the group; hidden ones
// still hold a value the opener set.
QButtonGroup* radioGroup(QWidget* parent, QVBoxLayout* layout, std::span<const char* const> labels, int visible) {
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(labels[static_cast<size_t>(i)]), parent);
        group->addButton(button, i);
        layout->addWidget(button);
        button->setVisible(i < visible);
    }
    return group;
}

void checkIn(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) button->setChecked(true);
}

// The pen of a side drawn in kind.
QPen sidePen(int kind) {
    QPen pen(kind == document::kBorderNone ? kNoLineColour : kLineColour);
    pen.setWidth(kind == document::kBorderThick ? kThickLineWidth : 1);
    if (kind == document::kBorderDotted) pen.setStyle(Qt::DotLine);
    return pen;
}

// Shift of the sample for an alignment: 0 back by half the margin, 2
// forward by half, anything else not at all.
int alignmentShift(int alignment, int margin) {
    if (alignment == 0) return -margin / 2;
    if (alignment == 2) return margin / 2;
    return 0;
}

}  // namespace

class CCellProp::Preview : public QWidget {
public:
    explicit Preview(CCellProp& dialog) : QWidget(&dialog), m_dialog(dialog) {
        setObjectName(QStringLiteral("preview"));
        setFixedSize(kPreviewWidth, kPreviewHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override { m_dialog.paintPreview(*this); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_dialog.clicked(event->position().toPoint());
    }

private:
    CCellProp& m_dialog;
};

CCellProp::CCellProp(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("セルの属性"));
    setModal(true);
    m_preview = new Preview(*this);
    auto* choices = new QVBoxLayout;
    m_kinds = radioGroup(this, choices, kKindLabels, kOfferedKinds);
    m_horizontal = radioGroup(this, choices, kHorizontalLabels, 0);
    m_vertical = radioGroup(this, choices, kVerticalLabels, 0);
    choices->addStretch();
    // An alignment click changes where the sample stands.
    for (QButtonGroup* group : {m_horizontal, m_vertical})
        connect(group, &QButtonGroup::idClicked, this, [this] {
            readBack();
            m_preview->update();
        });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCellProp::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCellProp::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(m_preview);
    top->addLayout(choices);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

int CCellProp::DoModal() { return exec(); }

std::int32_t CCellProp::PackBorders(int top, int right, int bottom, int left) {
    const auto byte = [](int kind) { return static_cast<std::uint32_t>(kind) & 0xFFU; };
    return static_cast<std::int32_t>(byte(top) | byte(right) << 8 | byte(bottom) << 16 | byte(left) << 24);
}

std::int32_t CCellProp::BorderWord() const { return PackBorders(m_nTop, m_nRight, m_nBottom, m_nLeft); }

void CCellProp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    const int dx = std::max(kPreviewWidth / 10, kInnerMinimumMargin);
    const int dy = std::max(kPreviewHeight / 10, kInnerMinimumMargin);
    m_inner = QRect(QPoint(dx, dy), QPoint(kPreviewWidth - dx, kPreviewHeight - dy));
    m_nTop = document::GetBorderSideStyle(m_dwBorders, document::kSideTop);
    m_nRight = document::GetBorderSideStyle(m_dwBorders, document::kSideRight);
    m_nBottom = document::GetBorderSideStyle(m_dwBorders, document::kSideBottom);
    m_nLeft = document::GetBorderSideStyle(m_dwBorders, document::kSideLeft);
    checkIn(m_kinds, m_nLeft);
    checkIn(m_horizontal, m_nHorzAlign);
    checkIn(m_vertical, m_nVertAlign);
    m_preview->update();
}

void CCellProp::readBack() {
    if (m_kinds->checkedId() >= 0) m_nLineKind = m_kinds->checkedId();
    if (m_horizontal->checkedId() >= 0) m_nHorzAlign = m_horizontal->checkedId();
    if (m_vertical->checkedId() >= 0) m_nVertAlign = m_vertical->checkedId();
}

void CCellProp::accept() {
    readBack();
    QDialog::accept();
}

void CCellProp::clicked(QPoint point) {
    readBack();
    if (m_nLineKind < 0) return;
    const QRect& r = m_inner;
    const bool alongVertical = point.y() > r.top() - kSideReach && point.y() < r.bottom() + kSideReach;
    const bool alongHorizontal = point.x() > r.left() - kSideReach && point.x() < r.right() + kSideReach;
    const auto within = [](int a, int b) { return std::abs(a - b) < kSideReach; };
    // Sides are tried left, right, top, bottom: a corner goes to the
    // vertical side.
    int* side = nullptr;
    if (alongVertical && within(point.x(), r.left())) side = &m_nLeft;
    else if (alongVertical && within(point.x(), r.right())) side = &m_nRight;
    else if (alongHorizontal && within(point.y(), r.top())) side = &m_nTop;
    else if (alongHorizontal && within(point.y(), r.bottom())) side = &m_nBottom;
    if (side == nullptr) return;
    *side = m_nLineKind;
    m_preview->update();
}

void CCellProp::paintPreview(QWidget& preview) {
    QPainter painter(&preview);
    painter.fillRect(preview.rect(), Qt::white);
    const QRect& r = m_inner;
    const struct {
        int kind;
        QLine line;
        QPoint second;  // where a double line's second line lies
    } sides[] = {
        {m_nLeft, QLine(r.topLeft(), r.bottomLeft()), QPoint(kDoubleLineGap, 0)},
        {m_nRight, QLine(r.topRight(), r.bottomRight()), QPoint(kDoubleLineGap, 0)},
        {m_nTop, QLine(r.topLeft(), r.topRight()), QPoint(0, kDoubleLineGap)},
        {m_nBottom, QLine(r.bottomLeft(), r.bottomRight()), QPoint(0, kDoubleLineGap)},
    };
    for (const auto& side : sides) {
        painter.setPen(sidePen(side.kind));
        painter.drawLine(side.line);
        if (side.kind == document::kBorderDouble) painter.drawLine(side.line.translated(side.second));
    }
    const int mx = std::max(r.right() / 5, kSampleMinimumMargin);
    const int my = std::max(r.bottom() / 4, kSampleMinimumMargin);
    const QRect sample = r.adjusted(mx, my, -mx, -my)
                             .translated(alignmentShift(m_nHorzAlign, mx), alignmentShift(m_nVertAlign, my));
    painter.fillRect(sample, kSampleFill);
    QFont font = m_pFont != nullptr ? *m_pFont : preview.font();
    font.setBold(true);
    font.setPixelSize(kSampleTextPixels);
    painter.setFont(font);
    painter.setPen(kLineColour);
    painter.drawText(sample, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(kSampleText));
}

}  // namespace varnel
