// The picture view: page image, zoom, reduced copies, scrolling, painting,
// the area operations it offers the frame and the main window, and the
// layout history.
#include "ui/picture/picture_view.h"

#include <algorithm>
#include <array>

#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>

#include "base/settings_keys.h"
#include "fld.h"
#include "mdiframe.h"                       // for CMDIChildWnd
#include "ui/dialogs/char_class_dialog.h"
#include "ui/picture/area_engine.h"
#include "ui/picture/area_list.h"
#include "ui/picture/aux_line_panel.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/picture_view_modes.h"
#include "ui/picture/wait_cursor.h"

namespace varnel::picture {

namespace {

// The order matters: the index of an entry is its offset from kCmdZoomFirst, and zoomStep moves to
// the neighbouring entry. The values must stay ascending, and the command range must not be longer
// than the array.
constexpr std::array<int, 9> kReductions = {1, 2, 3, 4, 5, 6, 8, 12, 16};
constexpr int kLargestReduction = 16;
// Background of the view where the page does not reach (the application workspace).
const QColor kWorkspace(171, 171, 171);
// Lines of the scroll bars: a hundredth of the scrolled size.
constexpr int kLinesPerRange = 100;
// Table cells: text link or text lines red, empty grey.
const QColor kCellUsed(255, 0, 0);
// Colour of the number in a cell that has text lines but no text link; the frame of such a cell is
// still drawn in kCellUsed.
const QColor kCellLinkText(0, 0, 255);
const QColor kCellEmpty(127, 127, 127);
// Cell number font: 16 / r + 6 pixels, bold.
constexpr int kCellFontBase = 16;
constexpr int kCellFontExtra = 6;
// The pointer rests this long on an area before its property bar opens.
constexpr int kHoverMs = 400;

bool isReduction(int r) { return std::find(kReductions.begin(), kReductions.end(), r) != kReductions.end(); }

// The red part is in the lowest byte, as in a Windows COLORREF: 0x0000FF is red and 0xFF0000 is
// blue.
QColor colourRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// A stored divisor that is not in kReductions, such as 7, falls back to 1. m_areas is built from
// m_reduction, so the class must declare m_reduction before m_areas: members are initialised in
// the order of their declaration, not of this list.
COcrDwView::COcrDwView(PictureViewHost& host, AreaEngine& engine, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_host(host),
      m_engine(engine),
      m_reduction(isReduction(host.pictureZoomDivisor()) ? host.pictureZoomDivisor() : 1),
      m_showTableCells(host.setting("ShowTableCellNo", 0)),
      m_areas(*this, engine, m_reduction),
      m_modes(std::make_unique<PictureModes>(*this)) {
    // Without tracking, Qt reports mouse moves only while a button is held.
    viewport()->setMouseTracking(true);
    // paintEvent fills the exposed part itself, so Qt need not clear it first.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Images are dropped onto the page, except when another program drives this one.
    setAcceptDrops(!host.isAutomation());
    // Both timers are only set up here; neither runs yet.
    m_scrollTimer.setInterval(50);  // edge scrolling and auto-scroll step at most every 50 ms
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { scrollStep(); });
    m_hoverTimer.setInterval(kHoverMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { hoverTick(); });
}

// The destructor still writes to the host, so the host must outlive the view.
COcrDwView::~COcrDwView() {
    m_areas.FreeAllFields(0);
    m_host.writeSetting("ShowTableCellNo", m_showTableCells);
}

// ---- Page image and reduced copies ---------------------------------------------

void COcrDwView::SetImage(const document::PackedDib* dib, int width, int height) {
    WaitCursor wait;
    // The character-class dialog edits an area of the page that goes.
    if (CAtrSetDlg* classes = charClassDialog()) classes->OnCancel();
    // The view keeps the pointer and does not copy the DIB through it: pageDib() hands out the
    // same object, so it must live until the next SetImage. The pointer is kept even when loading
    // fails.
    m_dib = dib;
    // The copies show the old page. Left in place, they would make rebuildDisplayImage return
    // early and the old page would be painted.
    m_reduced.clear();
    const bool loaded = dib != nullptr && m_page.load(*dib);
    if (!loaded) m_page.clear();
    // The size is never below 1, with or without an image, so later code can divide by it.
    m_imageWidth = loaded ? std::max(1, width) : 1;
    m_imageHeight = loaded ? std::max(1, height) : 1;
    m_areas.SetImageSize(m_imageWidth, m_imageHeight);
    modesFollowImage();
    rebuildDisplayImage();
    // The ranges come from the new size and may move the bars, so the origin is read after them.
    updateScrollRanges();
    readScrollOrigin();
    viewport()->update();
}

const document::PackedDib& COcrDwView::pageDib() const {
    // One shared empty object stands in when no DIB is set, so callers get a valid reference.
    static const document::PackedDib noImage;
    return m_dib != nullptr ? *m_dib : noImage;
}

void COcrDwView::rebuildDisplayImage() {
    // Copies are kept by divisor, so going back to an earlier zoom does not reduce the page again.
    // At 1/1 the page itself is painted and no copy is needed.
    if (m_reduction == 1 || m_page.isNull() || m_reduced.count(m_reduction) != 0) return;
    WaitCursor wait;
    ReductionChoice choice;
    choice.bilevelStretched = m_host.setting(keys::kReducedImageColour, 0) == 1;
    choice.smooth = m_host.setting(keys::kAliasing, 0) == 1;
    QImage reduced = m_page.reduced(m_reduction, choice);
    // A failed reduction leaves no copy: the page is then stretched, never
    // painted from a copy of another reduction.
    if (!reduced.isNull()) m_reduced.emplace(m_reduction, std::move(reduced));
}

void COcrDwView::RebuildDisplayImage() {
    // The two reduction settings are read only when a copy is made, so the copies of all divisors
    // go, not just the current one. Those for other zooms are made again when they are next used.
    m_reduced.clear();
    rebuildDisplayImage();
    viewport()->update();
}

const QImage* COcrDwView::displayImage() const {
    // Null means either 1/1 or a reduction that failed; paintEvent tells the two apart by
    // m_reduction.
    const auto found = m_reduced.find(m_reduction);
    return found != m_reduced.end() ? &found->second : nullptr;
}

void COcrDwView::SetFieldList(Fld* list) {
    // The dialog is cancelled while the old list is still in place, before its areas are
    // exchanged.
    if (CAtrSetDlg* classes = charClassDialog()) classes->OnCancel();
    m_areas.SetFieldList(list);
    endAreaTool();
    viewport()->update();
}

// ---- Zoom ------------------------------------------------------------------------

int COcrDwView::GetZoomCommandId(int r) {
    const auto at = std::find(kReductions.begin(), kReductions.end(), r);
    // The index is the offset of the command: 4 is the fourth entry and gives kCmdZoomFirst + 3. A
    // divisor not in the list gives the command for 1/1.
    return at == kReductions.end() ? kCmdZoomFirst : kCmdZoomFirst + static_cast<int>(at - kReductions.begin());
}

int COcrDwView::ZoomCommandToReduction(int id) {
    // The range check is what keeps the array access below inside its bounds; an id outside it
    // counts as 1/1.
    if (id < kCmdZoomFirst || id > kCmdZoomLast) return 1;
    return kReductions[static_cast<std::size_t>(id - kCmdZoomFirst)];
}

int COcrDwView::GetFitZoom() const {
    const int cw = viewport()->width();
    const int ch = viewport()->height();
    // A viewport without a size would mean a division by zero below.
    if (cw <= 0 || ch <= 0) return kLargestReduction;
    // The divisor needed by the tighter direction, rounded up. A page of 2480 x 3508 in a viewport
    // of 800 x 1000 gives 3 + 1 for both, so 1/4, shown as 620 x 877. An exact multiple also goes
    // one up: 1600 over 800 gives 3.
    const int e = std::max(m_imageWidth / cw + 1, m_imageHeight / ch + 1);
    // From here the value is raised to the next divisor in kReductions: 7 becomes 8, 9 to 12
    // become 12. Above 12 the result is 16, even for a page that still does not fit.
    if (e > 12) return 16;
    if (e > 8) return 12;
    if (e > 6) return 8;
    if (e > 5) return 6;
    if (e > 4) return 5;
    if (e > 3) return 4;
    if (e == 3) return 3;
    if (e == 2) return 2;
    return 1;
}

// Sets the scale in the view, the areas and the modes, but neither tells the host nor asks for a
// repaint of its own; ChangeZoom adds the repaint. A divisor not in the list changes nothing.
void COcrDwView::SetReduction(int r) {
    if (!isReduction(r)) return;
    closePropBar();
    m_reduction = r;
    m_areas.SetReduction(r);
    rebuildDisplayImage();
    // The new scale changes the scroll ranges, which can move the bars, so the origin is read
    // after this step.
    updateScrollRanges();
    m_areas.SetClientLimits(clientWidth(), clientHeight());
    readScrollOrigin();
    modesFollowReduction();
}

void COcrDwView::ChangeZoom(int r) {
    WaitCursor wait;
    SetReduction(r);
    // Marking the same rectangle again scrolls it back into view if the new scale has pushed it
    // out.
    if (m_marking) MarkRect(m_marked);
    viewport()->update();
}

void COcrDwView::SetZoomAndScroll(int r, int x, int y) {
    // 0 asks for the divisor that fits the page into the viewport.
    if (r == 0) r = GetFitZoom();
    m_host.zoomChanged(r);
    ChangeZoom(r);
    // The position is in pixels of the new scale and is held to the scroll ranges, so it can be
    // set only after the zoom has changed them.
    ScrollClamped(x, y);
}

void COcrDwView::zoomStep(int x, int y, bool in) {
    const auto at = std::find(kReductions.begin(), kReductions.end(), m_reduction);
    if (at == kReductions.end()) return;
    // There is no neighbour beyond either end of the list, so the step is dropped there.
    if (in && at == kReductions.begin()) return;
    if (!in && at + 1 == kReductions.end()) return;
    const int old = m_reduction;
    const int r = in ? *(at - 1) : *(at + 1);
    // The page point under the pointer, in pixels of the new scale. At 1/4 with x 100 and scroll
    // 300 it is 4 * 400 / 3 = 533 at 1/3. It must be worked out before ChangeZoom, which may move
    // the scroll origin.
    const int px = old * (x + m_scrollX) / r;
    const int py = old * (y + m_scrollY) / r;
    m_host.zoomChanged(r);
    ChangeZoom(r);
    centreOn(px, py);
    viewport()->update();
    // 3 joins the horizontal bit 1 and the vertical bit 2 of scrollContentsBy. It is sent even
    // when the bars have not moved.
    m_host.syncTextViewScroll(3, m_scrollX, m_scrollY);
}

void COcrDwView::ZoomInAt(int x, int y) { zoomStep(x, y, true); }

void COcrDwView::ZoomOutAt(int x, int y) { zoomStep(x, y, false); }

// ---- Scrolling ---------------------------------------------------------------------

void COcrDwView::updateScrollRanges() {
    const int width = m_imageWidth / m_reduction;
    const int height = m_imageHeight / m_reduction;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range is the part of the reduced page that does not fit: 3508 at 1/2 is 1754, so a
    // viewport 1000 high leaves 754. A page that fits gets 0 and cannot scroll.
    h->setRange(0, std::max(0, width - viewport()->width()));
    v->setRange(0, std::max(0, height - viewport()->height()));
    h->setPageStep(std::max(1, viewport()->width()));
    v->setPageStep(std::max(1, viewport()->height()));
    // At least 1, or a line step on a page under 100 pixels would not move.
    h->setSingleStep(std::max(1, width / kLinesPerRange));
    v->setSingleStep(std::max(1, height / kLinesPerRange));
}

// Brings the stored origin in line with the bars. The areas are told only of a direction that
// changed, so the comparison has to come before the new values are stored.
void COcrDwView::readScrollOrigin() {
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    if (x != m_scrollX) m_areas.SetScrollX(x);
    if (y != m_scrollY) m_areas.SetScrollY(y);
    m_scrollX = x;
    m_scrollY = y;
}

// Qt calls this when a bar moves, also when the code sets its value. The deltas are not used: the
// new origin is read from the bars and the whole viewport is repainted.
void COcrDwView::scrollContentsBy(int, int) {
    closePropBar();
    const int oldX = m_scrollX;
    const int oldY = m_scrollY;
    readScrollOrigin();
    // Bit 1 stands for a horizontal change and bit 2 for a vertical one, so the text view hears
    // only of real movement.
    const int which = (m_scrollX != oldX ? 1 : 0) | (m_scrollY != oldY ? 2 : 0);
    if (which != 0) m_host.syncTextViewScroll(which, m_scrollX, m_scrollY);
    viewport()->update();
}

void COcrDwView::ScrollClamped(int x, int y, const RECT* keepRect) {
    // keepRect is in page pixels, x in reduced ones, and only x is adjusted. The right edge is
    // tested last and wins when the rectangle is wider than the viewport: with width 800 and edges
    // 100 and 1200, x 200 first becomes 100, then 400.
    if (keepRect != nullptr) {
        const int left = keepRect->left / m_reduction;
        const int right = keepRect->right / m_reduction;
        if (left < x) x = left;
        if (right > x + viewport()->width()) x = right - viewport()->width();
    }
    // The bars hold the values to their ranges, so a target beyond the page stops at its edge.
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    readScrollOrigin();
}

void COcrDwView::centreOn(int x, int y) {
    // The point is in reduced pixels. Near an edge of the page it ends up off centre, because the
    // bars stop.
    ScrollClamped(x - viewport()->width() / 2, y - viewport()->height() / 2);
}

void COcrDwView::GetZoomAndOrigin(int& r, int& x, int& y) const {
    r = m_reduction;
    x = m_scrollX;
    y = m_scrollY;
}

void COcrDwView::lineScroll(Qt::Orientation orientation, int lines) {
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(bar->value() + lines * bar->singleStep());
}

void COcrDwView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes the ranges and can move the bars, so the origin is read last.
    updateScrollRanges();
    m_areas.OnViewSize(clientWidth(), clientHeight());
    readScrollOrigin();
}

int COcrDwView::clientWidth() const { return viewport()->width(); }

int COcrDwView::clientHeight() const { return viewport()->height(); }

// ---- Painting ------------------------------------------------------------------------

void COcrDwView::repaint() { viewport()->update(); }

// Paints in layers from the bottom up: workspace, page, synchronised mark, modes or areas, then
// the overlays. Without a page only the workspace is painted.
void COcrDwView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kWorkspace);
    if (m_page.isNull()) return;
    const int width = m_imageWidth / m_reduction;
    const int height = m_imageHeight / m_reduction;
    const QRect shown(-m_scrollX, -m_scrollY, width, height);
    const QRect exposed = event->rect() & shown;
    // The auxiliary line panel can hide the page image; the layers above it are still painted.
    const bool imageHidden = auxiliaryLinePanel() != nullptr && !auxiliaryLinePanel()->imageShown();
    if (!exposed.isEmpty() && !imageHidden) {
        // Adding the scroll origin turns viewport coordinates into those of the reduced page, so
        // only the exposed part is drawn.
        const QRect source = exposed.translated(m_scrollX, m_scrollY);
        if (const QImage* reduced = displayImage()) {
            painter.drawImage(exposed, *reduced, source);
        } else if (m_reduction == 1) {
            painter.drawImage(exposed, m_page.image(), source);
        } else {
            // No reduced copy: stretch the exposed part of the page.
            const QRect pageSource(source.x() * m_reduction, source.y() * m_reduction,
                                   source.width() * m_reduction, source.height() * m_reduction);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(exposed, m_page.image(), pageSource);
        }
    }
    if (m_marking && m_marked.left < m_marked.right && m_marked.top < m_marked.bottom) {
        painter.save();
        // XOR keeps what lies under the mark readable: yellow over white paper turns it blue, and
        // black print turns yellow.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const QRect mark(QPoint(m_marked.left / m_reduction - m_scrollX, m_marked.top / m_reduction - m_scrollY),
                         QPoint(m_marked.right / m_reduction - m_scrollX, m_marked.bottom / m_reduction - m_scrollY));
        painter.fillRect(mark, colourRef(m_markColour));
        painter.restore();
    }
    // When paintModes returns true, neither the areas nor the table cells are drawn.
    if (!paintModes(painter)) {
        m_areas.Draw(painter);
        if (m_showTableCells) paintTableCells(painter);
    }
    paintReadIn(painter);
    paintGuideLine(painter);
    if (CHojyosenEx* panel = auxiliaryLinePanel()) panel->paint(painter, m_reduction, QPoint(m_scrollX, m_scrollY));
    if (CAtrSetDlg* classes = charClassDialog()) {
        // The dialog gets the current origin and scale at each paint, before it draws, so its
        // marks follow scrolling and zooming.
        classes->SetScrollX(m_scrollX);
        classes->SetScrollY(m_scrollY);
        classes->SetReduction(m_reduction);
        classes->DrawMarks(painter);
    }
    if (m_autoScroll >= kAutoScrollAnchored) paintAnchor(painter);
}

