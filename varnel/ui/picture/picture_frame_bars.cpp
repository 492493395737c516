// The picture window's toolbars: the picture toolbar filled for the working
// mode, the second toolbar with zoom, move and rotation, their drop-down
// menus, icon sizes, the rebar's lock, and the buttons the main window's
// busy mode leaves usable.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <iterator>

#include "base/vocabulary.h"       // for BusyMode
#include "ui/picture/draw_edit.h"  // for CDrawEdit::hasSelection
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_toolbars.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/tool_icons.h"

namespace varnel::picture {

namespace {

// The profile section of both picture toolbars' icon size.
constexpr char kPictToolBarSection[] = "PictToolBar";
// The picture toolbar's band is never narrower than this, in pixels.
constexpr int kPictBandMinWidth = 128;

// The button images by index: a theme picture, else the drawn label.
struct ButtonImage {
    // The number callers ask for, not the position in the array. Gaps are allowed: 17 and 28 have
    // no entry and give an empty icon.
    int index;
    const char* theme;  // nullptr: the label alone
    // UTF-8 text, needed in each entry: it is the whole picture when theme is null and is handed
    // to themeIcon along with the theme name otherwise.
    const char* label;
};
// Searched from the front, so the order is free, but a repeated index would hide the later entry.
// Numbers 3 to 11 must stay out, because pictureButtonIcon takes them for zoom images before it
// looks here.
const ButtonImage kImages[] = {
    {0, nullptr, "範"},
    {12, "transform-move", "移"},
    {13, "zoom-in", "拡"},
    {14, "edit-clear", "消"},
    {15, nullptr, "太"},
    {16, nullptr, "線"},
    {18, "draw-eraser", "ゴ"},
    {19, nullptr, "選"},
    {20, "object-rotate-right", "回"},
    {21, nullptr, "反"},
    {22, nullptr, "取"},
    {23, "preferences-desktop-font", "字"},
    {24, nullptr, "無"},
    {25, nullptr, "ノ"},
    {26, nullptr, "順"},
    {27, nullptr, "セ"},
    {29, nullptr, "ノ選"},
    {30, "view-restore", "戻"},
    {31, "view-list-details", "リ"},
    {32, "edit-undo", "元"},
    {33, "edit-redo", "再"},
    {34, "view-sort-ascending", "並"},
    {36, nullptr, "｜"},
    {37, "go-previous", "前"},
    {38, "go-next", "次"},
    {39, nullptr, "補"},
    {41, nullptr, "白黒"},
    {42, nullptr, "ト"},
    {43, nullptr, "番"},
    {44, nullptr, "長"},
    {45, nullptr, "樽"},
    {46, nullptr, "結"},
    {47, nullptr, "自"},
    {48, nullptr, "色"},
    {49, nullptr, "ぶ"},
};
// The zoom button shows its zoom: images 3 to 11 for 1/1 to 1/16.
constexpr int kZoomImageOffset = kCmdZoomFirst - 3;
const QColor kLabelTile(236, 240, 228);

}  // namespace

// Tries the zoom range first, then kImages; a number found in neither gives a null QIcon, which
// leaves the button without a picture.
QIcon pictureButtonIcon(int index) {
    const int zoom = index + kZoomImageOffset;
    // Image 5 becomes kCmdZoomFirst + 2, so zoomIcon gets 2, the step the zoom menu lists as 1/3.
    if (zoom >= kCmdZoomFirst && zoom <= kCmdZoomLast) return zoomIcon(zoom - kCmdZoomFirst, kLabelTile);
    const auto* image = std::find_if(std::begin(kImages), std::end(kImages), [index](const ButtonImage& i) { return i.index == index; });
    if (image == std::end(kImages)) return {};
    const QString label = QString::fromUtf8(image->label);
    return image->theme != nullptr ? themeIcon(image->theme, label) : labelIcon(label, kLabelTile);
}

namespace {

// The noise button's image without and with an edit selection.
constexpr int kNoiseImage = 25;
// No button table names this image; refreshToolBar swaps it in and out as the selection comes and
// goes.
constexpr int kNoiseSelectionImage = 29;

// The picture toolbar's buttons: command, tool tip, image.
struct PictButton {
    // In kBar2Buttons an id of 0 stands for a separator and the other two fields are not read.
    int id;
    const char* text;
    // The image the button starts with. The noise and zoom buttons change theirs later, and the
    // current number is kept in the action's "image" property.
    int image;
};
// Each row becomes one action in buildToolBars, whether or not the current mode shows it. An id
// named in kImageEditLayout or kAreaLayout must have a row here.
const PictButton kPictButtons[] = {
    {kCmdRangeTool, "範囲選択", 19},
    {kCmdLineWidthButton, "線の太さ", 15},
    {kCmdLineTool, "直線描画", 16},
    {kCmdEraserTool, "消しゴム", 18},
    {kCmdTrimToSelection, "トリミング", 42},
    {kCmdBlackAndWhite, "白黒に減色", 41},
    {kCmdInvertSelection, "反転表示", 21},
    {kCmdNoiseButton, "ノイズ除去", kNoiseImage},
    {kCmdRectangleCorrection, "長方形補整", 44},
    {kCmdBarrelCorrection, "樽型歪補整", 45},
    {kCmdAutoImageCorrection, "色合い・手ぶれ自動補整", 47},
    {kCmdManualColourCorrection, "色合い手動補整", 48},
    {kCmdShakeCorrection, "手ぶれ・ピンぼけ手動補整", 49},
    {kCmdUndoImageEdit, "取消", 22},
    {kCmdMergeImages, "画像結合", 46},
    {kCmdAreaTool, "範囲設定", 0},
    {kCmdAreaDeletion, "削除範囲設定", 24},
    {kCmdInvalidAreaTool, "無効領域", 24},
    {kCmdSeparatorTool, "セパレータ挿入", 36},
    {kCmdAuxiliaryLines, "補助線設定", 39},
    {kCmdRenumberAreas, "領域の認識順変更", 26},
    {kCmdSortButton, "レイアウト枠のソート", 34},
    {kCmdUndoLayout, "レイアウトを元に戻す", 32},
    {kCmdRedoLayout, "レイアウトをやり直す", 33},
    {kCmdClearAreas, "レイアウト取消", 14},
    {kCmdOverlayFont, "重ね合わせフォントの設定", 23},
    {kCmdTableCellNumbers, "セル番号表示", 27},
    {kCmdAreaNumbers, "認識領域番号表示", 43},
};
// The buttons that keep a tool chosen (checked while it is).
constexpr int kToolButtons[] = {kCmdRangeTool, kCmdLineTool, kCmdEraserTool, kCmdAreaTool, kCmdAreaDeletion,
                                kCmdInvalidAreaTool, kCmdSeparatorTool, kCmdRenumberAreas, kCmdAuxiliaryLines,
                                kCmdTableCellNumbers, kCmdAreaNumbers, kCmdZoomTool, kCmdMoveTool};
// Items of a filled picture toolbar: kModeComboPlace for the combo box,
// kSeparator between groups, kInvalidAreaPlace for the invalid-area button
// of the work (deleting ranges in layout work).
constexpr int kSeparator = 0;
constexpr int kModeComboPlace = -1;
// The placeholders share their lists with command ids, so no command placed there may have the
// value 0, -1 or -2.
constexpr int kInvalidAreaPlace = -2;
constexpr int kImageEditLayout[] = {
    kModeComboPlace, kSeparator, kCmdRangeTool, kSeparator, kCmdLineWidthButton, kCmdLineTool, kCmdEraserTool,
    kSeparator, kCmdTrimToSelection, kCmdBlackAndWhite, kCmdInvertSelection, kCmdNoiseButton, kSeparator,
    kCmdRectangleCorrection, kCmdBarrelCorrection, kCmdAutoImageCorrection, kCmdManualColourCorrection,
    kCmdShakeCorrection, kSeparator, kCmdUndoImageEdit, kCmdMergeImages};
// In layout work the area tool is followed by kCmdAreaDeletion, kCmdSeparatorTool and
// kCmdAuxiliaryLines. Otherwise it is followed by kCmdInvalidAreaTool and kCmdAuxiliaryLines, as
// the separator tool is left out while filling.
constexpr int kAreaLayout[] = {
    kModeComboPlace, kSeparator, kCmdAreaTool, kInvalidAreaPlace, kCmdSeparatorTool, kCmdAuxiliaryLines, kSeparator,
    kCmdRenumberAreas, kCmdSortButton, kSeparator, kCmdUndoLayout, kCmdRedoLayout, kSeparator, kCmdClearAreas,
    kSeparator, kCmdOverlayFont, kCmdTableCellNumbers, kCmdAreaNumbers, kSeparator, kCmdUndoImageEdit};

// The second toolbar: zoom, zoom tool, move tool and rotation, with the
// labels of their commands.
const PictButton kBar2Buttons[] = {
    {kCmdZoomButton, "表示縮尺", 3},
    {kCmdZoomTool, "拡大縮小", 13},
    {0, nullptr, 0},
    {kCmdMoveTool, "移動", 12},
    {kCmdRotationButton, "回転", 20},
};

}  // namespace

// The action carries its command id in data() and its image number in the "image" property;
// refreshToolBar, UpdateBar2Labels and buttonImage find and compare buttons by these two. The
// owner becomes the parent and frees the action.
QAction* PictureFramePanel::makeButton(QWidget* owner, int id, const char* text, int image) {
    auto* action = new QAction(pictureButtonIcon(image), QString::fromUtf8(text), owner);
    action->setData(id);
    action->setProperty("image", image);
    // A checkable action flips its own check when clicked; refreshToolBar sets it again from
    // commandState, so the mark follows the program's state and not the click.
    action->setCheckable(std::find(std::begin(kToolButtons), std::end(kToolButtons), id) != std::end(kToolButtons));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

// The panel is the menu's parent because QAction::setMenu takes no ownership. The items run
// through OnCommand like the buttons do.
QMenu* PictureFramePanel::choicesMenu(std::initializer_list<std::pair<int, const char*>> items, bool checkable) {
    auto* menu = new QMenu(this);
    for (const auto& [id, text] : items) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setCheckable(checkable);
        // The id is copied into a capture of its own: a structured binding cannot be captured
        // plainly before C++20, and a reference would outlive the loop.
        connect(action, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
    }
    // The choices follow the page, the selection and the settings when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Asking at opening time means refreshToolBar need not touch the menu items, and a tick
        // flipped by an earlier click is put right before it is seen.
        for (QAction* action : menu->actions()) {
            const CommandState state = commandState(action->data().toInt());
            action->setEnabled(state.enabled);
            if (action->isCheckable()) action->setChecked(state.checked);
        }
    });
    return menu;
}

