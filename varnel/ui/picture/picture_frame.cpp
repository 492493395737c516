/*
 * Decides which commands of the picture window can run and carries them out. commandState() works
 * from the host's busy mode, engine mode and selected pages and from the view's areas; OnCommand()
 * asks it again before acting, with select-all as the exception, and refreshes the tool bar
 * afterwards. CChildFramePict creates the panel and routes the main window's command and update
 * messages to those two. A timer repeats the refresh so that the buttons follow the host. Work on
 * several selected pages goes through runOnSelectedPages(), which shows them one after another
 * under a busy mode and restores the earlier mode at the end.
 */
#include "ui/picture/picture_frame.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "afxmsgmap.h"                     // for CN_COMMAND, CN_UPDATE_COMMAND_UI
#include "base/vocabulary.h"               // for BusyMode
#include "cmdtarget.h"                     // for CCmdUI
#include "document/page_entry.h"       // for kPageDone
#include "document/page_store.h"       // for CDrawListDlg
#include "ui/picture/area_engine.h"
#include "ui/picture/draw_edit.h"
#include "ui/picture/picture_toolbars.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/popup_page_list.h"
#include "ui/picture/wait_cursor.h"
#include "ui/tool_icons.h"                 // for kSmallIcons, kLargeIcons
#include "winapp.h"                        // for AfxGetApp, the profile

