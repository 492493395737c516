/*
 * Builds the window's mode buttons, proposal buttons and image checkbox, and passes clicks to a
 * single AuxLineSession, which holds the edited lines. SetTarget has to run before clicks are
 * sent, since it gives the session its area and lines. Edits report through m_changed, while both
 * ways of closing settle the lines first and report through m_ended last.
 */
#include "ui/picture/aux_line_panel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


namespace varnel::picture {

CHojyosenEx::CHojyosenEx(QWidget* parent, AreaEngine& engine, std::function<void()> changed,
                         std::function<void(bool ok, bool changed)> ended)
    : QDialog(parent), m_session(engine), m_changed(std::move(changed)), m_ended(std::move(ended)) {
    setWindowTitle(QString::fromUtf8("補助線設定"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* manual = new QGroupBox(QString::fromUtf8("手動処理"), this);
    auto* manualLayout = new QVBoxLayout(manual);
    m_modes.addVertical = new QRadioButton(QString::fromUtf8("縦線作成(&B)"), manual);
    m_modes.deleteVertical = new QRadioButton(QString::fromUtf8("縦線削除(&D)"), manual);
    m_modes.addHorizontal = new QRadioButton(QString::fromUtf8("横線作成(&C)"), manual);
    m_modes.deleteHorizontal = new QRadioButton(QString::fromUtf8("横線削除(&E)"), manual);
    for (QRadioButton* button : {m_modes.addVertical, m_modes.deleteVertical, m_modes.addHorizontal,
                                 m_modes.deleteHorizontal})
        manualLayout->addWidget(button);
    layout->addWidget(manual);
    auto* automatic = new QGroupBox(QString::fromUtf8("自動作成"), this);
    auto* automaticLayout = new QHBoxLayout(automatic);
    auto* proposeVertical = new QPushButton(QString::fromUtf8("縦線(&V)"), automatic);
    auto* proposeHorizontal = new QPushButton(QString::fromUtf8("横線(&H)"), automatic);
    // Push buttons in a QDialog are auto-default, so Enter would press a focused proposal button;
    // switched off, Enter stays with OK.
    for (QPushButton* button : {proposeVertical, proposeHorizontal}) {
        button->setAutoDefault(false);
        automaticLayout->addWidget(button);
    }
    connect(proposeVertical, &QPushButton::clicked, this, [this] { propose(true); });
    connect(proposeHorizontal, &QPushButton::clicked, this, [this] { propose(false); });
    layout->addWidget(automatic);
    m_hideImage = new QCheckBox(QString::fromUtf8("画像非表示(&N)"), this);
    // The same callback serves here although no line changed: the view has to repaint to show or
    // hide the image. SetTarget leaves the checkbox alone, so the choice carries over to the next
    // area.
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
    // Comes after the four buttons exist, because reset() dereferences addVertical.
    m_modes.reset();
}

void CHojyosenEx::SetTarget(const RECT& area, const FldAttr& attributes) {
    m_session.begin(area, attributes);
    m_modes.reset();
}

// The mode is read from the buttons at the moment of the click. A click that hits nothing causes
// no callback, and m_changed may be empty.
void CHojyosenEx::click(int x, int y, int divisor) {
    if (m_session.click(mode(), x, y, divisor) && m_changed) m_changed();
}

bool CHojyosenEx::imageShown() const { return !m_hideImage->isChecked(); }

void CHojyosenEx::paint(QPainter& painter, int divisor, QPoint scroll) const {
    m_session.paint(painter, divisor, scroll);
}

void CHojyosenEx::propose(bool vertical) {
    if (m_session.propose(vertical) && m_changed) m_changed();
}

void CHojyosenEx::accept() {
    // Saved before the callback runs, so the opener already finds the edited lines in the layout.
    // The flag records that edits happened, not a difference: a line added and then deleted still
    // counts as changed.
    const bool changed = m_session.save();
    QDialog::accept();
    if (m_ended) m_ended(true, changed);
}

// Escape and the window's close button also arrive here through QDialog, so they restore the lines
// just as Cancel does.
void CHojyosenEx::reject() {
    m_session.restore();
    QDialog::reject();
    if (m_ended) m_ended(false, false);
}

}  // namespace varnel::picture