void COcrDwView::paintTableCells(QPainter& painter) {
    const int r = m_reduction;
    QFont font(QStringLiteral("New Times Roman"));
    font.setBold(true);
    // The pixel size falls with the zoom but stays legible: 22 at 1/1, 14 at 1/2 and 7 at 1/16.
    font.setPixelSize(kCellFontBase / r + kCellFontExtra);
    painter.save();
    painter.setFont(font);
    // Opaque mode puts white behind the numbers, so they can be read over the page.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    forEachArea(m_engine.layoutFields(), [&](Fld* field) {
        // Only areas of the group class are looked into; the cells hang below them in a list of
        // their own.
        if (field->attr.classCode != kClassGroup) return;
        forEachArea(field->cells, [&](Fld* cell) {
            const bool linked = cell->recgs != nullptr;
            const bool hasLines = cell->lines != nullptr;
            painter.setPen(QPen(linked || hasLines ? kCellUsed : kCellEmpty, 1));
            const int l = cell->left / r - m_scrollX, t = cell->top / r - m_scrollY;
            const int rr = cell->right / r - m_scrollX, b = cell->bottom / r - m_scrollY;
            // The frame is drawn as four lines, which leaves the page visible inside the cell.
            painter.drawLine(l, t, l, b);
            painter.drawLine(l, b, rr, b);
            painter.drawLine(rr, b, rr, t);
            painter.drawLine(rr, t, l, t);
            painter.setPen(linked ? kCellUsed : hasLines ? kCellLinkText : kCellEmpty);
            // drawText takes the baseline, so adding the ascent puts the top of the text at the
            // top of the cell. The text is order and column, as in 3:2.
            painter.drawText(l, t + painter.fontMetrics().ascent(), QString::asprintf("%d:%d", cell->order, cell->column));
        });
    });
    painter.restore();
}

