// The text view in its layout display: the page's lines drawn in their
// places, the caret moved by the layout's keys and clicks, the page scrolled
// in screen pixels. Editing stays with the plain display's engine, whose
// records, caret, selection and undo record both displays share; the layout
// is rebuilt after every change.
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "document/table_model.h"      // for CTableFld
#include "ui/color_ref.h"
#include "document/text_page_store.h"  // for CTextPage
#include "ui/text/text_print.h"        // for LayoutPrintScale
#include "ui/text/text_view.h"

namespace varnel::text {

namespace {

// The layout display shows the page reduced by a whole factor, at most 1/16.
constexpr int kMaxReduction = 16;
// The caret is kept this many screen pixels inside the window.
constexpr int kCaretMargin = 4;
// Arrow keys in a scroll bar move this many screen pixels.
constexpr int kScrollLineStep = 20;
// Index of the candidate Ctrl+Page Down takes.
constexpr int kTenthCandidate = 9;
// The table file's separators of kinds 0 to 100, the ones drawn.
constexpr int kDrawnSeparators = 1;
// The text zoom's step, in percent of the page's size, for the zoom tool
// and Ctrl with the wheel.
constexpr int kZoomStepPercent = 10;
// A zoom that changed by less than this did not change.
constexpr double kZoomEpsilon = 0.0001;
// One notch of the wheel; smaller deltas (fine wheels, touch pads) add up
// until they make one.
constexpr int kWheelNotch = 120;

}  // namespace

// The text cursor over vertical writing: the I-beam lying on its side.
const QCursor& VerticalTextCursor() {
    static const QCursor cursor = [] {
        constexpr int kSize = 32;  // cursor bitmap, in pixels
        constexpr int kBeam = 16;  // length of the beam
        constexpr int kSerif = 3;  // half height of the end strokes
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const int c = kSize / 2, a = c - kBeam / 2, b = c + kBeam / 2;
        // A white outline under the black beam keeps it seen on dark pages.
        for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
            painter.setPen(QPen(colour, width));
            painter.drawLine(a, c, b, c);
            painter.drawLine(a, c - kSerif, a, c + kSerif);
            painter.drawLine(b, c - kSerif, b, c + kSerif);
        }
        painter.end();
        return QCursor(pixmap, c, c);
    }();
    return cursor;
}