namespace varnel::picture {

namespace {

// The full-screen bar: command, tool tip and button image; id 0 stands for
// a separator between groups.
struct FullScreenButton {
    int id;
    const char* text;
    int image;
};
const FullScreenButton kFullScreenButtons[] = {
    {kCmdFullScreenPageList, "画像リストの表示 (Ctrl+L)", 31},
    {0, nullptr, 0},
    {kCmdPreviousImage, "前画像へ (PageUp)", 37},
    {kCmdNextImage, "次画像へ (PageDown)", 38},
    {0, nullptr, 0},
    {kCmdMoveTool, "移動", 12},
    {kCmdZoomTool, "拡大縮小", 13},
    {0, nullptr, 0},
    {kCmdOverlayFont, "重ね合わせフォントの設定", 23},
    {0, nullptr, 0},
    {kCmdExitFullScreen, "通常画面表示に戻る(&R)", 30},
};

// Needs the rotation ids to be one unbroken run; commands() walks the same range.
bool isRotationCommand(int id) { return id >= kCmdRotateLeft && id <= kCmdManualRotation; }

// The view's operation of a rotation command.
int operationOf(int id) {
    switch (id) {
    case kCmdRotateLeft: return kOpTurnLeft;
    case kCmdRotateRight: return kOpTurnRight;
    case kCmdRotate180: return kOpTurnHalf;
    case kCmdRotateAuto: return kOpStraighten;
    case kCmdStraightenSpread: return kOpStraightenSpread;
    case kCmdStraightenSpreadAt: return kOpStraightenSpreadAt;
    // Any id not named above ends here, so rotatePictures() has to deal with kCmdManualRotation
    // before it calls this.
    default: return kOpStraightenSelection;
    }
}

// The full-screen bar's border and its buttons' size, in pixels: room for
// a 20-pixel image with the button's frame.
constexpr int kFullScreenBarBorder = 2;
constexpr QSize kFullScreenButtonSize(27, 26);
// Width of the full-screen page list, in pixels.
constexpr int kPageListWidth = 200;
// Where the profile keeps the tool bar's visibility.
constexpr char kBarStateSection[] = "PictBarPos";
constexpr char kToolBarVisibleValue[] = "ToolBarVisible";
// Differs from the stored 0 and 1, so a profile without the entry is told apart from a bar that
// was hidden.
constexpr int kNoValue = -1;
constexpr int kIdleUpdateMs = 250;  // tool button states follow the program this often
// Free space a page's files need in the work folder.
constexpr unsigned kFreeMegabytesPerPage = 10;
constexpr char kTextNoUsablePage[] =
    "現在選択されている画像は認識保留状態か、または有効な画像ではありません。";
constexpr char kTextClearPageAreas[] = "この画像に設定されているすべての認識範囲を削除します。";
constexpr char kTextClearSeveralPages[] =
    "複数の画像が選択されています。すべての画像の認識範囲が削除されますが、よろしいですか。";
constexpr char kTextSeveralPagesNoUndo[] =
    "複数の画像が選択されています。この処理を実行するとやり直しはできませんが、よろしいですか。";

}  // namespace

// The bars have to be built before LoadBarState(), which sets the visibility of m_reBar. The view
// alone gets a stretch factor, so it takes the height the bars leave.
PictureFramePanel::PictureFramePanel(PictureViewHost& host, AreaEngine& engine, QWidget* parent)
    : QWidget(parent), m_host(host) {
    setWindowTitle(QString::fromUtf8("画像"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new COcrDwView(host, engine, this);
    layout->addWidget(m_view, 1);
    m_view->setAreaToolEnded([this] { EndAreaTool(); });
    m_view->setToolButtonsGate([this](bool partly) { partly ? DisableToolButtonsPartly() : EnableAllToolButtons(); });
    buildToolBars();
    buildFullScreenBar();
    LoadBarState();
    // A child of the panel, so that closing the window stops it: the panel
    // itself is deleted later, after the host it asks is gone.
    m_idle.setParent(this);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        ApplyBusyMode(m_host.busyMode());
        refreshToolBar();
    });
    m_idle.start(kIdleUpdateMs);
}

PictureFramePanel::~PictureFramePanel() = default;

// The list is built at the first call and kept. OnCmdMsg() passes ids not found here to the base
// class, apart from the save button and the shared edit commands that it adds itself, so a new
// command of this window has to be listed as well as handled in OnCommand().
const std::vector<int>& PictureFramePanel::commands() {
    static const std::vector<int> ids = [] {
        std::vector<int> all = {kCmdAreaMode, kCmdZoomTool, kCmdMoveTool, kCmdAreaTool, kCmdInvalidAreaTool,
                                kCmdAreaDeletion, kCmdSeparatorTool, kCmdRenumberAreas, kCmdClearAreas,
                                kCmdUndoLayout, kCmdRedoLayout, kCmdTableCellNumbers, kCmdAreaNumbers,
                                kCmdAuxiliaryLines, kCmdSelectAllAreas, kCmdEditDelete, kCmdFilePrint, kCmdPrintSettings, kCmdFullScreenPageList, kCmdSaveEditSelection, kCmdCandidateMenuAtCaret,
                                kCmdScrollLineLeft, kCmdScrollLineRight, kCmdScrollLineUp, kCmdScrollLineDown};
        for (int id : {kCmdZoomButton, kCmdRotationButton, kCmdLineWidthButton, kCmdNoiseButton, kCmdSortButton,
                       kCmdPictIconsSmall, kCmdPictIconsLarge, kCmdLockPictBars})
            all.push_back(id);
        for (int id = kCmdSortAutomatic; id <= kCmdSortAsAdded; ++id) all.push_back(id);
        for (int id = kCmdZoomFirst; id <= kCmdZoomLast; ++id) all.push_back(id);
        for (int id = kCmdRotateLeft; id <= kCmdManualRotation; ++id) all.push_back(id);
        for (int id : editCommands()) all.push_back(id);
        return all;
    }();
    return ids;
}

void PictureFramePanel::buildFullScreenBar() {
    // Across the top of the window, above the picture, with the picture
    // toolbars' gradient and their small images; it stays where it is.
    m_fullScreenBar = new CTxToolBar(this);
    m_fullScreenBar->setObjectName(QStringLiteral("fullScreenBar"));
    m_fullScreenBar->setMovable(false);
    m_fullScreenBar->setFloatable(false);
    m_fullScreenBar->setIconSize(QSize(kSmallIcons, kSmallIcons));
    m_fullScreenBar->setContentsMargins(kFullScreenBarBorder, kFullScreenBarBorder, kFullScreenBarBorder,
                                        kFullScreenBarBorder);
    // The cast holds because the constructor gave the panel a QVBoxLayout. Index 0 puts the bar
    // above whatever was added earlier.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_fullScreenBar);
    m_fullScreenBar->hide();
    for (const FullScreenButton& button : kFullScreenButtons) {
        if (button.id == 0) {
            m_fullScreenBar->addSeparator();
            continue;
        }
        QAction* action = m_fullScreenBar->addAction(pictureButtonIcon(button.image), QString::fromUtf8(button.text));
        if (QWidget* widget = m_fullScreenBar->widgetForAction(action)) widget->setFixedSize(kFullScreenButtonSize);
        // Commands of the window's own run through OnCommand() and its state test; the others are
        // only posted to the host, and their actions are remembered with their ids in
        // m_postedButtons.
        const bool own = button.id != kCmdPreviousImage && button.id != kCmdNextImage && button.id != kCmdExitFullScreen;
        if (!own) {
            // Page steps and leaving the full-screen display are the main window's.
            connect(action, &QAction::triggered, this, [this, id = button.id] { m_host.postCommand(id); });
            m_postedButtons.emplace_back(action, button.id);
            continue;
        }
        action->setData(button.id);
        // Moving and zooming are the two tools here that stay on until pressed again, so only
        // their buttons can show a pressed state.
        action->setCheckable(button.id == kCmdMoveTool || button.id == kCmdZoomTool);
        connect(action, &QAction::triggered, this, [this, id = button.id] { OnCommand(id); });
    }
}

void PictureFramePanel::EnterFullScreen() {
    // Must come before the rebar is hidden. SaveBarState() reads the hidden flag, and after hide()
    // it would store 0, so that LeaveFullScreen() would load a hidden bar.
    SaveBarState();
    m_reBar->SaveBandLayout();
    m_reBar->hide();
    m_fullScreenBar->show();
    // A second entry keeps the list there is. After LeaveFullScreen() has deleted it the QPointer
    // is null again, and the next entry builds a new one from the store.
    if (const document::CDrawListDlg* pages = m_host.pageStore(); pages != nullptr && m_pageList == nullptr) {
        m_pageList = new CPopupDrawListCtrl(*pages, [this](int pageId) { m_host.postSelectPage(pageId); });
        m_pageList->CreateList(this, QRect(0, 0, kPageListWidth, height()));
    }
    m_fullScreen = true;
    refreshToolBar();
}

void PictureFramePanel::LeaveFullScreen() {
    setFocus();
    m_fullScreen = false;
    // The popup shows m_pageList, so it is closed before the list is deleted. Both are QPointers
    // and turn null by themselves when their widgets go.
    if (m_pagePopup) m_pagePopup->Close(true, false);
    delete m_pageList;
    m_fullScreenBar->hide();
    LoadBarState();
    m_reBar->LoadBandLayout();
}

CPopupDrawListCtrl* PictureFramePanel::popupPageList() const { return m_pageList; }

CPopup* PictureFramePanel::pageListPopup() const { return m_pagePopup; }

void PictureFramePanel::SaveBarState() const {
    // isHidden() tells whether the bar itself was hidden, while isVisible() would also be false
    // when only a parent window is not shown, and a bar the user wants would be stored as 0.
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kBarStateSection, kToolBarVisibleValue, m_reBar->isHidden() ? 0 : 1);
}

