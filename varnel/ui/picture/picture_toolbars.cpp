#include "ui/picture/picture_toolbars.h"

#include <QComboBox>
#include <QWidgetAction>

namespace varnel::picture {

namespace {

// Width the mode combo box takes on the toolbar, in pixels.
constexpr int kModeComboWidth = 120;

}  // namespace

void CPictToolBar::CreateModeCombo() {
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("modeCombo"));
    m_combo->addItem(QString::fromUtf8("範囲設定"));
    m_combo->addItem(QString::fromUtf8("画像修正"));
    m_combo->setCurrentIndex(0);
    m_combo->setFixedWidth(kModeComboWidth);
    m_comboItem = new QWidgetAction(this);
    m_comboItem->setDefaultWidget(m_combo);
}

}  // namespace varnel::picture