// ---- Area operations ------------------------------------------------------------------

void COcrDwView::setAreaCursor(AreaCursor cursor) {
    static const std::map<AreaCursor, Qt::CursorShape> shapes = {
        {AreaCursor::kCross, Qt::CrossCursor},     {AreaCursor::kSizeNwse, Qt::SizeFDiagCursor},
        {AreaCursor::kSizeNesw, Qt::SizeBDiagCursor}, {AreaCursor::kSizeWe, Qt::SizeHorCursor},
        {AreaCursor::kSizeNs, Qt::SizeVerCursor},   {AreaCursor::kSizeAll, Qt::SizeAllCursor},
        {AreaCursor::kArrow, Qt::ArrowCursor},      {AreaCursor::kInvalidArea, Qt::ForbiddenCursor}};
    // at() throws for a cursor missing from the table, so a new AreaCursor value needs an entry
    // above.
    viewport()->setCursor(shapes.at(cursor));
}

void COcrDwView::SetAreaDrawMode(int mode) { m_areas.SetDrawMode(mode); }

int COcrDwView::SelectAreaByNumber(int n) {
    m_areas.SelectFieldByNumber(n);
    // The result is 1 whatever the selection did; SetActiveAreaNumber passes on the real result.
    return 1;
}

void COcrDwView::SelectArea(Fld* area) {
    m_areas.SelectField(area);
    if (area == nullptr) endAreaTool();
}

