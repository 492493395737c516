// The picture window's bars: toolbars that keep their icon size in the
// profile and the picture toolbar with its mode combo box; a rebar
// (ui/chevron_bar.h) holds both as bands the user can rearrange and lock.
#pragma once

#include <QIcon>

#include "ui/gradient_toolbar.h"  // for CTxToolBar
#include "ui/size_toolbar.h"
#include "ui/chevron_bar.h"  // for CChevBar, the rebar of both picture toolbars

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

}  // namespace varnel::picture
