/*
 * Arranges toolbars as bands inside a QMainWindow that is embedded as a plain child widget, which
 * gives it Qt's own toolbar dragging and state saving. The bands have to be added before a stored
 * layout or state is loaded, since both apply to bands already there. The lock decides whether
 * bands can be moved, for present bands and for those added later.
 */
#include "ui/chevron_bar.h"

#include <QLabel>

#include "base/settings_keys.h"
#include "ui/toolbar_popup.h"  // for InstallChevronPopup
#include "winapp.h"  // for AfxGetApp, the profile

namespace varnel {

CChevBar::CChevBar(const char* section, QWidget* parent)
    : QMainWindow(parent),
      m_section(section),
      m_layout(*this, section),
      m_locked(AfxGetApp() != nullptr && AfxGetApp()->GetProfileInt(section, keys::kLocked, 0) == 1) {
    // A part of its window, not a window of its own (which a main window
    // otherwise is); the bands stay in it.
    setWindowFlags(Qt::Widget);
    setDockOptions(QMainWindow::AnimatedDocks);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CChevBar::~CChevBar() {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(m_section, keys::kLocked, m_locked ? 1 : 0);
}

void CChevBar::AddToolBarBand(UINT id, CTxToolBar* bar, const QString& caption) {
    // The break comes before the new band, so the first one doesn't leave an empty row above it.
    if (!m_bands.empty()) addToolBarBreak(Qt::TopToolBarArea);
    m_bands.push_back(bar);
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, bar);
        label->setContentsMargins(2, 0, 4, 0);
        // On a bar without actions value(0) is null, and insertWidget then appends the label.
        bar->insertWidget(bar->actions().value(0), label);
    }
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setFloatable(false);
    bar->setMovable(!m_locked);
    InstallChevronPopup(bar);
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

void CChevBar::SaveBarState(const char* section) const {
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(section, keys::kBarState, saveState().toBase64().constData());
}

bool CChevBar::LoadBarState(const char* section) {
    const CWinApp* app = AfxGetApp();
    const std::string state = app != nullptr ? app->GetProfileString(section, keys::kBarState, "") : std::string();
    // Qt finds toolbars by object name when it restores, so each band needs the name it had when
    // the state was saved. Base64 lets the binary state live in a string value.
    return !state.empty() && restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
}

}  // namespace varnel
