// PictureFramePanel: the picture window. It holds the picture view and its
// tool bar, keeps the working mode and the pointer and area tools, and turns
// its commands into calls on the view.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/command_ids.h"
#include "mdiframe.h"          // for CMDIChildWnd, the base of CChildFramePict
#include "ui/gradient_toolbar.h"  // for CTxToolBar

class QMenu;
class QToolBar;

namespace varnel {
class CChevBar;
class CSizeToolBar;
}

namespace varnel::picture {

class AreaEngine;
class COcrDwView;
class CPictToolBar;
class CPopup;
class CPopupDrawListCtrl;
class PictureViewHost;

// Commands of the picture window's own tools and buttons. The ones it shares
// with the main window's menus and keys (edit, zoom, sorting, full screen,
// saving, the area types) are in base/command_ids.h.
enum FrameCommand : int {
    kCmdAreaMode = 51466,
    kCmdImageEditMode = 51467,
    kCmdZoomTool = 33532,
    kCmdMoveTool = 33533,
    kCmdAreaTool = 41460,
    kCmdInvalidAreaTool = 51626,
    kCmdSeparatorTool = 51627,
    kCmdRenumberAreas = 33553,
    kCmdUndoLayout = 32952,
    kCmdRedoLayout = 32960,
    kCmdTableCellNumbers = 51630,
    kCmdAreaNumbers = 51658,
    kCmdSelectAllAreas = 33584,
    // Image-correction mode: edit tools, line widths and image edits.
    kCmdRangeTool = 33534,
    kCmdLineTool = 33535,
    kCmdEraserTool = 33536,
    kCmdPencilTool = 33537,
    kCmdLineWidthFirst = 33543,  // 1, 3, 5, 7, 15 dots
    kCmdLineWidthLast = 33547,
    kCmdInvertSelection = 33540,
    kCmdUndoImageEdit = 33541,
    kCmdBlackAndWhite = 33033,
    kCmdTrimToSelection = 33034,
    kCmdNoiseFirst = 51698,  // automatic, strong, medium, weak
    kCmdNoiseLast = 51701,
    // Drop-down buttons: each opens the menu of its choices.
    kCmdZoomButton = 33531,
    kCmdRotationButton = 33538,
    kCmdLineWidthButton = 33539,
    kCmdNoiseButton = 51723,
    kCmdSortButton = 32961,
    // The toolbars' context menu: icon sizes and locking the bands.
    kCmdPictIconsSmall = 33044,
    kCmdPictIconsLarge = 33045,
    kCmdLockPictBars = 33063,
};

// Which buttons the main window's busy mode leaves usable: all, all but the
// picture toolbar, the mode combo box and the rotation, or none.
enum class ToolGate { kOpen, kPartly, kClosed };

// Enabled and checked state of a command, as its update handler sets it.
struct CommandState {
    bool enabled = false;
    bool checked = false;
};

class PictureFramePanel : public QWidget {
public:
    PictureFramePanel(PictureViewHost& host, AreaEngine& engine, QWidget* parent = nullptr);
    ~PictureFramePanel() override;

    COcrDwView& view() { return *m_view; }
    // The picture toolbar, whose buttons follow the mode, and the second
    // with zoom, move and rotation; both are bands of the rebar, which the
    // view menu shows and hides. The full-screen bar takes their place in
    // the full-screen display. The backgrounds of all three run between the
    // colours source gives.
    CPictToolBar* toolBar() const { return m_toolBar; }
    CSizeToolBar* toolBar2() const { return m_toolBar2; }
    CChevBar* toolBars() const { return m_reBar; }
    CTxToolBar* fullScreenBar() const { return m_fullScreenBar; }
    void setBarColors(const CTxToolBar::ColorSource& source);
    // Fills the picture toolbar for the mode (and, in area setting, for
    // layout or template work); while the main window watches a folder it
    // stays as it is unless force is set.
    void RebuildPictToolBar(bool force);
    // The recognition engine mode changed: the toolbar is filled again and
    // its buttons follow the mode.
    void UpdateToolBarForRecognitionMode();
    // The buttons the busy mode leaves usable (see ToolGate).
    void DisableAllToolButtons() { m_gate = ToolGate::kClosed; refreshToolBar(); }
    void DisableToolButtonsPartly() { m_gate = ToolGate::kPartly; refreshToolBar(); }
    void EnableAllToolButtons() { m_gate = ToolGate::kOpen; refreshToolBar(); }
    ToolGate toolGate() const { return m_gate; }
    // The tool gate the main window's busy mode asks for; modes of a
    // dialog that closes the buttons itself leave them as they are.
    void ApplyBusyMode(int busyMode);
    // The second toolbar's labels, and the zoom button's image for the
    // current zoom; nothing while the main window watches a folder.
    void UpdateBar2Labels();
    // The image index a button shows now (-1 for no such button).
    int buttonImage(int id) const;
    // Carries out a command of this window or its view; false when it is
    // neither's.
    bool OnCommand(int id);
    CommandState commandState(int id) const;
    // The commands this window answers (for the main window's routing).
    static const std::vector<int>& commands();

