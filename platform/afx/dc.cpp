/*
 * Carries out GDI-style drawing calls with Qt painters. DCState holds the selected objects,
 * colours and modes, which are read at the moment of drawing; only selecting a bitmap opens a
 * painter, on that bitmap's image. Drawing methods ask painterFor for their painter and draw
 * nothing when it returns null. A memory DC or CPaintDC paints directly on its device through
 * beginOn, while CClientDC draws into two images kept in the window's state. A memory DC needs
 * CreateCompatibleDC first and then a bitmap before it can draw.
 */
#include "dc.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <optional>

#include "cstring.h"
#include "wnd.h"
#include "wndstate.h"

// The state behind one CDC. The four pointers start at the default objects, so they are never null
// and the first SelectObject returns something that can be selected back. Objects selected by a
// caller are only pointed to and must stay alive while selected.
struct DCState {
    std::unique_ptr<QPainter> painter;
    bool memory = false;

    CPen defaultPen{PS_SOLID, 1, 0};
    CBrush defaultBrush{0xFFFFFF};
    CFont defaultFont;
    CBitmap defaultBitmap;
    // In the order of WHITE_PEN, BLACK_PEN and NULL_PEN, because SelectStockObject computes the
    // index from the constant.
    CPen stockPens[3]{{PS_SOLID, 1, 0xFFFFFF}, {PS_SOLID, 1, 0}, {PS_NULL, 1, 0}};
    CBrush stockBrushes[3]{CBrush{0xFFFFFF}, CBrush{0}, CBrush{0}};  // white, black, null

    CPen* pen = &defaultPen;
    CBrush* brush = &defaultBrush;
    CFont* font = &defaultFont;
    CBitmap* bitmap = &defaultBitmap;

    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    CPoint position;

    // The null brush is known by its address, since its colour equals that of the black brush.
    // Pens carry a style, so any PS_NULL pen counts as null.
    bool nullBrush() const { return brush == &stockBrushes[2]; }
    bool nullPen() const { return pen->style() == PS_NULL; }
};

namespace {

QColor toQColor(COLORREF c)
{
    // COLORREF keeps red in its lowest byte, where QRgb keeps blue, so colours are converted
    // channel by channel: 0x0000FF is pure red.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF fromQRgb(QRgb c)
{
    return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)));
}

bool isInvertingRop2(int rop2)
{
    // These modes depend on the pixels already there; the answer decides which painter painterFor
    // is asked for.
    return rop2 == R2_NOT || rop2 == R2_XORPEN || rop2 == R2_NOTXORPEN;
}

// How a line or shape drawn with the ROP2 mode combines with the pixels:
// the composition mode, and the colour to draw with instead of the pen's.
struct Combination {
    QPainter::CompositionMode mode;
    std::optional<QColor> color;
};

Combination combinationFor(int rop2, bool marks, COLORREF penColor)
{
    // A mark mask only knows XOR: inverting is XOR with white.
    if (marks && rop2 == R2_NOT)
        return {QPainter::RasterOp_SourceXorDestination, QColor(Qt::white)};
    // Inverting the result of an XOR equals XOR with the inverted colour, so a pen of 0x0000FF
    // draws with 0xFFFF00. The mask clears the top byte, which holds no colour.
    if (marks && rop2 == R2_NOTXORPEN)
        return {QPainter::RasterOp_SourceXorDestination, toQColor(~penColor & 0xFFFFFF)};
    switch (rop2) {
    case R2_NOT:
        return {QPainter::RasterOp_NotDestination, std::nullopt};
    case R2_XORPEN:
        return {QPainter::RasterOp_SourceXorDestination, std::nullopt};
    case R2_NOTXORPEN:
        return {QPainter::RasterOp_NotSourceXorDestination, std::nullopt};
    case R2_BLACK:
        return {QPainter::CompositionMode_SourceOver, QColor(Qt::black)};
    case R2_WHITE:
        return {QPainter::CompositionMode_SourceOver, QColor(Qt::white)};
    default:
        return {QPainter::CompositionMode_SourceOver, std::nullopt};
    }
}

Qt::PenStyle toQtPenStyle(int style)
{
    // PS_NULL would come out as a solid line here, so LineTo and Rectangle deal with a null pen
    // before asking for a style.
    switch (style) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_DASHDOT:
        return Qt::DashDotLine;
    default:
        return Qt::SolidLine;
    }
}

int textFlags(UINT format)
{
    int flags = (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical placement counts only together with DT_SINGLELINE; DT_VCENTER on its own leaves the
    // text at the top.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    return flags;
}

}  // namespace

CDC::CDC() : d(std::make_unique<DCState>()) {}

