/*
 * Stores the attributes of pens, brushes and fonts and the pixels of bitmaps, with a created flag
 * that the Create methods set and DeleteObject clears. Fonts become a QFont only when font() is
 * called, while a bitmap holds its QImage from creation on.
 */
#include "gdiobjects.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <cstdlib>
#include <cstring>

#include "dialogfont.h"

// TRUE only for the first call after a creation; the recorded attributes keep their values.
BOOL CGdiObject::DeleteObject()
{
    const BOOL wasCreated = m_created;
    m_created = false;
    return wasCreated;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    m_style = style;
    m_width = width;
    m_color = color;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    m_color = color;
    m_created = true;
    return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return FALSE;
    m_logFont = *logFont;
    // A caller may fill all 32 bytes of the name, and font() reads it as a terminated string.
    m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    return TRUE;
}

// A pointSize10 of 110 gives (10560 + 360) / 720 = 15 in whole numbers, stored as -15 to mean
// character height and not cell height.
BOOL CFont::CreatePointFont(int pointSize10, LPCTSTR faceName, CDC*)
{
    LOGFONT logFont{};
    // Tenths of a point at 96 dots per inch, rounded as the original.
    logFont.lfHeight = -((pointSize10 * 96 + 360) / 720);
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = SHIFTJIS_CHARSET;
    // At most 31 bytes are copied into the zeroed structure, so the name stays terminated.
    if (faceName)
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&logFont);
}

int CFont::GetLogFont(LOGFONT* logFont) const
{
    if (!logFont || !m_created)
        return 0;
    *logFont = m_logFont;
    return sizeof(LOGFONT);
}

QFont CFont::font() const
{
    if (!m_created)
        return dialogFont("ＭＳ Ｐゴシック", 9);
    QFont font(mappedFaceName(QString::fromUtf8(m_logFont.lfFaceName)));
    // A height of 0 asks for the default, taken here as 12 pixels of character height.
    const LONG height = m_logFont.lfHeight == 0 ? -12 : m_logFont.lfHeight;
    font.setPixelSize(std::abs(height));
    // A positive height is the whole cell: shrink until the cell fits.
    if (height > 0) {
        for (int size = height; size > 1 && QFontMetrics(font).height() > height; --size)
            font.setPixelSize(size - 1);
    }
    // A weight outside 100 to 900, such as 0 for "don't care", leaves Qt's default.
    if (m_logFont.lfWeight >= 100 && m_logFont.lfWeight <= 900)
        font.setWeight(static_cast<QFont::Weight>(m_logFont.lfWeight));
    font.setItalic(m_logFont.lfItalic != 0);
    font.setUnderline(m_logFont.lfUnderline != 0);
    font.setStrikeOut(m_logFont.lfStrikeOut != 0);
    return font;
}

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    // Built aside and moved in at the end, so a failed call leaves the present bitmap as it was.
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    if (image->isNull())
        return FALSE;
    image->fill(Qt::black);
    if (bits && bitsPerPixel == 32) {
        const auto* source = static_cast<const BYTE*>(bits);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            // Source rows are packed without padding: at width 3, row 2 starts at byte 24. The
            // destination goes through scanLine, which follows Qt's own row layout.
            std::memcpy(row, source + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
            // The fourth byte is unused in the original; Qt wants it opaque.
            for (int x = 0; x < width; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    m_image = std::move(image);
    m_created = true;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    return CreateBitmap(width, height, 1, 32, nullptr);
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    if (!info || !m_image)
        return 0;
    *info = BITMAP{0, m_image->width(), m_image->height(), static_cast<LONG>(m_image->bytesPerLine()), 1, 32, nullptr};
    return sizeof(BITMAP);
}

BOOL CBitmap::DeleteObject()
{
    // Dropping the pixels makes image() null and GetBitmap return 0.
    m_image.reset();
    return CGdiObject::DeleteObject();
}

void CBitmap::setImage(const QImage& image)
{
    // Converted to the format CreateBitmap uses, so that the 32 bits per pixel GetBitmap reports
    // hold for any source image.
    m_image = std::make_unique<QImage>(image.convertToFormat(QImage::Format_RGB32));
    m_created = !m_image->isNull();
}
