// COcrDwView: the picture view. It shows the current page image reduced by
// an integer divisor (1, 2, 3, 4, 5, 6, 8, 12 or 16) from a reduced copy made
// once per page and reduction, scrolls it, and is the surface on which the
// user draws and edits the recognition areas (CRecgArea). Zoom and move
// tools, edge scrolling, middle-button auto-scroll and the wheel move the
// page; the page prints at its real size or fitted to the paper.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include "base/command_ids.h"
#include "document/packed_dib.h"
#include "ui/picture/page_image.h"
#include "ui/picture/recg_area.h"
#include "windef.h"                 // for RECT

class QPrinter;
struct CPICT_INFO;

class CWnd;

namespace varnel {
class CAtrSetDlg;
class CManulRotDlg;
}

namespace varnel::picture {

class AreaEngine;
class CDrawEdit;
class CHojyosenEx;
class CPopupPropBar;
class CTextOnDraw;
class OverlayText;
class PictureViewHost;
struct PictureModes;

// Working modes of the view.
enum ViewMode : int { kModeAreas = 0, kModeImageEdit = 1 };

// Pointer tools of the picture frame.
enum PointerMode : int { kPointerNone = 0, kPointerMove = 518, kPointerZoom = 519 };

// Operations that turn or straighten the page, numbered as the layout
// library's RotateImage kinds.
enum ImageOperation : int {
    kOpTurnLeft = 2,               // 270 degrees clockwise
    kOpTurnRight = 3,              // 90 degrees clockwise
    kOpTurnHalf = 4,               // 180 degrees
    kOpStraighten = 5,             // the whole page, measured
    kOpStraightenSpreadAt = 6,     // each half of a spread either side of a column
    kOpStraightenSelection = 7,    // the edit selection, measured inside it
    kOpRotateByLine = 8,           // so that the drawn guide becomes level or upright
    kOpStraightenSpread = 9,       // both halves of a spread, measured together
};

// The edit tool code that opens the manual rotation.
constexpr int kToolManualRotation = 1025;

// Auto-scroll states.
enum AutoScroll : int {
    kAutoScrollOff = 0,
    kAutoScrollPressed = 1,
    kAutoScrollAnchored = 3,
    kAutoScrollUp = 4,
    kAutoScrollDown = 5,
    kAutoScrollRight = 6,
    kAutoScrollLeft = 7,
};

// The half of area that the synchronised display gives a window: side 1
// the left (half 1) or right half at full height, any other side the top
// (half 1) or bottom half at full width.
RECT FrameHalfRect(const RECT& area, int side, int half);

class COcrDwView : public QAbstractScrollArea, public AreaView {
public:
    COcrDwView(PictureViewHost& host, AreaEngine& engine, QWidget* parent = nullptr);
    ~COcrDwView() override;

    // The page image (kept by the host while it is shown) and its size;
    // null clears the picture.
    void SetImage(const document::PackedDib* dib, int width, int height);
    // The page's area list; the view's areas take it over.
    void SetFieldList(Fld* list);
    CRecgArea& areas() { return m_areas; }
    bool hasImage() const { return !m_page.isNull(); }
    int imageWidth() const { return m_imageWidth; }
    int imageHeight() const { return m_imageHeight; }

    // Zoom.
    static int GetZoomCommandId(int r);
    static int ZoomCommandToReduction(int id);
    int GetFitZoom() const;
    void ChangeZoom(int r);
    void SetReduction(int r);
    void SetZoomAndScroll(int r, int x, int y);
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    int reduction() const { return m_reduction; }
    // The reduced copy painted at the current reduction (null at 1/1).
    const QImage* displayImage() const;
    // The reduced copies made again: the display settings they follow changed.
    void RebuildDisplayImage();

    // Scrolling: the origin in view pixels.
    int scrollX() const { return m_scrollX; }
    int scrollY() const { return m_scrollY; }
    void ScrollClamped(int x, int y, const RECT* keepRect = nullptr);
    void GetZoomAndOrigin(int& r, int& x, int& y) const;

    // Tools and modes.
    void SetPointerMode(int mode);
    int pointerMode() const { return m_pointerMode; }
    int autoScrollState() const { return m_autoScroll; }