int COcrDwView::SetActiveAreaNumber(int n) {
    // 0 is no area number here but the request to clear the selection.
    if (n == 0) {
        ClearAreaSelection();
        viewport()->update();
        return 0;
    }
    return m_areas.SelectFieldByNumber(n);
}

void COcrDwView::ClearAreaSelection() {
    m_areas.ClearSelection();
    endAreaTool();
}

void COcrDwView::ResetAreas(int keepHistory) {
    closePropBar();
    m_areas.FreeAllFields(keepHistory);
    m_host.refreshAttributeCommands();
    // Without keepHistory the engine's layout history goes too, so there is no step left to undo
    // or redo.
    if (!keepHistory) m_engine.clearHistory();
    endAreaTool();
    viewport()->update();
}

int COcrDwView::SetAreaAttribute(int kind, int value, const RECT* rect) {
    const int changed = m_areas.SetAreaAttribute(kind, value, rect);
    // A repaint is asked for only when something changed and no rectangle was given.
    if (changed && rect == nullptr) viewport()->update();
    return changed;
}

// Outside the image, or beyond the 16-bit coordinates an area can hold.
bool COcrDwView::leavesImage(const RECT& rect) const {
    // The right and bottom edges may equal the image size: on an image 2480 wide a right edge of
    // 2480 passes and 2481 does not. The order of the edges is not checked.
    return rect.left < 0 || rect.top < 0 || rect.right > m_imageWidth || rect.bottom > m_imageHeight ||
           rect.right > INT16_MAX || rect.bottom > INT16_MAX;
}