void COcrTxView::SetDisplayMode(int mode) {
    if (mode != kPlainDisplay && mode != kLayoutDisplay) return;
    m_nDisplayMode = mode;
    // The display starts again from the page's header: it takes the caret
    // and selection first, so that both stay on their records.
    StoreState();
    setHorizontalScrollBarPolicy(layoutShown() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    SetZoomTool(m_bZoomTool);
    ResetDisplay();
    if (!layoutShown()) return;
    // The layout display comes at the zoom the settings keep, the caret in
    // sight.
    SetZoom(m_host.textReduction());
    m_host.layoutZoomEntered(zoomDivisor());
}

void COcrTxView::SetZoomTool(bool on) {
    m_bZoomTool = on;
    viewport()->setCursor(on && layoutShown() ? Qt::CrossCursor : Qt::IBeamCursor);
}

bool COcrTxView::ZoomAtPoint(const QPoint& point, int direction, const QPoint& anchor) {
    if (!layoutShown()) return false;
    const QPointF page = layoutPagePoint(point);
    const double before = m_zoom;
    m_host.stepTextReduction(direction > 0 ? kZoomStepPercent : -kZoomStepPercent);
    if (std::abs(m_zoom - before) < kZoomEpsilon) return false;
    const auto place = [](QScrollBar* bar, double value) {
        bar->setValue(std::clamp(static_cast<int>(std::lround(value)), bar->minimum(), bar->maximum()));
    };
    place(horizontalScrollBar(), page.x() * m_zoom - anchor.x());
    place(verticalScrollBar(), page.y() * m_zoom - anchor.y());
    viewport()->update();
    SyncPictureToCaret();
    return true;
}

void COcrTxView::scrollLayoutStep(QScrollBar* bar, int direction) {
    bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

void COcrTxView::layoutWheel(QWheelEvent* event) {
    event->accept();
    // Some systems turn a Shift+wheel into a sideways wheel.
    const QPoint angle = event->angleDelta();
    m_wheelTotal += angle.y() != 0 ? angle.y() : angle.x();
    if (std::abs(m_wheelTotal) < kWheelNotch) return;
    const int direction = m_wheelTotal > 0 ? 1 : -1;  // 1: away from the user
    m_wheelTotal = 0;
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & Qt::ControlModifier) {
        // The page point under the pointer stays under it.
        const QPoint at = event->position().toPoint();
        ZoomAtPoint(at, direction, at);
    } else if (keys & Qt::ShiftModifier) {
        scrollLayoutStep(horizontalScrollBar(), -direction);
    } else {
        scrollLayoutStep(verticalScrollBar(), -direction);
    }
}

void COcrTxView::loadLayoutPage() {
    std::vector<document::FltAreaRecord> areas;
    std::vector<document::SeparatorRecord> separators;
    document::CTableFld table;
    std::string path;
    if (m_textPages.GetTableFilePath(path, m_textPages.GetCurrentTextPage()) == 1) {
        document::LoadFltAreaRecords(areas, path);
        table.LoadCells(path, false);
        document::LoadFltSeparators(separators, path, kDrawnSeparators);
    }
    m_layout.setPageTables(std::move(areas), table.cells());
    m_layout.setSeparators(std::move(separators));
    m_layout.setPageImage(m_host.pageImage(m_doc.header().pageId));
}

void COcrTxView::rebuildLayout() {
    m_layout.build(m_engine->records(), m_doc.charRects());
    syncLayoutScrollBars();
}

void COcrTxView::SetZoom(int divisor) {
    m_zoom = 1.0 / std::clamp(divisor, 1, kMaxReduction);
    m_host.textZoomChanged();
    if (!layoutShown()) return;
    syncLayoutScrollBars();
    ensureLayoutCaretVisible();
    viewport()->update();
}

int COcrTxView::zoomDivisor() const { return static_cast<int>(std::lround(1.0 / m_zoom)); }

void COcrTxView::syncLayoutScrollBars() {
    const QSize page = m_layout.pageSize();
    m_syncingScrollBar = true;
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(page.width() * m_zoom) - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(page.height() * m_zoom) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(kScrollLineStep);
    verticalScrollBar()->setSingleStep(kScrollLineStep);
    m_syncingScrollBar = false;
}

QPoint COcrTxView::LayoutPointOf(int index) const {
    const QPointF page = m_layout.positionOf(index).point * m_zoom;
    return QPoint(static_cast<int>(std::lround(page.x())) - horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(page.y())) - verticalScrollBar()->value());
}

QPointF COcrTxView::layoutPagePoint(const QPoint& point) const {
    return QPointF((point.x() + horizontalScrollBar()->value()) / m_zoom,
                   (point.y() + verticalScrollBar()->value()) / m_zoom);
}

int COcrTxView::layoutHit(const QPoint& point) const { return m_layout.hitTest(layoutPagePoint(point)); }

void COcrTxView::ensureLayoutCaretVisible() {
    // Before the window is shown its viewport has no size of its own yet: a
    // scroll worked out from it would leave the text out of sight later.
    if (!isVisible()) return;
    const LayoutPosition p = m_layout.positionOf(m_engine->state().caret);
    if (p.line < 0) return;
    const int x = static_cast<int>(p.point.x() * m_zoom), y = static_cast<int>(p.point.y() * m_zoom);
    const int size = static_cast<int>(std::ceil(p.size * m_zoom));
    const auto keep = [](QScrollBar* bar, int from, int to, int extent) {
        int value = bar->value();
        if (from - kCaretMargin < value) value = from - kCaretMargin;
        else if (to > value + extent) value = to - extent;
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    };
    keep(horizontalScrollBar(), x, x + size, viewport()->width());
    keep(verticalScrollBar(), y, y + size, viewport()->height());
}