    // Area operations for the frame, the main window and automation.
    void SetAreaDrawMode(int mode);
    int SelectAreaByNumber(int n);
    void SelectArea(Fld* area);
    int SetActiveAreaNumber(int n);
    void ClearAreaSelection();
    void ResetAreas(int keepHistory);
    int SetAreaAttribute(int kind, int value, const RECT* rect);
    int SetSelectedAreaRect(const RECT& rect);
    int AddAreaRect(const RECT& rect);
    int DeleteSelectedAreas();
    void BeginRenumberMode();
    void EndRenumberMode();
    void ToggleTableCellNumbers();
    bool tableCellNumbersShown() const { return m_showTableCells != 0; }

    // Layout history and immediate layout.
    int UndoLayoutStep();
    int RedoLayoutStep();
    // The history holds a step to undo (kind 0) or to redo (kind 1).
    bool LayoutHistoryAvailable(int kind) const;
    int ReorderAreas(int order);

    // Synchronised display: marking (image pixels) and the picture frame
    // placed in a half of the main window's area (side 1 left or right, else
    // top or bottom; half 1 the first) and put back where it was.
    void BeginSyncMarking(unsigned colour);
    bool syncMarking() const { return m_marking; }
    void MarkRect(const RECT& rect);
    void EndSyncMarking();
    void ArrangeFrameHalf(int side, int half);
    void EndSyncDisplay();

    // Printing: the print dialog, then the page; PrintPage draws on a
    // printer the caller set up. False when there is no page to print.
    void OnFilePrint();
    // The print settings dialog over the settings the printing reads.
    void OnPrintSettings();
    bool PrintPage(QPrinter& printer);
    QPrinter& printer();

    // The picture window's area tool goes back to drawing areas whenever the
    // areas change or their selection is cleared.
    void setAreaToolEnded(std::function<void()> ended) { m_areaToolEnded = std::move(ended); }
    // The picture window's tool buttons while a dialog of the view is up:
    // partly true closes all but zoom and move when it opens, false gives
    // them all back when it closes.
    void setToolButtonsGate(std::function<void(bool partly)> gate) { m_toolButtonsGate = std::move(gate); }

    // The popup property bar over the area the pointer rests on (null when
    // none is open) and the area it shows; an attribute command that ran
    // elsewhere shows in it.
    CPopupPropBar* propBar() const;
    int propBarArea() const { return m_propBarArea; }
    void UpdatePropBarSelection(int id);
    bool hoverTimerRunning() const { return m_hoverTimer.isActive(); }

    // A command of the frame or the menus; true when the view took it.
    bool OnCommand(int id);