int COcrDwView::SetSelectedAreaRect(const RECT& rect) {
    // -2 reports a rectangle that does not fit the image; other results come from the area list.
    if (leavesImage(rect)) return -2;
    return m_areas.SetCurrentFieldRect(rect);
}

int COcrDwView::AddAreaRect(const RECT& rect) {
    if (leavesImage(rect)) return -2;
    return m_areas.AddFieldRect(rect);
}

int COcrDwView::DeleteSelectedAreas() { return m_areas.DeleteSelectedFields(); }

void COcrDwView::BeginRenumberMode() {
    m_areas.BeginRenumberMode();
    viewport()->update();
}

void COcrDwView::EndRenumberMode() {
    m_areas.EndRenumberMode();
    viewport()->update();
}

void COcrDwView::ToggleTableCellNumbers() {
    m_showTableCells = m_showTableCells ? 0 : 1;
    viewport()->update();
}

void COcrDwView::runContextMenu(QMenu& menu, int x, int y) {
    // exec blocks until the menu closes and gives null when nothing was chosen. The command id
    // travels in the data of the action.
    QAction* chosen = menu.exec(viewport()->mapToGlobal(QPoint(x, y)));
    if (chosen == nullptr) return;
    const int id = chosen->data().toInt();
    // The view tries the command first; one it does not handle is posted to the host.
    if (!OnCommand(id)) m_host.postCommand(id);
}