void PictureFramePanel::LoadBarState() {
    const CWinApp* app = AfxGetApp();
    const int visible = app != nullptr ? app->GetProfileInt(kBarStateSection, kToolBarVisibleValue, kNoValue) : kNoValue;
    if (visible != kNoValue) m_reBar->setVisible(visible != 0);
}

void PictureFramePanel::showPageList() {
    // The list exists only between EnterFullScreen() and LeaveFullScreen().
    if (m_pageList == nullptr) return;
    // Beside the frame: down its left edge, below the full-screen bar, as
    // high as the picture.
    if (!m_pageList->isVisible()) m_pageList->resize(kPageListWidth, m_view->height());
    const QRect anchor(m_view->mapToGlobal(QPoint(0, 0)), QSize(0, 0));
    m_pagePopup = CPopup::Show(m_pageList, m_view, anchor, m_pageList->events());
}

bool PictureFramePanel::busy() const { return m_host.busyMode() != 0; }

bool PictureFramePanel::layoutHistoryStep(int kind) const {
    // The history is the layout library's; the window only offers it in layout processing.
    return !busy() && isVisible() && m_host.isLayoutMode() && m_host.engineMode() == kJapaneseEngineMode &&
           !m_host.textOnPicture() && m_view->LayoutHistoryAvailable(kind);
}

