#include "ui/picture/picture_toolbars.h"

#include <QComboBox>
#include <QWidgetAction>

#include "base/settings_keys.h"
#include "winapp.h"         // for AfxGetApp, the profile

namespace varnel::picture {

namespace {

// Width the mode combo box takes on the toolbar, in pixels.
constexpr int kModeComboWidth = 120;

// An int of the profile section; 0 without a profile or a value.
int profileInt(const char* section, const char* name) {
    const CWinApp* app = AfxGetApp();
    return app != nullptr ? static_cast<int>(app->GetProfileInt(section, name, 0)) : 0;
}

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

CChevBar::CChevBar(const char* section, QWidget* parent)
    : QMainWindow(parent),
      m_section(section),
      m_layout(*this, section),
      m_locked(profileInt(section, keys::kLocked) == 1) {
    // A part of the picture window, not a window of its own (which a main
    // window otherwise is); the bands stay in it.
    setWindowFlags(Qt::Widget);
    setDockOptions(QMainWindow::AnimatedDocks);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CChevBar::~CChevBar() {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(m_section, keys::kLocked, m_locked ? 1 : 0);
}

void CChevBar::AddToolBarBand(UINT id, CTxToolBar* bar) {
    if (!m_bands.empty()) addToolBarBreak(Qt::TopToolBarArea);
    m_bands.push_back(bar);
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setFloatable(false);
    bar->setMovable(!m_locked);
    addToolBar(Qt::TopToolBarArea, bar);
    m_layout.add(id, bar, true);
}

void CChevBar::SetBandChildSize(CTxToolBar* bar, int minWidth) { bar->setMinimumWidth(minWidth); }

void CChevBar::SetBandBackground(const CTxToolBar::ColorSource& source) {
    for (CTxToolBar* bar : m_bands) {
        bar->setColorSource(source);
        bar->update();
    }
}

void CChevBar::SetLocked(bool locked) {
    m_locked = locked;
    for (CTxToolBar* bar : m_bands) bar->setMovable(!locked);
}

}  // namespace varnel::picture