// Makes a press on the button open its menu at once, in which case Qt does not trigger the
// button's own action. The action must already have its menu and be on the bar, since the popup
// mode belongs to the tool button the bar makes for it.
void PictureFramePanel::setDropDown(QToolBar* bar, QAction* button) {
    if (button->menu() == nullptr) return;
    if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(button))) tool->setPopupMode(QToolButton::InstantPopup);
}

// The order matters: the picture toolbar's actions, menus and combo box must exist before the
// first fill, and m_toolBar2 stays null until that fill is over, which makes refreshToolBar return
// early. Icon sizes come last, when both bars have their buttons.
void PictureFramePanel::buildToolBars() {
    m_reBar = new CChevBar(kPictToolBarSection, this);
    m_reBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_reBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showBarMenu(m_reBar->mapToGlobal(at)); });
    // The cast is unchecked, so the panel's layout must already be a QVBoxLayout; index 0 puts the
    // bars above the picture.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_reBar);

    m_toolBar = new CPictToolBar(kPictToolBarSection, m_reBar);
    m_toolBar->setObjectName(QStringLiteral("pictToolBar"));
    // The toolbar is the parent of all these actions, so those taken off it in one mode stay alive
    // for the next fill.
    for (const PictButton& button : kPictButtons) m_buttons[button.id] = makeButton(m_toolBar, button.id, button.text, button.image);
    // The labels must agree with kLineWidths, which is indexed by the distance from
    // kCmdLineWidthFirst: kCmdLineWidthFirst + 2 reads "5" and picks kLineWidths[2], which is 5.
    m_buttons[kCmdLineWidthButton]->setMenu(choicesMenu(
        {{kCmdLineWidthFirst, "1"}, {kCmdLineWidthFirst + 1, "3"}, {kCmdLineWidthFirst + 2, "5"}, {kCmdLineWidthFirst + 3, "7"},
         {kCmdLineWidthLast, "15"}},
        true));
    // The menu goes from weak to strong while the ids go from strong to weak. The strong item,
    // kCmdNoiseFirst + 1, picks kNoiseSizes[1] = 50, and the medium one, kCmdNoiseFirst + 2, picks
    // 25.
    m_buttons[kCmdNoiseButton]->setMenu(choicesMenu({{kCmdNoiseFirst, "ノイズ除去（自動）"},
                                                     {kCmdNoiseLast, "ノイズ除去（弱）"},
                                                     {kCmdNoiseFirst + 2, "ノイズ除去（中）"},
                                                     {kCmdNoiseFirst + 1, "ノイズ除去（強）"}},
                                                    false));
    m_buttons[kCmdSortButton]->setMenu(choicesMenu({{kCmdSortAutomatic, "自動ソート(&S)"},
                                                    {kCmdSortHorizontal, "横書き(&H)"},
                                                    {kCmdSortVertical, "縦書き(&V)"},
                                                    {kCmdSortAsAdded, "後付追加(&A)"}},
                                                   true));
    m_toolBar->CreateModeCombo();
    // Qt sends activated for the user's choices and not for setCurrentIndex, so showModeInCombo
    // does not lead back here.
    connect(m_toolBar->modeCombo(), &QComboBox::activated, this, [this](int index) { onModeChosen(index); });
    // Forced, because a plain call during folder watching would return at once and leave the new
    // bar empty.
    RebuildPictToolBar(true);

    m_toolBar2 = new CSizeToolBar(kPictToolBarSection, m_reBar);
    m_toolBar2->setObjectName(QStringLiteral("pictToolBar2"));
    for (const PictButton& button : kBar2Buttons) {
        if (button.id == 0) {
            m_toolBar2->addSeparator();
            continue;
        }
        m_toolBar2->addAction(makeButton(m_toolBar2, button.id, button.text, button.image));
    }
    for (QAction* action : m_toolBar2->actions()) {
        if (action->data().toInt() == kCmdZoomButton) {
            // The offset counts steps and is not the reduction itself: 1/8 is offset 6 and 1/12 is
            // offset 7.
            action->setMenu(choicesMenu({{kCmdZoomFirst, "1/1(&F)"},
                                         {kCmdZoomFirst + 1, "1/2(&H)"},
                                         {kCmdZoomFirst + 2, "1/3(&3)"},
                                         {kCmdZoomFirst + 3, "1/4(&Q)"},
                                         {kCmdZoomFirst + 4, "1/5(&5)"},
                                         {kCmdZoomFirst + 5, "1/6(&6)"},
                                         {kCmdZoomFirst + 6, "1/8(&O)"},
                                         {kCmdZoomFirst + 7, "1/12(&2)"},
                                         {kCmdZoomLast, "1/16(&L)"}},
                                        true));
        } else if (action->data().toInt() == kCmdRotationButton) {
            action->setMenu(choicesMenu({{kCmdRotateLeft, "左90度(&L)"},
                                         {kCmdRotateRight, "右90度(&R)"},
                                         {kCmdRotate180, "180度(&C)"},
                                         {kCmdRotateAuto, "自動補正(&A)"},
                                         {kCmdManualRotation, "手動補正(&M)..."},
                                         {kCmdStraightenSpread, "見開き自動補正(&J)"},
                                         {kCmdStraightenSpreadAt, "見開き手動補正(&B)..."},
                                         {kCmdStraightenSelection, "選択範囲の補正(&H)"}},
                                        false));
        }
        // Called for each action, separators and plain tools included; those without a menu are
        // passed over.
        setDropDown(m_toolBar2, action);
    }
    UpdateBar2Labels();

    m_reBar->AddToolBarBand(kIdPictToolBar, m_toolBar);
    m_reBar->AddToolBarBand(kIdPictToolBar2, m_toolBar2);
    CChevBar::SetBandChildSize(m_toolBar, kPictBandMinWidth);
    CChevBar::SetBandChildSize(m_toolBar2, 0);
    // Each bar handles its own right click and maps the point from its own coordinates; the
    // rebar's connection serves its bare background.
    for (QToolBar* bar : {static_cast<QToolBar*>(m_toolBar), static_cast<QToolBar*>(m_toolBar2)}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint& at) { showBarMenu(bar->mapToGlobal(at)); });
    }
    // Applies the picture toolbar's present size to both bars, so the second one starts with the
    // same size and the label style that fits it.
    setIconPixels(m_toolBar->iconPixels());
}