// ---- Layout history and immediate layout --------------------------------------------------

void COcrDwView::clearSelectionAfterLayout() {
    // A selection goes when the view is in area drawing mode or when the layout left no areas to
    // select.
    if (m_areas.drawMode() == kDrawAreas || !m_areas.HasFields()) ClearAreaSelection();
}

int COcrDwView::runImmediateLayout(const FldAttr& record, Fld** list, const RECT& rect, int saveHistory) {
    WaitCursor wait;
    // The layout steps read single boxes with the engine of the page's script.
    m_host.selectGbkLanguage();
    // The flags are set in a copy, so the caller's record stays as it was. One setting drives
    // both.
    FldAttr attributes = record;
    const std::uint8_t indentSplit = m_host.setting(keys::kIndentSplit, 0) != 0 ? 1 : 0;
    attributes.splitAtIndentation = indentSplit;
    attributes.splitAtLineSize = indentSplit;
    // The earlier busy mode is put back at the end rather than a fixed one, since the host may
    // already have been busy. The layout is stored while the mode is still 4.
    const int busy = m_host.busyMode();
    m_host.setBusyMode(4);
    const int result = m_engine.immediateLayout(attributes, list, rect, m_host.frameSortOrder(), saveHistory,
                                                m_host.autoProcessLayoutFlag(), m_host.currentPageExtractPhoto());
    m_host.storeCurrentLayout();
    clearSelectionAfterLayout();
    m_host.setBusyMode(busy);
    viewport()->update();
    return result;
}