    // Image-edit mode and the text over the picture (picture_view_modes.cpp).
    void SetEditMode(int mode);
    int editMode() const;
    CDrawEdit& editTool();
    CTextOnDraw& overlay();
    // The page image; no image without a page.
    const document::PackedDib& pageDib() const;
    // The edit tool's tool code (and 272 to invert the selection).
    void SelectEditTool(int code);
    bool HasUndoImage() const;
    // The edit selection in image pixels; empty outside image-edit mode.
    RECT GetEditSelectionRect() const;
    // The page takes an edited image in place of its old one; false when
    // the page cannot take it.
    bool ReplacePageImage(document::PackedDib dib);
    void ShowTextOverlay(bool on, OverlayText* text);
    bool isOverlayOn() const;
    int LoadOverlayText();
    void ReloadOverlayText();
    void UpdateOverlayCaret();
    // Ctrl+K: the focus comes here and, with the text over the picture,
    // the candidate menu of the caret's character opens at the caret.
    void ShowOverlayCandidates();
    bool ChooseOverlayFont();
    // Page operations of the image-correction mode: reduce to black and
    // white, crop to the edit selection, remove specks (size negative: the
    // library chooses). 1 when the page changed.
    int ConvertToBlackAndWhite();
    int TrimToSelection();
    int RemoveNoise(int size);
    // The perspective ("長方形補整") and barrel ("樽型補整") dialogs over the
    // page; after OK with a correction the page takes the result (undoable,
    // without areas). A bilevel page is refused with a message. Return 1
    // when the page changed.
    int CorrectPerspective();
    int CorrectBarrel();
    // "色合い・手ぶれ自動補整": a 24-bit page loses its shake and defocus
    // when the analysis finds any, then every page of 8 or 24 bits gets the
    // automatic tone correction (undoable, without areas). Pages under 8
    // bits are refused with a message. 1 when the page changed.
    int AutoCorrectImage();
    // "色合い手動補整" (pages of 8 or 24 bits) and "手ぶれ・ピンぼけ手動補整"
    // (24-bit pages): the dialogs with the page before and after; after OK
    // the page takes the result (undoable, without areas). Other pages are
    // refused with the dialog's message. 1 when the page changed.
    int CorrectColoursByHand();
    int CorrectShakeByHand();
    // "画像結合": the two pages selected in the page list (same resolution)
    // joined in the merge dialog become a new page, shown with the second
    // image's place as the edit selection. True when the new page was added;
    // a wrong choice of pages is said, Cancel adds nothing.
    bool MergeImages();
    // Turns or straightens the page through the layout library (value: the
    // column of kOpStraightenSpreadAt in image pixels). The areas go; a
    // straightening keeps the old image for undo, a turn is undone by the
    // opposite turn. 1 when the page changed.
    int ApplyImageOperation(int op, int value = 0);
    // Turns the page upright by the orientation the layout library reads on
    // it: the counter-clockwise turn it made (0, 90, 180, 270), or -1 when
    // the orientation is undecided or the page could not be turned.
    int AutoRotatePage();
    // The library's part of it on picture: the angle turned (270, 90, 180),
    // 0 after a straightening, -1 when nothing was done (said to the user).
    int TransformPageImage(int op, CPICT_INFO* picture, int value);
    // Manual rotation: the dialog is open beside the view while the user
    // draws the guide line (display coordinates: view pixels plus scroll).
    CManulRotDlg* manualRotationDialog() const;
    int guideLineState() const { return m_lineState; }
    void EndManualRotation();
    // Template read-in: the template the library keeps is shown over the
    // page and follows the mouse dragged with the left button or the arrow
    // keys (one view pixel a press) until Return (accepted) or Esc ends it;
    // ended then runs once. The areas get no input meanwhile.
    void BeginTemplateReadIn(std::function<void(bool accepted)> ended);
    bool templateReadIn() const { return static_cast<bool>(m_templateReadInEnded); }
    // While the read or match dialog is open the template it places on the
    // page is shown over it as well, before the dialog's OK.
    void ShowDialogTemplate(bool shown);
    // Auxiliary ruled lines of the selected area: the panel opens beside the
    // view (once; nothing while it is open) and takes the view's clicks;
    // after OK with changes the area is laid out again. False without a
    // selected area.
    bool BeginAuxiliaryLines();
    // The open panel, or null.
    CHojyosenEx* auxiliaryLinePanel() const;
    // The modal auxiliary-line dialog over the selected area, for the
    // data-delimiting settings, with its own reduced copy of the page;
    // linesChanged runs after OK with changed lines. True after OK; false
    // after Cancel and without a selected area.
    bool EditAuxiliaryLinesInDialog(QWidget* parent, const std::function<void()>& linesChanged);
    // The character-class dialog beside the picture for the current area
    // (never a figure's): modeless, it takes the view's clicks to choose
    // table cells and marks them until it closes. False when it was not
    // opened: no such area, or it is open already (it comes to the front).
    bool OpenCharClassDialog(CWnd* parent, const std::string& specFile, const std::string& title);
    // The open dialog, or null.
    CAtrSetDlg* charClassDialog() const;
    // A character of the main window's virtual keyboard: it ends
    // auto-scroll, else it is typed into the text over the picture.
    void OnVirtualKeyboardChar(char16_t character);

