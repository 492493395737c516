// CDrawEdit: the image-edit tool of the picture view. In the picture
// window's image-correction mode the user selects a range of the page,
// draws with a pencil, an eraser or straight lines, inverts, cuts, copies,
// pastes and deletes the selection, and takes the last change back. Every
// change makes a new page image of the page's own depth and colours and
// hands it to the page; the tool keeps the image before it for one undo.
#pragma once

#include <string>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "document/packed_dib.h"
#include "windef.h"               // for RECT

class QPainter;

namespace varnel::picture {

// Tool codes.
enum EditTool : int {
    kToolPencil = 257,
    kToolEraser = 258,
    kToolRange = 259,
    kToolLiftedRange = 260,
    kToolLine = 261,
    kToolInvert = 272,
};

// What the tool asks of the picture view.
class DrawEditHost {
public:
    virtual ~DrawEditHost() = default;
    // The page image; no image without a page.
    virtual const document::PackedDib& pageDib() const = 0;
    virtual QSize imageSize() const = 0;
    // The view's scroll origin (view pixels).
    virtual QPoint scrollOrigin() const = 0;
    virtual QSize clientSize() const = 0;
    // The page takes the new image in place of the old one; false when it
    // cannot.
    virtual bool replacePageImage(document::PackedDib dib) = 0;
    virtual void showError(const std::string& text) = 0;
    virtual void repaint() = 0;
    virtual void setToolCursor(const QCursor& cursor) = 0;
    // The source name of the page, kept with the undo image.
    virtual std::string pageSourceName() const = 0;
    virtual void setPageSourceName(const std::string& name) = 0;
};

// Shown when a copy of the selection cannot be made.
inline constexpr char kSelectionTooLarge[] = "選択範囲が大きすぎます。\n選択範囲を狭めて実行してください。";

class CDrawEdit {
public:
    explicit CDrawEdit(DrawEditHost& host, int reduction = 1);
    ~CDrawEdit();
    CDrawEdit(const CDrawEdit&) = delete;
    CDrawEdit& operator=(const CDrawEdit&) = delete;

    void BeginEdit();
    void EndEdit();
    bool isActive() const { return m_active; }

    // Widths snap to 1, 3, 5, 7 or 15 display pixels.
    void SetLineWidth(int width);
    int lineWidth() const { return m_lineWidth; }
    void SelectTool(int code);
    int tool() const { return m_tool; }
    void SetReduction(int reduction);

    // The selection in image pixels (empty when none), or in display
    // pixels (view pixels plus the scroll origin).
    RECT GetSelectionRect() const;
    QRect selection() const { return m_selection; }
    void ClearSelection();
    void SetSelectionRect(const QRect& display);
    bool hasSelection() const { return !m_selection.isEmpty(); }
    // Bits per pixel of the page (0 without one).
    int pageBitCount() const;

    // One undo step: the image before the last change.
    bool HasUndoImage() const { return !m_undo.empty(); }
    void DiscardUndoImage();
    // Another operation changed the page: before is the image it changed,
    // which becomes the undo step (the tool owns it).
    void TakeUndoImage(document::PackedDib before);
    int Undo();
    // Set by every change of the page, cleared by undo and once the page's
    // new image went to the layout library.
    bool edited() const { return m_edited; }
    void clearEdited() { m_edited = false; }
    void markEdited() { m_edited = true; }

    // Operations on the selection; 1 when the page changed (or, for Copy,
    // the clipboard took the selection), 0 when nothing was done.
    int InvertSelection();
    int Cut();
    int Copy();
    int Paste();
    int DeleteSelection();
    // Drag and drop: the selection's pixels for a drag out (null without a
    // selection, or with a message when too large), and an image dropped at
    // a view point, placed as a paste is; 1 when the page took it.
    QImage RenderSelection() const;
    int DropImage(const QImage& pixels, int x, int y);

    // Input in view pixels. OnLButtonDown answers false when the press
    // missed the image.
    bool OnLButtonDown(int x, int y);
    void OnMouseMove(bool buttonDown, int x, int y);
    void OnLButtonUp(int x, int y);
    // Keys (Qt key codes): Delete whitens the selection; arrows lift it and
    // move it by 1 pixel (10 with Shift), and their release puts it down.
    bool OnKeyDown(int key, bool shift = false);
    void OnKeyUp(int key);
    bool isLifted() const { return !m_piece.isNull(); }

    // The selection frame or tint and the line being drawn.
    void Draw(QPainter& painter, bool tracking) const;
    bool IsPointInImage(int x, int y) const;

private:
    QPoint toDisplay(int x, int y) const;
    QRect imageRect(const QRect& display) const;
    bool changePage(const QRect& imageArea, const QImage& pixels);
    int pasteAt(QPoint imageCorner, const QImage& pixels);
    bool lift();
    void moveSelectionTo(QPoint point);
    void putDown();
    void endLift();
    QPoint arrowStep(QPoint from, int key, int step) const;
    void drawStroke();
    void updateCursor(int x, int y);

    DrawEditHost& m_host;
    bool m_active = false;
    int m_tool = kToolRange;
    int m_lineWidth = 3;
    int m_reduction = 1;
    bool m_tracking = false;  // the button is down on the image
    QRect m_selection;        // display pixels
    QPoint m_anchor;          // display pixels of the last press
    QPoint m_current;         // where a lifted selection was last moved from
    QRect m_source;           // display pixels a lifted selection came from; empty until it moves
    QImage m_piece;           // the lifted selection's pixels
    std::vector<QPoint> m_stroke;  // display pixels
    document::PackedDib m_undo;
    std::string m_undoSourceName;  // the page's source name that goes with the undo image
    bool m_edited = false;
};

}  // namespace varnel::picture
