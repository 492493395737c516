// The rebar of the main window's child windows: toolbars as bands in rows,
// which the user drags between rows while the rebar is not locked; a band
// too narrow for its toolbar shows a chevron that lists the buttons left
// out (ui/toolbar_popup.h).
#pragma once

#include <QMainWindow>
#include <QString>
#include <vector>

#include "ui/gradient_toolbar.h"  // for CTxToolBar
#include "ui/rebar_bands.h"

namespace varnel {

// The lock is kept as "Locked" in the rebar's profile section: read when
// it is made, written when it goes. The band layout lives in the same
// section (ReBarBands).
class CChevBar : public QMainWindow {
public:
    CChevBar(const char* section, QWidget* parent);
    ~CChevBar() override;
    CChevBar(const CChevBar&) = delete;
    CChevBar& operator=(const CChevBar&) = delete;

    // bar, with its control id, becomes a band on a new row; a caption
    // stands at the band's start.
    void AddToolBarBand(UINT id, CTxToolBar* bar, const QString& caption = {});
    // The band of bar is never narrower than minWidth pixels (0: its buttons).
    static void SetBandChildSize(CTxToolBar* bar, int minWidth);
    // The bands' backgrounds run between the colours source gives.
    void SetBandBackground(const CTxToolBar::ColorSource& source);
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    // The order, rows and hidden bands in the profile section.
    void SaveBandLayout() const { m_layout.save(); }
    void LoadBandLayout() { m_layout.load(); }
    // The bar state of a window: where the bands stand and which show, in
    // the value "State" of section; Load is false (and changes nothing)
    // when the section holds no state this rebar can take.
    void SaveBarState(const char* section) const;
    bool LoadBarState(const char* section);

private:
    const char* m_section;
    std::vector<CTxToolBar*> m_bands;
    ReBarBands m_layout;
    bool m_locked;
};

}  // namespace varnel