    // The area tool goes back to drawing areas (the view calls it when the
    // areas change).
    void EndAreaTool();
    int areaTool() const { return m_nAreaTool; }
    int pointerTool() const { return m_nPointerTool; }
    int mode() const { return m_nMode; }
    int editToolCommand() const { return m_nEditTool; }
    int lineWidthCommand() const { return m_nLineWidthId; }
    // The image-edit tool's code for the current edit tool command.
    int GetEditToolCode() const;
    // Full-screen display: the window's tool bar gives way to the short
    // full-screen bar, and comes back as the profile kept it, its bands in
    // the order and rows they had on entry; the page list
    // waits hidden at the left edge for Ctrl+L.
    void EnterFullScreen();
    void LeaveFullScreen();
    bool isFullScreen() const { return m_fullScreen; }
    // The full-screen page list and the popup showing it (null when none).
    CPopupDrawListCtrl* popupPageList() const;
    CPopup* pageListPopup() const;
    // The tool bar's visibility in the profile section "PictBarPos"; loading
    // keeps the bar as it is when the profile has none.
    void SaveBarState() const;
    void LoadBarState();
    // The page shown went: back to setting areas, its image edits dropped.
    void LeaveImageEditMode();
    // The commands of the image-correction mode and of the mode switch
    // (picture_frame_edit.cpp).
    static const std::vector<int>& editCommands();
    // The page-image save dialog, then the save it asks for
    // (picture_frame_save.cpp).
    void OnSaveImage();
    void OnSaveSelection();

private:
    void buildToolBars();
    void buildFullScreenBar();
    // A button of the picture toolbars, made once and placed on every fill.
    QAction* makeButton(QWidget* owner, int id, const char* text, int image);
    // A drop-down button's menu of the commands, kept up to date when it opens.
    QMenu* choicesMenu(std::initializer_list<std::pair<int, const char*>> items, bool checkable);
    void setDropDown(QToolBar* bar, QAction* button);
    // Opens the menu of a drop-down button below it.
    void showDropDown(int id);
    bool gatedOff(int id, bool secondBar) const;
    void showBarMenu(const QPoint& global);
    void setIconPixels(int pixels);
    void onModeChosen(int index);
    void showModeInCombo();
    // Ctrl+L: focuses the page list, or opens it in a popup beside the frame.
    void showPageList();
    void refreshToolBar();
    void setAreaTool(int tool);
    void togglePointerTool(int id);
    // Runs step on the pages selected in the page list: one page as it is
    // shown, several one by one after the question several, with a stop when
    // the work folder runs out of room. oneQuestion (may be null) is asked
    // for a single page; backToCurrent shows the page current before again.
    void runOnSelectedPages(const char* oneQuestion, const char* several, bool backToCurrent,
                            const std::function<void()>& step);
    // Deletes the areas of the pages selected in the page list, after asking.
    void clearAreasOfSelectedPages();
    // Removes specks up to size (negative: the library's choice) from the
    // selected pages; each cleaned page goes to the page store at once.
    void removeNoiseOfSelectedPages(int size);
    // The rotation commands: turns and straightenings of the selected pages
    // (those not yet recognised), or of the current page alone.
    CommandState rotationState(int id) const;
    void rotatePictures(int id);
    bool busy() const;
    // A layout undo (kind 0) or redo (kind 1) can run now.
    bool layoutHistoryStep(int kind) const;
    std::optional<CommandState> editCommandState(int id) const;
    bool OnEditCommand(int id);
    void OnAreaMode();
    void OnImageEditMode();

    PictureViewHost& m_host;
    COcrDwView* m_view = nullptr;
    CChevBar* m_reBar = nullptr;
    CPictToolBar* m_toolBar = nullptr;
    CSizeToolBar* m_toolBar2 = nullptr;
    CTxToolBar* m_fullScreenBar = nullptr;  // shown only in full-screen display
    // The picture toolbar's buttons by command, and the mode and work they
    // were placed for (0: never filled).
    std::map<int, QAction*> m_buttons;
    int m_filledMode = 0;
    bool m_filledLayout = false;
    ToolGate m_gate = ToolGate::kOpen;
    // Buttons of the full-screen bar that post their command to the main window.
    std::vector<std::pair<QAction*, int>> m_postedButtons;
    bool m_fullScreen = false;
    QPointer<CPopupDrawListCtrl> m_pageList;
    QPointer<CPopup> m_pagePopup;
    QTimer m_idle;
    int m_nMode = kCmdAreaMode;
    int m_nPointerTool = 0;
    int m_nAreaTool = 0;
    int m_nEditTool = kCmdRangeTool;
    int m_nLineWidthId = kCmdLineWidthFirst + 1;
};

// The picture window in the main window's area. Its commands and their
// update state come from the panel; the rest goes the base's way.
class CChildFramePict : public CMDIChildWnd {
public:
    CChildFramePict(PictureViewHost& host, AreaEngine& engine) : m_host(host), m_engine(engine) {}

    // Makes the window in frame's area with the panel and the view.
    BOOL Create(LPCTSTR title, CMDIFrameWnd* frame) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The tool buttons follow the main window's busy mode at once.
    void RecalcLayout(BOOL notify = TRUE) override;

    PictureFramePanel* panel() const { return m_panel; }
    // The picture window's part of the main window's full-screen display.
    void EnterFullScreen();
    void LeaveFullScreen();
    void SaveBarState() const;
    COcrDwView* view() const;
    // The main window's save-image command: the picture window's save button.
    void SaveImageAs();

protected:
    // The close box keeps the window: when the program is idle it offers to
    // delete the current image instead; while it is busy nothing happens.
    // Moving or sizing the window closes the popup property bar.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    PictureViewHost& m_host;
    AreaEngine& m_engine;
    PictureFramePanel* m_panel = nullptr;
};

}  // namespace varnel::picture