CDC::~CDC()
{
    end();
}

void CDC::beginOn(QPaintDevice* device)
{
    // The old painter must go first, because Qt allows only one active painter on a device.
    end();
    d->painter = std::make_unique<QPainter>(device);
    // A painter that could not start is dropped, so painterFor returns null and callers can report
    // failure.
    if (!d->painter->isActive())
        d->painter.reset();
}

void CDC::end()
{
    d->painter.reset();
}

QPainter* CDC::painterFor(bool)
{
    // The flag makes no difference here: this painter works on the real pixels, so inverting and
    // copying can share it.
    return d->painter.get();
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    // Only marks the DC as one that accepts bitmaps. There is no painter until a bitmap with an
    // image is selected.
    d->memory = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    // Lets go of the image before the bitmap is deselected, so that no painter is left on a bitmap
    // the caller may delete next.
    end();
    d->bitmap = &d->defaultBitmap;
    return TRUE;
}

CPen* CDC::SelectObject(CPen* pen)
{
    CPen* previous = d->pen;
    // A null pen pointer changes nothing and just reads the current selection; the brush, font and
    // bitmap versions do the same.
    if (pen)
        d->pen = pen;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* previous = d->brush;
    if (brush)
        d->brush = brush;
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    CFont* previous = d->font;
    if (font)
        d->font = font;
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!d->memory) {
        qWarning("CDC::SelectObject: a bitmap goes only into a memory DC");
        return nullptr;
    }
    CBitmap* previous = d->bitmap;
    if (!bitmap)
        return previous;
    // Ends painting on the old image before switching, which leaves the returned bitmap free to be
    // deleted or selected elsewhere.
    end();
    d->bitmap = bitmap;
    if (bitmap->image())
        beginOn(bitmap->image());
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    switch (index) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        return SelectObject(&d->stockPens[index - WHITE_PEN]);
    case WHITE_BRUSH:
        return SelectObject(&d->stockBrushes[0]);
    case BLACK_BRUSH:
        return SelectObject(&d->stockBrushes[1]);
    case NULL_BRUSH:
        return SelectObject(&d->stockBrushes[2]);
    default:
        return nullptr;
    }
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(d->textColor, color);
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(d->bkColor, color);
}

int CDC::SetBkMode(int mode)
{
    return std::exchange(d->bkMode, mode);
}

int CDC::SetROP2(int mode)
{
    return std::exchange(d->rop2, mode);
}

int CDC::GetROP2() const
{
    return d->rop2;
}

// Runs paint with the painter set up for the current ROP2 mode; paint gets
// the colour to draw lines and fills with.
template <typename Draw>
bool CDC::draw(Draw&& paint, bool usesPen)
{
    // The mode is looked up on every call, so SetROP2 takes effect from the next shape on.
    const bool inverting = isInvertingRop2(d->rop2);
    QPainter* painter = painterFor(inverting);
    if (!painter)
        return false;
    const Combination combination = combinationFor(d->rop2, drawsMarks(), d->pen->color());
    // The painter lives on after this call. Without save and restore, the composition mode would
    // leak into later fills and text.
    painter->save();
    // Smoothed edges would blend colours; with whole pixels, drawing the same XOR shape twice
    // restores the picture exactly.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setCompositionMode(combination.mode);
    const QColor color = combination.color.value_or(toQColor(usesPen ? d->pen->color() : d->brush->color()));
    paint(*painter, color);
    painter->restore();
    return true;
}

