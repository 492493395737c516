// The picture window's bars: toolbars that keep their icon size in the
// profile, the picture toolbar with its mode combo box, and the rebar that
// holds both picture toolbars as bands the user can rearrange and lock.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <vector>

#include "ui/gradient_toolbar.h"  // for CTxToolBar
#include "ui/size_toolbar.h"
#include "ui/rebar_bands.h"

class QComboBox;
class QWidgetAction;

namespace varnel::picture {

// Control ids of the picture toolbars as bands of the rebar.
enum PictBarId : UINT {
    kIdPictToolBar = 59404,
    kIdPictToolBar2 = 59405,
};

// The picture toolbars' button image of the index (0 to 49; 3 to 11 show
// the zooms 1/1 to 1/16); a null icon for an index no button uses.
QIcon pictureButtonIcon(int index);

// The picture toolbar: its first item is the mode combo box.
class CPictToolBar : public CSizeToolBar {
public:
    using CSizeToolBar::CSizeToolBar;

    // Makes the combo box with "範囲設定" and "画像修正", item 0 selected.
    void CreateModeCombo();
    QComboBox* modeCombo() const { return m_combo; }
    // The combo box as a toolbar item, to place again after a refill.
    QWidgetAction* modeComboItem() const { return m_comboItem; }

private:
    QComboBox* m_combo = nullptr;
    QWidgetAction* m_comboItem = nullptr;
};

// The rebar: its toolbars are bands, each on a row of its own, which the
// user drags between rows while the rebar is not locked. The lock is kept
// as "Locked" in its profile section: read when it is made, written when
// it goes.
class CChevBar : public QMainWindow {
public:
    CChevBar(const char* section, QWidget* parent);
    ~CChevBar() override;
    CChevBar(const CChevBar&) = delete;
    CChevBar& operator=(const CChevBar&) = delete;

    // bar, with its control id, becomes a band on a new row.
    void AddToolBarBand(UINT id, CTxToolBar* bar);
    // The band of bar is never narrower than minWidth pixels (0: its buttons).
    static void SetBandChildSize(CTxToolBar* bar, int minWidth);
    // The bands' backgrounds run between the colours source gives.
    void SetBandBackground(const CTxToolBar::ColorSource& source);
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    // The order, rows and hidden bands in the profile section.
    void SaveBandLayout() const { m_layout.save(); }
    void LoadBandLayout() { m_layout.load(); }

private:
    const char* m_section;
    std::vector<CTxToolBar*> m_bands;
    ReBarBands m_layout;
    bool m_locked;
};

}  // namespace varnel::picture