// The tests run from the special to the general: zoom steps, edit commands, rotations, sort
// orders, then single ids. An id that none of them knows is enabled whenever the window is shown
// and the program idle. The function changes nothing, so it can be asked at any rate by the timer
// and the update messages.
CommandState PictureFramePanel::commandState(int id) const {
    const bool shown = isVisible();
    const bool idle = !busy() && shown;
    const bool renumbering = m_view->areas().IsRenumberMode();
    const bool overlay = m_host.textOnPicture();
    const bool japanese = m_host.engineMode() == kJapaneseEngineMode;
    const bool multilingual = m_host.engineMode() == kMultilingualEngineMode;
    const bool hasAreas = m_view->areas().HasFields();
    const bool layoutMode = m_host.isLayoutMode();
    // Zooming does not ask for an idle program or a shown window: only busy modes that drop
    // picture input, and text analysis, stop it.
    const bool zoomable = !dropsPictureInput(m_host.busyMode()) && m_host.busyMode() != kBusyTextAnalysis;
    if (id >= kCmdZoomFirst && id <= kCmdZoomLast) return {zoomable, COcrDwView::GetZoomCommandId(m_view->reduction()) == id};
    if (const std::optional<CommandState> state = editCommandState(id)) return *state;
    if (isRotationCommand(id)) return rotationState(id);
    const bool sortable = idle && layoutMode && !renumbering && japanese && !overlay;
    // The id's distance from kCmdSortAutomatic is the host's sort order: with order 2 in force,
    // the command kCmdSortAutomatic + 2 is the checked one. OnCommand() uses the same offset.
    if (id >= kCmdSortAutomatic && id <= kCmdSortAsAdded) return {sortable, m_host.frameSortOrder() == id - kCmdSortAutomatic};
    switch (id) {
    case kCmdZoomButton: return {zoomable, false};
    case kCmdRotationButton: return {idle && !overlay, false};
    case kCmdSortButton: return {sortable, false};
    case kCmdNoiseButton: return {idle && m_view->editTool().pageBitCount() == 1, false};
    case kCmdPictIconsSmall: return {true, m_toolBar->iconPixels() == kSmallIcons};
    case kCmdPictIconsLarge: return {true, m_toolBar->iconPixels() != kSmallIcons};
    case kCmdLockPictBars: return {true, m_reBar->IsLocked()};
    case kCmdZoomTool:
    // Tests the busy mode for dropped input rather than for idleness, so these two tools stay
    // usable in busy modes that still let input through.
    case kCmdMoveTool: return {!dropsPictureInput(m_host.busyMode()) && shown, m_nPointerTool == id};
    // Drawing areas is the resting state: the button is checked when no pointer tool, no other
    // area tool and no renumbering is active.
    case kCmdAreaTool: return {idle && !overlay, m_nPointerTool == 0 && m_nAreaTool == 0 && !renumbering};
    case kCmdInvalidAreaTool:
    case kCmdAreaDeletion: {
        // In layout mode it is enough that the page has areas; otherwise one has to be selected.
        // The two commands share tool number 1 and so are checked together.
        const bool has = layoutMode ? hasAreas : m_view->areas().HasSelection();
        return {idle && has && japanese && !overlay, m_nAreaTool == 1};
    }
    case kCmdSeparatorTool: return {idle && layoutMode && hasAreas && japanese && !overlay, m_nAreaTool == 2};
    // Renumbering can continue underneath the zoom or move tool. The button is unchecked during
    // that time, and pressing it then returns to renumbering, as OnCommand() shows.
    case kCmdRenumberAreas: return {idle && hasAreas && !multilingual && !overlay, renumbering && m_nPointerTool == 0};
    case kCmdClearAreas: {
        // Several pages selected in the page list are cleared even while this window is hidden.
        const bool several = m_host.selectedPages().size() >= 2;
        return {!busy() && ((shown && hasAreas) || several) && !multilingual && !overlay, false};
    }
    case kCmdUndoLayout:
    case kCmdRedoLayout: return {layoutHistoryStep(id == kCmdRedoLayout ? 1 : 0), false};
    case kCmdTableCellNumbers:
        return {idle && hasAreas && !multilingual && !overlay, m_view->tableCellNumbersShown()};
    case kCmdAreaNumbers: return {idle && hasAreas && !multilingual && !overlay, m_view->areas().numbersShown()};
    case kCmdAuxiliaryLines: {
        const bool open = m_view->auxiliaryLinePanel() != nullptr;
        // Lines are drawn into table areas: the area type chosen must be the table.
        const bool table = m_host.defaultAttributes().areaType == kAreaTable;
        // An open line panel takes the place of the idle test, so the command does not grey while
        // the panel is up for a busy program. The table type and a selected area are still
        // required.
        return {(idle || open) && table && m_view->areas().HasSelection() && !overlay, open};
    }
    case kCmdSelectAllAreas: return {idle && hasAreas, false};
    // With area tool 1 active a selection is not enough; the areas must also report a sub-field
    // that can be deleted.
    case kCmdEditDelete: return {idle && !overlay && m_view->areas().HasSelection() &&
                                 (m_nAreaTool != 1 || m_view->areas().CanDeleteSubField()),
                             false};
    case kCmdFilePrint: return {shown && m_view->hasImage(), false};
    case kCmdPrintSettings: return {shown, false};
    case kCmdFullScreenPageList: return {m_fullScreen, false};
    case kCmdCandidateMenuAtCaret: return {idle, false};
    // The save button is never greyed by this window; the main window's rule holds.
    case kCmdSaveAsButton: return {true, false};
    // Saving the edit selection does not wait for the main window.
    case kCmdSaveEditSelection: {
        const RECT selection = m_view->GetEditSelectionRect();
        return {shown && selection.right > selection.left && selection.bottom > selection.top, false};
    }
    default: return {idle, false};
    }
}