// Call this after m_reBar and m_fullScreenBar have been made; neither pointer is tested here.
void PictureFramePanel::setBarColors(const CTxToolBar::ColorSource& source) {
    m_reBar->SetBandBackground(source);
    m_fullScreenBar->setColorSource(source);
    m_fullScreenBar->update();
}

// Empties the bar and fills it from the list for the current mode. While a folder is watched an
// unforced call changes nothing, not even m_filledMode, so a later refreshToolBar still sees the
// mismatch and tries again.
void PictureFramePanel::RebuildPictToolBar(bool force) {
    if (!force && m_host.folderWatching()) return;
    const bool layoutWork = m_host.isLayoutMode();
    // actions() returns a copy of the list, so taking actions off inside the loop does not disturb
    // it.
    for (QAction* action : m_toolBar->actions()) {
        m_toolBar->removeAction(action);
        // addSeparator makes a new action at each fill, so the old ones are deleted here or they
        // would pile up. The buttons and the combo box item are used again.
        if (action->isSeparator()) delete action;
    }
    const bool editing = m_nMode == kCmdImageEditMode;
    const auto place = [&](int item) {
        switch (item) {
        case kSeparator: m_toolBar->addSeparator(); return;
        case kModeComboPlace: m_toolBar->addAction(m_toolBar->modeComboItem()); return;
        // The placeholder is replaced by a real command id, which then goes on to the common lines
        // below.
        case kInvalidAreaPlace: item = layoutWork ? int{kCmdAreaDeletion} : int{kCmdInvalidAreaTool}; break;
        case kCmdSeparatorTool:
            if (!layoutWork) return;
            break;
        default: break;
        }
        m_toolBar->addAction(m_buttons.at(item));
        // Taking an action off the bar destroys its tool button and the popup mode with it, so the
        // mode is set again at each fill.
        setDropDown(m_toolBar, m_buttons.at(item));
    };
    if (editing) {
        for (const int item : kImageEditLayout) place(item);
    } else {
        for (const int item : kAreaLayout) place(item);
    }
    // The combo box, which the bar hid when it was taken off, shows again
    // with the mode it was filled for.
    showModeInCombo();
    m_toolBar->modeCombo()->show();
    // Both values must be stored before refreshToolBar runs: it compares them with the current
    // mode and work, and would otherwise call this method again without end.
    m_filledMode = m_nMode;
    m_filledLayout = layoutWork;
    refreshToolBar();
}