CPoint CDC::MoveTo(int x, int y)
{
    return std::exchange(d->position, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y)
{
    // The position moves even when nothing gets drawn, so a chain of LineTo calls keeps its
    // corners.
    const CPoint from = std::exchange(d->position, CPoint(x, y));
    if (d->nullPen())
        return TRUE;
    return draw(
        [&](QPainter& p, const QColor& color) {
            // A flat cap leaves the end point out, as the original does.
            QPen pen(color, d->pen->width() <= 1 ? 0 : d->pen->width(), toQtPenStyle(d->pen->style()), Qt::FlatCap);
            // Width 0 is Qt's cosmetic pen, which stays one pixel wide.
            p.setPen(pen);
            p.drawLine(from.x, from.y, x, y);
        },
        true);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    CRect r(left, top, right, bottom);
    // Corners may come in any order; the arithmetic below needs a width and height that are not
    // negative.
    r.NormalizeRect();
    if (d->nullPen()) {
        // Without a pen the filled area is one pixel smaller each way.
        if (!d->nullBrush())
            draw([&](QPainter& p, const QColor& c) { p.fillRect(r.left, r.top, r.Width() - 1, r.Height() - 1, c); }, false);
        return TRUE;
    }
    const int w = std::max(1, d->pen->width());
    // The interior is filled inside the border only, so the two never share a pixel under XOR. For
    // a 10 by 8 rectangle and a pen of 2, the fill is 6 by 4 at offset 2; with no room left
    // inside, it is skipped.
    if (!d->nullBrush() && r.Width() > 2 * w && r.Height() > 2 * w)
        draw([&](QPainter& p, const QColor& c) { p.fillRect(r.left + w, r.top + w, r.Width() - 2 * w, r.Height() - 2 * w, c); }, false);
    return draw(
        [&](QPainter& p, const QColor& color) {
            if (d->pen->style() != PS_SOLID) {
                p.setPen(QPen(color, 0, toQtPenStyle(d->pen->style()), Qt::FlatCap));
                p.setBrush(Qt::NoBrush);
                // Qt's outline covers one pixel more than the size given, so subtracting 1 keeps
                // it off the right and bottom edges.
                p.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
                return;
            }
            // Four bands that do not overlap, so that XOR touches each
            // border pixel once.
            const int band = std::min({w, (r.Width() + 1) / 2, (r.Height() + 1) / 2});
            p.fillRect(r.left, r.top, r.Width(), band, color);
            if (r.Height() > band)
                p.fillRect(r.left, r.bottom - band, r.Width(), band, color);
            // The rows left between the top and bottom bands; the corners already belong to those.
            // A height of 8 with a band of 2 leaves 4 rows for the sides.
            const int inner = r.Height() - 2 * band;
            if (inner > 0) {
                p.fillRect(r.left, r.top + band, band, inner, color);
                if (r.Width() > band)
                    p.fillRect(r.right - band, r.top + band, band, inner, color);
            }
        },
        true);
}

BOOL CDC::Rectangle(LPCRECT rect)
{
    return Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

int CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    if (!rect || !brush)
        return 0;
    FillSolidRect(rect, brush->color());
    return 1;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

// fillRect takes the colour as an argument and leaves the painter's pen and brush alone, so no
// save and restore are needed.
void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    // Fills copy whatever the ROP2 mode.
    if (QPainter* p = painterFor(false))
        p->fillRect(x, y, width, height, toQColor(color));
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    const bool inverting = rop == DSTINVERT || rop == PATINVERT;
    QPainter* p = painterFor(inverting);
    if (!p)
        return FALSE;
    p->save();
    const bool marks = drawsMarks();
    switch (rop) {
    case DSTINVERT:
        // A mark mask does not hold the pixels below it, so inverting is recorded as XOR with
        // white: 0x30 becomes 0xCF when the mask is applied. The other mode ignores the fill
        // colour.
        p->setCompositionMode(marks ? QPainter::RasterOp_SourceXorDestination : QPainter::RasterOp_NotDestination);
        p->fillRect(x, y, width, height, Qt::white);
        break;
    case PATINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(x, y, width, height, toQColor(d->brush->color()));
        break;
    case BLACKNESS:
        p->fillRect(x, y, width, height, Qt::black);
        break;
    case WHITENESS:
        p->fillRect(x, y, width, height, Qt::white);
        break;
    default:
        p->fillRect(x, y, width, height, toQColor(d->brush->color()));
        break;
    }
    p->restore();
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int length)
{
    QPainter* p = painterFor(false);
    if (!p)
        return FALSE;
    // The length is in bytes of UTF-8, not in characters; a negative one makes Qt read up to the
    // terminator.
    const QString s = QString::fromUtf8(text, length);
    const QFont font = d->font->font();
    const QFontMetrics metrics(font);
    p->save();
    p->setFont(font);
    // The background box covers the advance width and full font height, and must come before the
    // text or it would hide it.
    if (d->bkMode == OPAQUE)
        p->fillRect(x, y, metrics.horizontalAdvance(s), metrics.height(), toQColor(d->bkColor));
    p->setPen(toQColor(d->textColor));
    // Qt places text by its baseline while y is the top of the line. With y 10 and an ascent of
    // 12, the baseline is at 22.
    p->drawText(x, y + metrics.ascent(), s);
    p->restore();
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    return TextOut(x, y, text, text.GetLength());
}

int CDC::DrawText(LPCTSTR text, int length, LPRECT rect, UINT format)
{
    if (!rect)
        return 0;
    const QString s = QString::fromUtf8(text, length);
    const QFont font = d->font->font();
    const QRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    const int flags = textFlags(format);
    // Measuring needs no painter, so it works on a DC that cannot draw yet. The top left corner
    // stays, and only right and bottom are moved to fit the text.
    if (format & DT_CALCRECT) {
        const QRect needed = QFontMetrics(font).boundingRect(area, flags, s);
        rect->right = rect->left + needed.width();
        rect->bottom = rect->top + needed.height();
        return needed.height();
    }
    QPainter* p = painterFor(false);
    if (!p)
        return 0;
    p->save();
    p->setFont(font);
    QString shown = s;
    if (format & DT_END_ELLIPSIS)
        shown = QFontMetrics(font).elidedText(s, Qt::ElideRight, area.width());
    QRect bounding;
    // Measures the shortened text, so the background fits what is really shown, and the
    // intersection keeps it inside the caller's rectangle.
    if (d->bkMode == OPAQUE)
        p->fillRect(QFontMetrics(font).boundingRect(area, flags, shown).intersected(area), toQColor(d->bkColor));
    p->setPen(toQColor(d->textColor));
    p->drawText(area, flags, shown, &bounding);
    p->restore();
    return bounding.height();
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    return DrawText(text, text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(LPCTSTR text, int length) const
{
    // Uses the same metrics as TextOut, so the size equals the background box drawn there.
    const QFontMetrics metrics(d->font->font());
    return CSize(metrics.horizontalAdvance(QString::fromUtf8(text, length)), metrics.height());
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text, text.GetLength());
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop)
{
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, DWORD rop)
{
    const QImage* image = source ? source->d->bitmap->image() : nullptr;
    if (!image) {
        qWarning("CDC::StretchBlt: the source is not a memory DC with a bitmap");
        return FALSE;
    }
    // Source replaces the target pixels instead of blending with them; it serves every code not
    // listed below.
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    switch (rop) {
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case NOTSRCCOPY:
        mode = QPainter::RasterOp_NotSource;
        break;
    default:
        break;
    }
    QPainter* p = painterFor(rop == SRCINVERT);
    if (!p)
        return FALSE;
    // Copy the source first: it may be the very image being painted.
    const QImage part = image->copy(sourceX, sourceY, sourceWidth, sourceHeight);
    p->save();
    p->setCompositionMode(mode);
    // Any scaling happens here, when Qt fits the copied part into the target rectangle.
    p->drawImage(QRect(x, y, width, height), part);
    p->restore();
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // Reads the bitmap's image directly, so only a memory DC can answer. 0xFFFFFFFF cannot be
    // mistaken for a colour, whose top byte is zero.
    const QImage* image = d->memory ? d->bitmap->image() : nullptr;
    if (!image || !image->valid(x, y))
        return 0xFFFFFFFF;
    return fromQRgb(image->pixel(x, y));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    QPainter* p = painterFor(false);
    if (!p)
        return 0xFFFFFFFF;
    p->fillRect(x, y, 1, 1, toQColor(color));
    return color;
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    // Qt permits painting on a widget only during its paint event. Otherwise no painter is opened
    // and later drawing calls find none.
    if (!wnd || !wnd->widget() || !wnd->state().painting) {
        qWarning("CPaintDC: only inside the window's WM_PAINT handler");
        return;
    }
    beginOn(wnd->widget());
}

CPaintDC::~CPaintDC()
{
    // The painter has to be gone before the paint event returns, so the object must not outlive
    // the handler.
    end();
}

CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd) {}

CClientDC::~CClientDC()
{
    // The painters end before the repaint is requested, leaving the images free to be read. The
    // images stay with the window, so the marks are not lost with this object.
    m_overlayPainter.reset();
    m_maskPainter.reset();
    if (m_wnd && m_wnd->widget())
        m_wnd->widget()->update();
}

QPainter* CClientDC::painterFor(bool inverting)
{
    if (!m_wnd || !m_wnd->widget())
        return nullptr;
    CWndState& s = m_wnd->state();
    const QSize size = m_wnd->widget()->size();
    // Inverting marks and plain drawing are kept apart, because the first must be combined with
    // the pixels below by XOR and the second laid over them.
    QImage& image = inverting ? s.xorMask : s.overlay;
    std::unique_ptr<QPainter>& painter = inverting ? m_maskPainter : m_overlayPainter;
    if (image.size() != size) {
        // This painter points at the image about to be replaced, so it has to go first. A change
        // of window size starts with an empty image and drops earlier marks.
        painter.reset();
        image = QImage(size, inverting ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // Black leaves the screen as it is under XOR; transparent under copy.
        image.fill(inverting ? Qt::black : Qt::transparent);
    }
    // Opened on first use and kept for later calls, so a DC that never inverts creates no mask
    // painter.
    if (!painter)
        painter = std::make_unique<QPainter>(&image);
    return painter.get();
}