// Choosing an area tool ends whatever else holds the mouse, the zoom or move tool and renumbering,
// so that one tool acts at a time. OnCommand() passes 0 for areas, 1 for invalid areas and
// deletion and 2 for separators.
void PictureFramePanel::setAreaTool(int tool) {
    m_nPointerTool = 0;
    m_view->SetPointerMode(kPointerNone);
    m_nAreaTool = tool;
    m_view->SetAreaDrawMode(tool);
    if (m_view->areas().IsRenumberMode()) m_view->EndRenumberMode();
}

// Pressing the active tool again gives 0 and switches it off; pressing the other one replaces it.
// m_nAreaTool is left alone, so the area tool chosen before is in force again once the pointer
// tool is off.
void PictureFramePanel::togglePointerTool(int id) {
    m_nPointerTool = m_nPointerTool == id ? 0 : id;
    m_view->SetPointerMode(m_nPointerTool == kCmdZoomTool ? kPointerZoom
                           : m_nPointerTool == kCmdMoveTool ? kPointerMove
                                                            : kPointerNone);
}

void PictureFramePanel::runOnSelectedPages(const char* oneQuestion, const char* several, bool backToCurrent,
                                            const std::function<void()>& step) {
    // A copy of the selection is taken first, because the loop changes the page shown and the same
    // list is needed again at the end.
    const std::vector<std::int16_t> pages = m_host.selectedPages();
    if (pages.empty()) {
        m_host.showMessage(kTextNoUsablePage);
        return;
    }
    // A single page is neither selected again nor put under the busy mode: step works on the page
    // as it is shown.
    if (pages.size() == 1) {
        if (oneQuestion == nullptr || m_host.confirm(oneQuestion)) step();
        return;
    }
    if (!m_host.confirm(several)) return;
    WaitCursor wait;
    // Read before the long-operation mode is set, so the mode put back at the end is the one the
    // caller was in, which need not be 0.
    const int busyBefore = m_host.busyMode();
    const int currentBefore = m_host.currentPageId();
    m_host.setBusyMode(kBusyLongOperation);
    for (const std::int16_t id : pages) {
        // Leaves the loop, not the function, so the page, the selection and the busy mode are
        // still restored. Pages already processed keep their result.
        if (!m_host.checkDiskSpace(kFreeMegabytesPerPage)) break;
        // Ids of 0 or less and pages the host fails to show are passed over, since step would
        // otherwise work on the page shown before.
        if (id > 0 && m_host.selectPage(id)) step();
    }
    if (backToCurrent && currentBefore > 0) m_host.selectPage(currentBefore);
    m_host.selectPages(pages);
    m_host.setBusyMode(busyBefore);
}