int COcrDwView::UndoLayoutStep() {
    Fld* before = m_areas.GetFieldList();
    // The engine gets the address of the list head and may put another list there. If the head has
    // changed, SetFieldList hands the new one to the areas in the regular way.
    const int result = m_engine.undoLayout(m_areas.fieldListAddress());
    if (m_areas.GetFieldList() != before) m_areas.SetFieldList(m_areas.GetFieldList());
    clearSelectionAfterLayout();
    viewport()->update();
    return result;
}

bool COcrDwView::LayoutHistoryAvailable(int kind) const { return m_engine.historyAvailable(kind); }

int COcrDwView::RedoLayoutStep() {
    Fld* before = m_areas.GetFieldList();
    const int result = m_engine.redoLayout(m_areas.fieldListAddress());
    if (m_areas.GetFieldList() != before) m_areas.SetFieldList(m_areas.GetFieldList());
    if (m_areas.drawMode() == kDrawAreas) ClearAreaSelection();
    viewport()->update();
    return result;
}

int COcrDwView::ReorderAreas(int order) {
    Fld* before = m_areas.GetFieldList();
    const int result = m_engine.reorderLayout(order, m_areas.fieldListAddress());
    if (m_areas.GetFieldList() != before) m_areas.SetFieldList(m_areas.GetFieldList());
    // The new order is stored with the host at once, after the areas have taken over the list.
    m_host.storeCurrentLayout();
    if (m_areas.drawMode() == kDrawAreas) ClearAreaSelection();
    viewport()->update();
    return result;
}

// ---- Synchronised display marking ---------------------------------------------------------

RECT FrameHalfRect(const RECT& area, int side, int half) {
    RECT target = area;
    // Side 1 splits into left and right, another value into top and bottom; half 1 is the left or
    // top part. Both halves use the same middle, so an odd width leaves no gap: 0 to 1001 splits
    // at 500. Adding the left edge keeps an area that does not start at 0 in place.
    if (side == 1) {
        const int middle = area.left + (area.right - area.left) / 2;
        (half == 1 ? target.right : target.left) = middle;
    } else {
        const int middle = area.top + (area.bottom - area.top) / 2;
        (half == 1 ? target.bottom : target.top) = middle;
    }
    return target;
}

void COcrDwView::BeginSyncMarking(unsigned colour) {
    m_markColour = colour;
    // Nothing shows until MarkRect has set a rectangle that is not empty.
    m_marking = true;
    viewport()->update();
}