// Brings the bars in line with the program: first the right set of buttons, then the zoom image,
// then the enabled and checked states. Refilling comes first so that the states go to the buttons
// now on the bar.
void PictureFramePanel::refreshToolBar() {
    if (m_toolBar2 == nullptr) return;  // the bars are still being made
    // The picture toolbar follows a mode or a kind of work it was not filled for.
    if (m_filledMode != m_nMode || m_filledLayout != m_host.isLayoutMode()) RebuildPictToolBar(false);
    UpdateBar2Labels();
    const auto follow = [this](QToolBar* bar, bool secondBar) {
        for (QAction* action : bar->actions()) {
            // Separators carry no data and stand for no command.
            if (!action->data().isValid()) continue;
            const int id = action->data().toInt();
            const CommandState state = commandState(id);
            // The gate can only take use away: a command that is disabled by itself stays disabled
            // when the gate is open.
            action->setEnabled(state.enabled && !gatedOff(id, secondBar));
            // setChecked does not send triggered, so showing a state never runs the command. The
            // check stays visible on a button the gate has closed.
            action->setChecked(state.checked);
        }
    };
    follow(m_toolBar, false);
    follow(m_toolBar2, true);
    // The combo box is no command button, so it is set apart; a partly closed gate locks it too.
    m_toolBar->modeCombo()->setEnabled(m_gate == ToolGate::kOpen);
    // The noise button shows whether it works on the edit selection.
    QAction* noise = m_buttons.at(kCmdNoiseButton);
    // Outside image correction this gives 25 again. The button is reached through m_buttons, so it
    // is kept up to date even while it is off the bar.
    const int noiseImage = m_nMode == kCmdImageEditMode && m_view->editTool().hasSelection() ? kNoiseSelectionImage : kNoiseImage;
    if (noise->property("image").toInt() != noiseImage) {
        noise->setProperty("image", noiseImage);
        noise->setIcon(pictureButtonIcon(noiseImage));
    }
    if (m_fullScreenBar != nullptr) {
        for (QAction* action : m_fullScreenBar->actions()) {
            if (!action->data().isValid()) continue;
            const CommandState state = commandState(action->data().toInt());
            // The busy gate is not applied to this bar; commandState alone decides.
            action->setEnabled(state.enabled);
            action->setChecked(state.checked);
        }
    }
    if (m_fullScreen) {
        // These ids are answered by the host instead of commandState. Running last, its answer
        // replaces one set above for the same action.
        for (const auto& [action, id] : m_postedButtons) action->setEnabled(m_host.commandEnabled(id));
    }
}