bool COcrTxView::caretAtTextStart() const {
    const int caret = m_engine->state().caret;
    for (const LayoutLineCell& line : m_layout.lines())
        if (!line.positions.empty()) return caret <= line.positions.front();
    return false;
}

void COcrTxView::placeLayoutView() {
    if (caretAtTextStart()) showLayoutTextStart();
    ensureLayoutCaretVisible();
}

void COcrTxView::showLayoutTextStart() {
    if (!isVisible()) return;
    const LayoutPosition p = m_layout.positionOf(m_engine->state().caret);
    if (p.line < 0) return;
    const std::vector<LayoutLineCell>& lines = m_layout.lines();
    const LayoutLineCell& first = lines[static_cast<std::size_t>(p.line)];
    // Where the lines of the caret's area begin: an indented first line
    // starts later than the lines after it, whose starts must show too.
    double lead = first.alongAt(0);
    for (const LayoutLineCell& line : lines)
        if (line.area == first.area && line.vertical == first.vertical && !line.positions.empty())
            lead = std::min(lead, line.alongAt(0));
    const auto place = [](QScrollBar* bar, double value) {
        bar->setValue(std::clamp(static_cast<int>(std::lround(value)), bar->minimum(), bar->maximum()));
    };
    if (first.vertical) {
        // Columns follow each other leftwards: the first at the right edge,
        // the tops of the columns at the top.
        place(horizontalScrollBar(), (p.point.x() + p.size) * m_zoom + kCaretMargin - viewport()->width());
        place(verticalScrollBar(), lead * m_zoom - kCaretMargin);
    } else {
        place(horizontalScrollBar(), lead * m_zoom - kCaretMargin);
        place(verticalScrollBar(), p.point.y() * m_zoom - kCaretMargin);
    }
}

void COcrTxView::SyncLayoutScroll(int x, int y, double zoom) {
    if (!layoutShown() || zoom <= 0) return;
    horizontalScrollBar()->setValue(static_cast<int>(x / zoom * m_zoom));
    verticalScrollBar()->setValue(static_cast<int>(y / zoom * m_zoom));
}

void COcrTxView::PrintLayoutPage(QPainter& painter, const QSize& sheet, LayoutOutput output, bool pdfTableBorders) {
    if (!layoutShown()) return;
    if (m_layout.pageImage().isNull()) m_layout.setPageImage(m_host.pageImage(m_doc.header().pageId));
    const QSize page = m_layout.pageSize();
    if (page.isEmpty()) return;
    // A page whose image is at hand prints at its real size when it fits
    // the sheet; otherwise (and without the image's resolution) fitted.
    const QPaintDevice* device = painter.device();
    const QImage& image = m_layout.pageImage();
    const int resolution = image.isNull() ? 0 : m_host.pageResolution(m_doc.header().pageId);
    const double scale = LayoutPrintScale(image.isNull() ? page : image.size(), resolution,
                                          QSize(device->widthMM(), device->heightMM()), sheet, device->logicalDpiX());
    LayoutPaintStyle style;
    style.japaneseFont = viewport()->font();
    style.westernFont = viewport()->font();
    if (const DisplayFont japanese = LayoutFont(false); !japanese.face.empty())
        style.japaneseFont.setFamily(QString::fromStdString(japanese.face));
    if (const DisplayFont western = LayoutFont(true); !western.face.empty())
        style.westernFont.setFamily(QString::fromStdString(western.face));
    style.background = Qt::white;
    style.colors = m_host.colors();
    setTypefaces(style);
    // A printer's sheet shows the page image as the window does: behind
    // the text or in the figure areas; the PDF printer driver's only in the
    // figure areas, and only when the save asks for pictures.
    style.output = output;
    style.pageImageBehind = output == LayoutOutput::kPrinter && m_host.pageImageBehindText();
    style.pdfTableBorders = pdfTableBorders;
    style.showCaret = false;
    m_layout.paint(painter, scale, style);
}

