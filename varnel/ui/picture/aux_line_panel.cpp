#include "ui/picture/aux_line_panel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/picture/area_engine.h"

namespace varnel::picture {

namespace {

// The lines in blue, the area frame in dark blue and twice as wide.
const QColor kLineColour(0, 0, 255);
const QColor kFrameColour(0, 0, 127);
constexpr int kFrameWidth = 2;

}  // namespace

CHojyosenEx::CHojyosenEx(QWidget* parent, AreaEngine& engine, std::function<void()> changed,
                         std::function<void(bool ok, bool changed)> ended)
    : QDialog(parent), m_engine(engine), m_changed(std::move(changed)), m_ended(std::move(ended)) {
    setWindowTitle(QString::fromUtf8("補助線設定"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* manual = new QGroupBox(QString::fromUtf8("手動処理"), this);
    auto* manualLayout = new QVBoxLayout(manual);
    m_addVertical = new QRadioButton(QString::fromUtf8("縦線作成(&B)"), manual);
    m_deleteVertical = new QRadioButton(QString::fromUtf8("縦線削除(&D)"), manual);
    m_addHorizontal = new QRadioButton(QString::fromUtf8("横線作成(&C)"), manual);
    m_deleteHorizontal = new QRadioButton(QString::fromUtf8("横線削除(&E)"), manual);
    for (QRadioButton* button : {m_addVertical, m_deleteVertical, m_addHorizontal, m_deleteHorizontal})
        manualLayout->addWidget(button);
    layout->addWidget(manual);
    auto* automatic = new QGroupBox(QString::fromUtf8("自動作成"), this);
    auto* automaticLayout = new QHBoxLayout(automatic);
    auto* proposeVertical = new QPushButton(QString::fromUtf8("縦線(&V)"), automatic);
    auto* proposeHorizontal = new QPushButton(QString::fromUtf8("横線(&H)"), automatic);
    for (QPushButton* button : {proposeVertical, proposeHorizontal}) {
        button->setAutoDefault(false);
        automaticLayout->addWidget(button);
    }
    connect(proposeVertical, &QPushButton::clicked, this, [this] { propose(true); });
    connect(proposeHorizontal, &QPushButton::clicked, this, [this] { propose(false); });
    layout->addWidget(automatic);
    m_hideImage = new QCheckBox(QString::fromUtf8("画像非表示(&N)"), this);
    connect(m_hideImage, &QCheckBox::toggled, this, [this] {
        if (m_changed) m_changed();
    });
    layout->addWidget(m_hideImage);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_addVertical->setChecked(true);
}

void CHojyosenEx::SetTarget(const RECT& area, const FldAttr& attributes) {
    m_area = area;
    m_attributes = attributes;
    m_opening = m_engine.ruledLines();
    m_lines = AuxLineList(m_opening);
    m_addVertical->setChecked(true);
}

AuxLineMode CHojyosenEx::mode() const {
    if (m_deleteVertical->isChecked()) return AuxLineMode::kDeleteVertical;
    if (m_addHorizontal->isChecked()) return AuxLineMode::kAddHorizontal;
    if (m_deleteHorizontal->isChecked()) return AuxLineMode::kDeleteHorizontal;
    return AuxLineMode::kAddVertical;
}

void CHojyosenEx::click(int x, int y, int divisor) {
    if (m_lines.click(mode(), m_area, x, y, divisor) && m_changed) m_changed();
}

bool CHojyosenEx::imageShown() const { return !m_hideImage->isChecked(); }

void CHojyosenEx::paint(QPainter& painter, int divisor, QPoint scroll) const {
    painter.save();
    painter.setPen(QPen(kLineColour, 1));
    for (const AuxLine& line : m_lines.lines()) {
        if (line.deleted()) continue;
        painter.drawLine(QPoint(line.x1 / divisor, line.y1 / divisor) - scroll,
                         QPoint(line.x2 / divisor, line.y2 / divisor) - scroll);
    }
    painter.setPen(QPen(kFrameColour, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(m_area.left / divisor, m_area.top / divisor) - scroll,
                           QPoint(m_area.right / divisor, m_area.bottom / divisor) - scroll));
    painter.restore();
}

void CHojyosenEx::propose(bool vertical) {
    // The proposals are judged against the page's lines, so the layout gets
    // the edited list first.
    m_engine.setRuledLines(m_lines.lines());
    const std::vector<AuxLine> proposed = m_engine.proposeRuledLines(m_attributes, m_area, vertical);
    if (proposed.empty()) return;
    m_lines.append(proposed);
    if (m_changed) m_changed();
}

void CHojyosenEx::accept() {
    m_engine.setRuledLines(m_lines.lines());
    QDialog::accept();
    if (m_ended) m_ended(true, m_lines.changed());
}

void CHojyosenEx::reject() {
    // Proposals changed the page's lines already: they go back as they were.
    m_engine.setRuledLines(m_opening);
    QDialog::reject();
    if (m_ended) m_ended(false, false);
}

}  // namespace varnel::picture