void PictureFramePanel::UpdateToolBarForRecognitionMode() {
    // The invalid-area and separator buttons follow the engine mode through
    // their update state, as every button does.
    RebuildPictToolBar(false);
}

// Matches the second bar's actions to kBar2Buttons by id, and gives the zoom button the picture of
// the view's present reduction. Nothing changes while a folder is watched.
void PictureFramePanel::UpdateBar2Labels() {
    if (m_host.folderWatching()) return;
    for (QAction* action : m_toolBar2->actions()) {
        if (action->isSeparator()) continue;
        const auto* button = std::find_if(std::begin(kBar2Buttons), std::end(kBar2Buttons),
                                          [id = action->data().toInt()](const PictButton& b) { return b.id == id; });
        if (button == std::end(kBar2Buttons)) continue;
        action->setIconText(QString::fromUtf8(button->text));
        if (button->id != kCmdZoomButton) continue;
        // The reverse of the sum in pictureButtonIcon: for 1/3 the command is kCmdZoomFirst + 2,
        // and taking away kCmdZoomFirst - 3 leaves image 5.
        const int image = COcrDwView::GetZoomCommandId(m_view->reduction()) - kZoomImageOffset;
        // The stored number is compared first, so the icon is made again only when the zoom has
        // changed.
        if (action->property("image").toInt() == image) continue;
        action->setProperty("image", image);
        action->setIcon(pictureButtonIcon(image));
    }
}