void COcrTxView::setTypefaces(LayoutPaintStyle& style) const {
    style.typefaceMode = m_host.typefaceMode();
    if (style.typefaceMode == 0) return;
    for (int typeface = 1; typeface < static_cast<int>(style.typefaceFonts.size()); ++typeface) {
        const std::optional<DisplayFont> font = m_host.typefaceFont(typeface);
        if (!font) continue;
        QFont face(QString::fromStdString(font->face));
        face.setWeight(static_cast<QFont::Weight>(std::clamp(font->weight, 1, 1000)));
        face.setItalic(font->italic);
        style.typefaceFonts[static_cast<std::size_t>(typeface)] = face;
    }
}

void COcrTxView::paintLayout(QPainter& painter) {
    // The picture window may show the page only after the text did: its
    // image is asked for again until it comes.
    if (m_layout.pageImage().isNull()) m_layout.setPageImage(m_host.pageImage(m_doc.header().pageId));
    const TextColors colors = m_host.colors();
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    // Japanese and Western lines in the page's layout fonts.
    const auto fontOf = [this](bool western) {
        QFont font = viewport()->font();
        const DisplayFont chosen = LayoutFont(western);
        if (!chosen.face.empty()) font.setFamily(QString::fromStdString(chosen.face));
        font.setWeight(static_cast<QFont::Weight>(std::clamp(chosen.weight, 1, 1000)));
        font.setItalic(chosen.italic);
        return font;
    };
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const EditState& s = m_engine->state();
    LayoutPaintStyle style;
    style.japaneseFont = fontOf(false);
    style.westernFont = fontOf(true);
    style.background = QColorOfColorRef(colors.background);
    style.colors = colors;
    setTypefaces(style);
    style.pageImageBehind = m_host.pageImageBehindText();
    style.showCaret = hasFocus() && s.selStart == s.selEnd;
    style.caret = s.caret;
    style.selectionStart = s.selStart;
    style.selectionEnd = s.selEnd;
    m_layout.paint(painter, m_zoom, style);
}

bool COcrTxView::layoutKeyPress(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    LayoutKey key;
    switch (event->key()) {
    case Qt::Key_Left: key = LayoutKey::kLeft; break;
    case Qt::Key_Right: key = LayoutKey::kRight; break;
    case Qt::Key_Up: key = LayoutKey::kUp; break;
    case Qt::Key_Down: key = LayoutKey::kDown; break;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Ctrl with Home or End goes to the start or end of the page's text.
        if (ctrl) return false;
        key = event->key() == Qt::Key_Home ? LayoutKey::kHome : LayoutKey::kEnd;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Ctrl+Page Down takes the tenth candidate (as Ctrl with keypad 0);
        // without Ctrl the keys go to the previous or next page.
        if (ctrl) {
            if (event->key() == Qt::Key_PageDown && kTenthCandidate < static_cast<int>(RecognizeCandidates().size()))
                ChooseCandidate(kTenthCandidate);
            return true;
        }
        m_host.stepPage(event->key() == Qt::Key_PageUp ? -1 : 1);
        return true;
    default: return false;
    }
    EditState& s = m_engine->state();
    // With Shift the end of the selection away from its anchor moves.
    const int from = shift && m_engine->anchor() == s.selStart ? s.selEnd : s.caret;
    const int to = m_layout.moveByKey(key, from);
    if (to < 0) return true;
    if (shift) m_engine->select(m_engine->anchor(), to, to);
    else m_engine->setCaret(to);
    afterEdit();
    return true;
}

void COcrTxView::layoutMousePress(QMouseEvent* event) {
    const int index = layoutHit(event->position().toPoint());
    if (index < 0) return;
    if (event->modifiers() & Qt::ShiftModifier) m_engine->select(m_engine->anchor(), index, index);
    else m_engine->setCaret(index);
    m_bSelecting = true;
    afterEdit();
}