void PictureFramePanel::clearAreasOfSelectedPages() {
    // The last page cleared stays the current one.
    runOnSelectedPages(kTextClearPageAreas, kTextClearSeveralPages, false, [this] { m_view->ResetAreas(1); });
}

void PictureFramePanel::removeNoiseOfSelectedPages(int size) {
    // A single page is cleaned without a question; several need a yes to the warning that there is
    // no undo.
    runOnSelectedPages(nullptr, kTextSeveralPagesNoUndo, true, [this, size] {
        // Any result but 1 skips both the hand-over to the store and the clearing of the edited
        // mark.
        if (m_view->RemoveNoise(size) != 1) return;
        // Showing another page drops the view's image: the store takes the
        // cleaned one now rather than when image correction ends.
        m_host.pageImageEdited();
        m_view->editTool().clearEdited();
    });
}

CommandState PictureFramePanel::rotationState(int id) const {
    if (!isVisible() || busy() || m_host.textOnPicture() || !m_view->hasImage()) return {false, false};
    // Needs a selection with some width and height; an empty rectangle greys the command.
    if (id == kCmdStraightenSelection) {
        const RECT selection = m_view->GetEditSelectionRect();
        if (selection.right <= selection.left || selection.bottom <= selection.top) return {false, false};
    }
    // A recognised page keeps its image: its text rectangles are on it.
    const std::vector<std::int16_t> pages = m_host.selectedPages();
    const document::CDrawListDlg* store = m_host.pageStore();
    // With one page or no store to ask, the page shown decides. With several, one unrecognised
    // page is enough: of three pages with two done the command stays enabled, and rotatePictures()
    // passes over the two.
    if (pages.size() <= 1 || store == nullptr) return {!m_host.currentPageRecognised(), false};
    const bool allDone = std::all_of(pages.begin(), pages.end(),
                                     [store](std::int16_t page) { return store->GetPageStatus(page) == document::kPageDone; });
    return {!allDone, false};
}

void PictureFramePanel::rotatePictures(int id) {
    if (id == kCmdManualRotation) {
        m_view->SelectEditTool(kToolManualRotation);
        return;
    }
    const int op = operationOf(id);
    // The column and the selection belong to the page shown.
    if (id == kCmdStraightenSpreadAt || id == kCmdStraightenSelection) {
        m_view->ApplyImageOperation(op);
        return;
    }
    // Of several pages, the recognised ones keep their image; each of the
    // others is kept in the recovery checkpoint before it turns.
    const bool several = m_host.selectedPages().size() > 1;
    runOnSelectedPages(nullptr, kTextSeveralPagesNoUndo, true, [this, op, several] {
        if (m_host.currentPageRecognised()) return;
        if (several) m_host.saveRecoveryCheckpoint();
        m_view->ApplyImageOperation(op);
    });
}