// Looks at the buttons now on the bars, not at m_buttons: the noise button gives 25 or 29 in image
// correction and -1 in area setting, where it is not placed.
int PictureFramePanel::buttonImage(int id) const {
    for (const QToolBar* bar : {static_cast<const QToolBar*>(m_toolBar), static_cast<const QToolBar*>(m_toolBar2)}) {
        for (const QAction* action : bar->actions())
            if (!action->isSeparator() && action->data().toInt() == id) return action->property("image").toInt();
    }
    return -1;
}

void PictureFramePanel::showDropDown(int id) {
    for (QToolBar* bar : {static_cast<QToolBar*>(m_toolBar), static_cast<QToolBar*>(m_toolBar2)}) {
        for (QAction* action : bar->actions()) {
            if (action->data().toInt() != id || action->menu() == nullptr) continue;
            // Below the button's left edge, as its arrow opens it.
            if (QWidget* button = bar->widgetForAction(action); button != nullptr && button->isVisible()) {
                // popup returns at once; the choice arrives later through the item's own
                // connection.
                action->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
            }
            // The search ends at the first match even if its button is hidden, and then no menu
            // opens.
            return;
        }
    }
}

// A busy mode without a case keeps the buttons as the mode before it left them, so a new mode that
// should block the bars needs its own case.
void PictureFramePanel::ApplyBusyMode(int busyMode) {
    switch (busyMode) {
    case kBusyIdle: EnableAllToolButtons(); break;
    case kBusyAutomatic:
    case kBusyLongOperation:
    case kBusyScanning:
    case kBusyTextAnalysis:
    case kBusyWatching: DisableAllToolButtons(); break;
    // A dialog over the picture: zoom and move still help to see it.
    case kBusyCharKind:
    case kBusyManualRotation: DisableToolButtonsPartly(); break;
    default: break;  // the buttons stay as they are
    }
}