void COcrTxView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (layoutShown() && event->button() == Qt::LeftButton && m_host.busyMode() == 0 &&
        editCellAttributesAt(event->position().toPoint()))
        return;
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

bool COcrTxView::editCellAttributesAt(const QPoint& point) {
    const document::TableCellRecord* hit = m_layout.cellAt(layoutPagePoint(point));
    std::string path;
    if (hit == nullptr || m_textPages.GetTableFilePath(path, m_textPages.GetCurrentTextPage()) != 1) return false;
    const document::TableCellRecord cell = *hit;
    document::CTableFld table;
    if (table.LoadCells(path, false) != document::kFltOk) return false;
    CellAttributes values{cell.border, cell.hAlign, cell.vAlign};
    // The cell stays inverted while the dialog is open.
    m_layout.setCellHighlight(QRectF(cell.left, cell.top, cell.width, cell.height));
    viewport()->repaint();
    const bool accepted = m_host.editCellAttributes(values);
    m_layout.setCellHighlight({});
    if (accepted && ApplyCellAttributes(table, cell.table, cell.row, cell.column, values)) {
        if (table.SaveCells(path) != document::kFltOk) m_host.showWarning(kMsgCannotEdit);
        loadLayoutPage();
        rebuildLayout();
    }
    viewport()->update();
    return true;
}

void COcrTxView::layoutMouseMove(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    m_layoutPointer = point;
    if (!m_bSelecting) {
        if (m_nPanState == kPanOff) setLayoutCursor(point);
        return;
    }
    // Past the window's edge the timer scrolls that way and the selection
    // follows.
    const QRect client = viewport()->rect();
    m_layoutScrollX = point.x() < client.left() ? -1 : point.x() > client.right() ? 1 : 0;
    m_layoutScrollY = point.y() < client.top() ? -1 : point.y() > client.bottom() ? 1 : 0;
    if (m_layoutScrollX != 0 || m_layoutScrollY != 0) {
        if (!m_autoScrollTimer->isActive()) m_autoScrollTimer->start();
    } else {
        m_autoScrollTimer->stop();
    }
    const int index = layoutHit(point);
    if (index < 0) return;
    m_engine->select(m_engine->anchor(), index, index);
    viewport()->update();
}

void COcrTxView::layoutAutoScrollStep() {
    if (m_bSelecting && (m_layoutScrollX != 0 || m_layoutScrollY != 0)) {
        if (m_layoutScrollX != 0) scrollLayoutStep(horizontalScrollBar(), m_layoutScrollX);
        if (m_layoutScrollY != 0) scrollLayoutStep(verticalScrollBar(), m_layoutScrollY);
        const int index = layoutHit(m_layoutPointer);
        if (index >= 0) m_engine->select(m_engine->anchor(), index, index);
        viewport()->update();
        return;
    }
    const auto pan = [this](QScrollBar* bar, int direction) {
        bar->setValue(bar->value() + direction * m_nPanStep * bar->singleStep());
    };
    switch (m_nPanState) {
    case kPanUp: pan(verticalScrollBar(), -1); break;
    case kPanDown: pan(verticalScrollBar(), 1); break;
    case kPanRight: pan(horizontalScrollBar(), 1); break;
    case kPanLeft: pan(horizontalScrollBar(), -1); break;
    default: m_autoScrollTimer->stop(); break;
    }
    viewport()->update();
}

void COcrTxView::setLayoutCursor(const QPoint& point) {
    if (m_bZoomTool) return viewport()->setCursor(Qt::CrossCursor);
    const QPointF page = layoutPagePoint(point);
    const QSize size = m_layout.pageSize();
    if (page.x() > size.width() || page.y() > size.height()) return viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setCursor(m_layout.verticalAreaAt(page) ? VerticalTextCursor() : QCursor(Qt::IBeamCursor));
}

}  // namespace varnel::text