    // AreaView.
    PictureViewHost& host() override { return m_host; }
    int runImmediateLayout(const FldAttr& record, Fld** list, const RECT& rect, int saveHistory) override;
    void trackAreaHover(int x, int y) override;
    void closePropBar() override;
    void repaint() override;
    void setAreaCursor(AreaCursor cursor) override;
    int clientWidth() const override;
    int clientHeight() const override;
    QWidget* window() override { return this; }
    void runContextMenu(QMenu& menu, int x, int y) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // The input method's window goes to the overlay's caret, in its font.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Images dropped onto the page in the image-edit mode go into it where
    // they are dropped (copied with Ctrl, else moved); the view's own
    // selection, other data and other modes are refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Ctrl and the left button in the image-edit mode drag the edit
    // selection out as an image.
    void beginImageDrag();
    Qt::DropAction imageDropAction(const QDropEvent& event) const;
    // Input and painting of the image-edit mode and the overlay; true when
    // they took the event (the areas then get nothing).
    bool modePress(QPoint p);
    bool modeMove(QMouseEvent* event);
    bool modeRelease(QPoint p);
    bool modeRightRelease(QPoint p);
    bool modeKey(QKeyEvent* event);
    bool modeKeyUp(QKeyEvent* event);
    // Input and painting of the template read-in; true when it took the event.
    bool readInPress(QPoint p);
    bool readInMove(QMouseEvent* event);
    bool readInKey(QKeyEvent* event);
    void paintReadIn(QPainter& painter);
    void endTemplateReadIn(bool accepted);
    // Edge scrolling moves the page under a held button: the tool of the
    // mode follows the pointer.
    void followPointer(QPoint p);
    bool paintModes(QPainter& painter);
    void modesFollowReduction();
    void modesFollowImage();
    void printOverlay(QPainter& painter, const QRect& placed);
    bool replacePageByOperation(document::PackedDib dib);
    // A page the perspective and barrel dialogs can take; a bilevel page is
    // refused with a message.
    bool geometricCorrectionPossible();
    void BeginManualRotation();
    bool angleOfGuideLine(double& degrees);
    bool guidePress(QPoint p);
    bool guideMove(QMouseEvent* event);
    void paintGuideLine(QPainter& painter);
    void endAuxiliaryLines(bool ok, bool changed);
    void endCharClassDialog();

    void rebuildDisplayImage();
    void updateScrollRanges();
    void readScrollOrigin();
    void centreOn(int x, int y);
    void zoomStep(int x, int y, bool in);
    void lineScroll(Qt::Orientation orientation, int lines);
    void paintTableCells(QPainter& painter);
    void paintAnchor(QPainter& painter);
    bool runScrollLoop(QPoint pointer);
    void scrollStep();
    void endAutoScroll();
    void clearSelectionAfterLayout();
    bool leavesImage(const RECT& rect) const;
    void endAreaTool();
    bool isActiveChild() const;
    void hoverTick();
    void openPropBar(int n);

    PictureViewHost& m_host;
    AreaEngine& m_engine;
    const document::PackedDib* m_dib = nullptr;  // the host's
    PageImage m_page;                   // the page image, made once per page
    std::map<int, QImage> m_reduced;    // reduced copies by reduction, made once each
    int m_imageWidth = 1;
    int m_imageHeight = 1;
    int m_reduction = 1;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_pointerMode = kPointerNone;
    int m_showTableCells = 0;
    int m_wheelRest = 0;                // wheel delta below one notch, kept for the next turn
    bool m_imageDrag = false;           // the edit selection is being dragged out
    // Auto-scroll and edge scrolling.
    int m_autoScroll = kAutoScrollOff;
    QPoint m_anchor{-1, -1};
    int m_autoScrollSpeed = 1;
    int m_edgeFlags = 0;
    QPoint m_scrollPointer;
    QTimer m_scrollTimer;
    QPoint m_lastMovePoint;
    bool m_rightGuard = false;
    // Synchronised display marking.
    bool m_marking = false;
    RECT m_marked{0, 0, 0, 0};
    unsigned m_markColour = 0x007F7F;
    RECT m_savedFrameRect{0, 0, 0, 0};  // the frame before the first arrangement
    std::unique_ptr<QPrinter> m_printer;
    std::function<void()> m_areaToolEnded;
    std::function<void(bool)> m_toolButtonsGate;
    // The popup property bar and the pointer's rest before it opens.
    QPointer<CPopupPropBar> m_propBar;
    int m_propBarArea = 0;
    QTimer m_hoverTimer;
    CRecgArea m_areas;
    std::unique_ptr<PictureModes> m_modes;
    // Manual rotation: its dialog and the guide line (0 none, 1 started, 2 drawn).
    QPointer<CManulRotDlg> m_rotationDialog;
    QPointer<CHojyosenEx> m_auxLinePanel;
    std::unique_ptr<CAtrSetDlg> m_classDialog;
    QPoint m_lineStart;
    QPoint m_lineEnd;
    int m_lineState = 0;
    // Set while a template is read in.
    std::function<void(bool)> m_templateReadInEnded;
    bool m_dialogTemplateShown = false;
};

}  // namespace varnel::picture