// Leaves early when areas are already being drawn, so the view's mode is not set again on each
// call. The pointer tool is not touched.
void PictureFramePanel::EndAreaTool() {
    if (m_nAreaTool == 0) return;
    m_nAreaTool = 0;
    m_view->SetAreaDrawMode(0);
}

// The return value tells OnCmdMsg() whether the command ends here: false sends it on to the base
// class.
bool PictureFramePanel::OnCommand(int id) {
    // The state is worked out afresh, since a button may still look enabled up to a quarter of a
    // second after the program became busy. A greyed command counts as handled and is not offered
    // to the base class. Select-all goes on past this test.
    if (!commandState(id).enabled && id != kCmdSelectAllAreas) {
        refreshToolBar();
        return true;  // a grayed command does nothing
    }
    // The font dialog of the full-screen display opens over a focused window.
    if (id == kCmdOverlayFont && m_fullScreen) setFocus();
    // The image-edit commands get the first chance; only what they decline reaches the switch.
    if (OnEditCommand(id)) {
        refreshToolBar();
        return true;
    }
    CRecgArea& areas = m_view->areas();
    bool handled = true;
    switch (id) {
    case kCmdZoomTool:
    case kCmdMoveTool: togglePointerTool(id); break;
    case kCmdAreaTool: setAreaTool(0); break;
    case kCmdInvalidAreaTool:
    case kCmdAreaDeletion:
    case kCmdSeparatorTool:
        setAreaTool(id == kCmdSeparatorTool ? 2 : 1);
        // In layout mode the tool is applied to areas picked afterwards, so the old selection is
        // cleared. Otherwise the selection is what enabled the command, and it stays.
        if (m_host.isLayoutMode()) {
            m_view->areas().ClearSelection();
            m_view->repaint();
        }
        break;
    case kCmdRenumberAreas:
        // Three cases: the first press starts renumbering, with the pointer tool off; a press
        // while zooming or moving only drops that tool and lets renumbering go on; a press with no
        // pointer tool ends it.
        if (!areas.IsRenumberMode()) {
            m_nPointerTool = 0;
            m_view->SetPointerMode(kPointerNone);
            m_view->BeginRenumberMode();
        } else if (m_nPointerTool != 0) {
            m_nPointerTool = 0;
            m_view->SetPointerMode(kPointerNone);
        } else {
            m_view->EndRenumberMode();
        }
        break;
    case kCmdClearAreas: clearAreasOfSelectedPages(); break;
    case kCmdRotateLeft:
    case kCmdRotateRight:
    case kCmdRotate180:
    case kCmdRotateAuto:
    case kCmdStraightenSpread:
    case kCmdStraightenSpreadAt:
    case kCmdStraightenSelection:
    case kCmdManualRotation: rotatePictures(id); break;
    case kCmdFullScreenPageList: showPageList(); break;
    case kCmdZoomButton:
    case kCmdRotationButton:
    case kCmdLineWidthButton:
    case kCmdNoiseButton:
    case kCmdSortButton: showDropDown(id); break;
    case kCmdPictIconsSmall:
    case kCmdPictIconsLarge: setIconPixels(id == kCmdPictIconsLarge ? kLargeIcons : kSmallIcons); break;
    case kCmdLockPictBars: m_reBar->SetLocked(!m_reBar->IsLocked()); break;
    case kCmdCandidateMenuAtCaret: m_view->ShowOverlayCandidates(); break;
    case kCmdUndoLayout: m_view->UndoLayoutStep(); break;
    case kCmdRedoLayout: m_view->RedoLayoutStep(); break;
    case kCmdTableCellNumbers: m_view->ToggleTableCellNumbers(); break;
    case kCmdAuxiliaryLines: m_view->BeginAuxiliaryLines(); break;
    case kCmdAreaNumbers:
        areas.ToggleAreaNumbers();
        m_view->repaint();
        break;
    case kCmdSelectAllAreas: areas.SelectAllFields(); break;
    case kCmdSaveAsButton: OnSaveImage(); break;
    case kCmdSaveEditSelection: OnSaveSelection(); break;
    default:
        if (id >= kCmdSortAutomatic && id <= kCmdSortAsAdded) {
            // The host keeps the order, which commandState() reads back for the check mark, and
            // the view then reorders the areas of the page shown.
            m_host.setFrameSortOrder(id - kCmdSortAutomatic);
            m_view->ReorderAreas(id - kCmdSortAutomatic);
        } else {
            // Ids unknown here are the view's to answer, and its answer becomes the result.
            handled = m_view->OnCommand(id);
        }
        break;
    }
    refreshToolBar();
    return handled;
}

