// A toolbar whose icons the user makes small (20 pixels) or large (32
// pixels), the size kept in the toolbar's own profile section.
#pragma once

#include "ui/gradient_toolbar.h"  // for CTxToolBar

namespace varnel {

// "IconSize" 1 in its profile section asks for large icons when the bar is
// made; it writes its size (1 large, 0 small) when it changes and when it
// goes.
class CSizeToolBar : public CTxToolBar {
public:
    CSizeToolBar(const char* section, QWidget* parent);
    ~CSizeToolBar() override;
    CSizeToolBar(const CSizeToolBar&) = delete;
    CSizeToolBar& operator=(const CSizeToolBar&) = delete;

    int iconPixels() const { return m_iconPixels; }
    // The buttons' images at pixels (20 or 32; any other value is 20).
    void RebuildButtonImages(int pixels);

private:
    void storeSize() const;

    const char* m_section;
    int m_iconPixels;
};

}  // namespace varnel
