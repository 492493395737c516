#include "ui/size_toolbar.h"

#include "base/settings_keys.h"
#include "ui/tool_icons.h"  // for kSmallIcons, kLargeIcons
#include "winapp.h"         // for AfxGetApp, the profile

namespace varnel {

namespace {

// The stored value of large icons; any other value means small ones.
constexpr int kStoredLarge = 1;

int pixelsOfProfile(const char* section) {
    const CWinApp* app = AfxGetApp();
    const int stored = app != nullptr ? static_cast<int>(app->GetProfileInt(section, keys::kIconSize, 0)) : 0;
    return stored == kStoredLarge ? kLargeIcons : kSmallIcons;
}

}  // namespace

CSizeToolBar::CSizeToolBar(const char* section, QWidget* parent)
    : CTxToolBar(parent), m_section(section), m_iconPixels(pixelsOfProfile(section)) {
    setIconSize(QSize(m_iconPixels, m_iconPixels));
}

CSizeToolBar::~CSizeToolBar() { storeSize(); }

void CSizeToolBar::RebuildButtonImages(int pixels) {
    m_iconPixels = pixels == kLargeIcons ? kLargeIcons : kSmallIcons;
    setIconSize(QSize(m_iconPixels, m_iconPixels));
    // Kept at once: a window that is hidden, never destroyed, would keep it
    // only until the program ends abnormally.
    storeSize();
}

void CSizeToolBar::storeSize() const {
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(m_section, keys::kIconSize, m_iconPixels != kSmallIcons ? kStoredLarge : 0);
}

}  // namespace varnel