LRESULT CChildFramePict::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning 0 without calling the base keeps the default handling, which would close the
    // window, from running.
    if (message == WM_CLOSE) {
        if (m_host.busyMode() == 0) m_host.deleteCurrentImage();
        return 0;
    }
    // The popup property bar stays over its area only while the window stands still.
    if ((message == WM_SIZE || message == WM_MOVE) && view() != nullptr) view()->closePropBar();
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

void CChildFramePict::RecalcLayout(BOOL notify) {
    // The base lays out first; the panel is there only once Create() has got that far.
    CMDIChildWnd::RecalcLayout(notify);
    if (m_panel != nullptr) m_panel->ApplyBusyMode(m_host.busyMode());
}

BOOL CChildFramePict::Create(LPCTSTR title, CMDIFrameWnd* frame) {
    // The base goes first because childWindow() is the panel's parent. The central widget belongs
    // to its main window, so m_panel is never deleted here.
    if (!CMDIChildWnd::Create(title, frame)) return FALSE;
    m_panel = new PictureFramePanel(m_host, m_engine, childWindow());
    childWindow()->setCentralWidget(m_panel);
    return TRUE;
}

void CChildFramePict::EnterFullScreen() {
    if (m_panel != nullptr) m_panel->EnterFullScreen();
}

void CChildFramePict::LeaveFullScreen() {
    if (m_panel != nullptr) m_panel->LeaveFullScreen();
}

void CChildFramePict::SaveBarState() const {
    if (m_panel != nullptr) m_panel->SaveBarState();
}

void CChildFramePict::SaveImageAs() {
    // Goes through OnCommand() rather than straight to OnSaveImage(), so the state test and the
    // tool bar refresh apply as for the button.
    if (m_panel != nullptr) m_panel->OnCommand(kCmdSaveAsButton);
}

COcrDwView* CChildFramePict::view() const { return m_panel ? &m_panel->view() : nullptr; }

BOOL CChildFramePict::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A non-null pHandlerInfo means the framework only asks who would handle the command, without
    // running it; that question goes to the base.
    if (m_panel && pHandlerInfo == nullptr) {
        const int id = static_cast<int>(nID);
        const auto& ids = PictureFramePanel::commands();
        // The save button and the edit commands shared with the text window
        // (undo, cut, copy, paste) reach this window only while it is the
        // active one.
        const bool shared = id == kCmdSaveAsButton || (id >= kCmdEditUndo && id <= kCmdEditPaste);
        const bool ours = std::find(ids.begin(), ids.end(), id) != ids.end() || shared;
        // For this code pExtra points to the CCmdUI to be filled in. Returning TRUE ends the
        // routing, so no later handler changes the state again.
        if (ours && nCode == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            const CommandState state = m_panel->commandState(id);
            ui->Enable(state.enabled);
            ui->SetCheck(state.checked ? 1 : 0);
            return TRUE;
        }
        // A command that neither the panel nor the view takes falls through to the base class.
        if (ours && nCode == CN_COMMAND && m_panel->OnCommand(id)) return TRUE;
    }
    return CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

}  // namespace varnel::picture