void COcrDwView::MarkRect(const RECT& rect) {
    m_marked = rect;
    viewport()->update();
    // An empty rectangle removes the mark and leaves the scroll position alone.
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    const int l = rect.left / m_reduction, t = rect.top / m_reduction;
    const int r = rect.right / m_reduction, b = rect.bottom / m_reduction;
    const QRect visible(m_scrollX, m_scrollY, viewport()->width(), viewport()->height());
    // Two opposite corners inside mean the whole rectangle is visible, and the page stays still. A
    // mark larger than the viewport fails this test and is centred.
    if (visible.contains(l, t) && visible.contains(r, b)) return;
    centreOn((l + r) / 2, (t + b) / 2);
}

void COcrDwView::EndSyncMarking() {
    m_marking = false;
    m_marked = {0, 0, 0, 0};
    viewport()->update();
}

void COcrDwView::ArrangeFrameHalf(int side, int half) {
    CMDIChildWnd* frame = m_host.pictureFrame();
    if (frame == nullptr || frame->GetMDIFrame() == nullptr) return;
    // The window is brought to its normal state before it is measured, so the rectangle kept is
    // not that of a maximised or minimised one.
    frame->ShowWindow(SW_SHOWNORMAL);
    // Only the first arrangement is kept: switching between the two
    // directions still ends where the user had the window.
    if (m_savedFrameRect.left >= m_savedFrameRect.right || m_savedFrameRect.top >= m_savedFrameRect.bottom)
        frame->GetFrameRect(&m_savedFrameRect);
    RECT area{};
    frame->GetMDIFrame()->GetMDIClientRect(&area);
    // The halves are those of the MDI client area, not of the screen.
    const RECT target = FrameHalfRect(area, side, half);
    frame->MoveFrame(&target);
}

void COcrDwView::EndSyncDisplay() {
    EndSyncMarking();
    CMDIChildWnd* frame = m_host.pictureFrame();
    const RECT saved = m_savedFrameRect;
    // Cleared before the early return, because ArrangeFrameHalf takes a rectangle that is not
    // empty as already saved and would not record the next one.
    m_savedFrameRect = {0, 0, 0, 0};
    if (frame == nullptr) return;
    if (frame->IsZoomed() || frame->IsIconic()) frame->MDIRestore();
    // Without an arrangement there is no place to go back to.
    if (saved.left < saved.right && saved.top < saved.bottom) frame->MoveFrame(&saved);
    if (QWidget* window = frame->widget()) window->update();
}

void COcrDwView::endAreaTool() {
    // The callback is optional; without one the end of the tool is not reported.
    if (m_areaToolEnded) m_areaToolEnded();
}

// ---- Commands -----------------------------------------------------------------------------

bool COcrDwView::OnCommand(int id) {
    if (id >= kCmdRenumberFirst && id <= kCmdRenumberLast) {
        // The first command of the range stands for number 1.
        m_areas.RenumberTo(id - (kCmdRenumberFirst - 1));
        m_host.updateAreaNumberCombo();
        viewport()->update();
        return true;
    }
    if (id >= kCmdZoomFirst && id <= kCmdZoomLast) {
        // The host hears of the new divisor before the view changes, as in SetZoomAndScroll and
        // zoomStep.
        m_host.zoomChanged(ZoomCommandToReduction(id));
        ChangeZoom(ZoomCommandToReduction(id));
        return true;
    }
    switch (id) {
    case kCmdScrollLineLeft: lineScroll(Qt::Horizontal, -1); return true;
    case kCmdScrollLineRight: lineScroll(Qt::Horizontal, 1); return true;
    case kCmdScrollLineUp: lineScroll(Qt::Vertical, -1); return true;
    case kCmdScrollLineDown: lineScroll(Qt::Vertical, 1); return true;
    case kCmdEditDelete:
        // The command takes the same path as the Delete key, so the areas decide what is removed.
        m_areas.OnKeyDown(kVirtualKeyDelete);
        return true;
    case kCmdFilePrint: OnFilePrint(); return true;
    case kCmdPrintSettings: OnPrintSettings(); return true;
    case kCmdAuxiliaryLines: BeginAuxiliaryLines(); return true;
    // False tells the caller that the command is not the view's; runContextMenu then posts it to
    // the host.
    default: return false;
    }
}

}  // namespace varnel::picture