bool PictureFramePanel::gatedOff(int id, bool secondBar) const {
    switch (m_gate) {
    case ToolGate::kOpen: return false;
    case ToolGate::kClosed: return true;
    // Closes the whole picture toolbar and, on the second bar, just the rotation button:
    // kCmdZoomTool there gives false, kCmdRotationButton gives true.
    case ToolGate::kPartly: return !secondBar || id == kCmdRotationButton;
    }
    return false;
}

// The menu is built anew at each opening, so its ticks are current. It can live on the stack
// because exec does not return until the menu has closed.
void PictureFramePanel::showBarMenu(const QPoint& global) {
    QMenu menu;
    const auto add = [&](int id, const char* text) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setCheckable(true);
        action->setChecked(commandState(id).checked);
        // The id is captured by value because the parameters of add are gone by the time the item
        // is chosen.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    add(kCmdPictIconsSmall, "小さいアイコン(&S)");
    add(kCmdPictIconsLarge, "大きいアイコン(&L)");
    menu.addSeparator();
    add(kCmdLockPictBars, "ツールバーを固定する(&B)");
    menu.exec(global);
}

// Both bars always take the same size. The images come first, since the label style below is
// chosen from the size the second bar then reports, and the band sizes are set once the buttons
// are in place.
void PictureFramePanel::setIconPixels(int pixels) {
    m_toolBar->RebuildButtonImages(pixels);
    m_toolBar2->RebuildButtonImages(pixels);
    // Labels beside the small icons, under the large ones.
    m_toolBar2->setToolButtonStyle(m_toolBar2->iconPixels() == kSmallIcons ? Qt::ToolButtonTextBesideIcon
                                                                             : Qt::ToolButtonTextUnderIcon);
    // Makes the tool buttons anew and refreshes their states. During folder watching this is
    // skipped and the present buttons stay.
    RebuildPictToolBar(false);
    UpdateBar2Labels();
    CChevBar::SetBandChildSize(m_toolBar, kPictBandMinWidth);
    CChevBar::SetBandChildSize(m_toolBar2, 0);
    m_reBar->update();
}

void PictureFramePanel::showModeInCombo() {
    QComboBox* combo = m_toolBar->modeCombo();
    // Keeps listeners to the index change quiet while the combo box is merely brought in line with
    // m_nMode; signals work again when the method ends.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(m_nMode == kCmdImageEditMode ? 1 : 0);
}

// Uses the same positions as showModeInCombo: 0 for area setting, 1 for image correction.
void PictureFramePanel::onModeChosen(int index) {
    if (index == 0) {
        OnCommand(kCmdAreaMode);
    } else {
        // Renumbering belongs to area setting, so it ends before the switch. OnImageEditMode makes
        // the same test, which covers switches that do not come from the combo box.
        if (m_view->areas().IsRenumberMode()) m_view->EndRenumberMode();
        OnCommand(kCmdImageEditMode);
    }
    // A switch the program refused leaves the mode it has.
    showModeInCombo();
    m_reBar->update();
    // With the focus left in the combo box, the arrow keys would change the mode instead of
    // reaching the picture.
    m_view->setFocus();
}

}  // namespace varnel::picture
