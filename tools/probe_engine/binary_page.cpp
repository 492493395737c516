/*
 * Draws text with Qt and packs the result into 1-bit page descriptors that an engine can read. The
 * render functions share one font setup, paint black on a white 8-bit gray image and then scan
 * that image for ink. The scan and the BinaryPage constructor use the same limit of 128, so an ink
 * box bounds exactly the pixels that become set bits. Rendering needs a Qt GUI application first,
 * which ensureGuiApplication supplies when the program has none.
 */
#include "binary_page.h"

#include <QFont>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QPainter>

// Packs the pixels with the leftmost one in the highest bit of each byte; a set bit is ink.
// Padding bits at the end of a row stay zero.
BinaryPage::BinaryPage(const QImage& image, int dpi) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // Rows are padded to whole 32-bit words: a width of 33 gives (33 + 31) / 32 * 4 = 8 bytes.
    const int bytesPerRow = (gray.width() + 31) / 32 * 4;
    bits_.assign(static_cast<std::size_t>(bytesPerRow) * gray.height(), 0);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        std::uint8_t* out = bits_.data() + static_cast<std::size_t>(y) * bytesPerRow;
        for (int x = 0; x < gray.width(); ++x)
            if (row[x] < 128) out[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
    // The descriptor only borrows the vector's memory, so the object must outlive every use of
    // image().
    info_.bits = bits_.data();
    info_.width = gray.width();
    info_.bytesPerRow = bytesPerRow;
    info_.height = gray.height();
    info_.bitsPerPixel = 1;
    info_.xDpi = info_.yDpi = static_cast<std::int16_t>(dpi);
}

namespace {

QFont binaryFont(const QString& family, double points, int dpi) {
    QFont font(family);
    // The size is set in pixels so that it follows the dpi given here and not the screen's: 10.5
    // points at 300 dpi is 43.75, rounded to 44.
    font.setPixelSize(qRound(points * dpi / 72.0));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Unites the 1x1 rectangles of the dark pixels. It reads one byte per pixel, so the image must be
// 8-bit gray; without ink the result is an empty rectangle.
QRect inkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] < 128) bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

}  // namespace

void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    // Qt keeps references to argc and argv for the application's whole life, so they are static
    // and not locals.
    static int argc = 1;
    static char name[] = "engine_fixtures";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

RenderedText renderText(const QString& text, const QString& family, double points, int dpi, bool vertical) {
    const QFont font = binaryFont(family, points, dpi);
    const int em = font.pixelSize();
    // Counting code points and not UTF-16 units gives a character outside the basic plane one
    // cell.
    const QList<uint> characters = text.toUcs4();
    const int count = static_cast<int>(characters.size());
    QImage image(vertical ? 3 * em : (count + 4) * em, vertical ? (count + 4) * em : 3 * em, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    if (vertical) {
        const int ascent = QFontMetrics(font).ascent();
        for (int i = 0; i < count; ++i) {
            const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&characters[i]), 1);
            const int advance = QFontMetrics(font).horizontalAdvance(character);
            // Character i has its baseline at (i + 1) * em + ascent and is centred by its advance:
            // with em 44 and an advance of 22 it moves 11 pixels right.
            painter.drawText(em + (em - advance) / 2, 2 * em + i * em + ascent - em, character);
        }
    } else {
        painter.drawText(2 * em, em + QFontMetrics(font).ascent(), text);
    }
    painter.end();
    return {image, inkBounds(image)};
}

RenderedPage renderPage(const QString& text, const QString& family, double points, int dpi, int charsPerLine) {
    const QFont font = binaryFont(family, points, dpi);
    const int em = font.pixelSize();
    const int lineStep = em * 3 / 2;
    RenderedPage page;
    page.image = QImage(qRound(8.27 * dpi), qRound(11.69 * dpi), QImage::Format_Grayscale8);
    page.image.fill(255);
    const int left = (page.image.width() - charsPerLine * em) / 2, top = dpi;
    // At 300 dpi and 10.5 points the step is 66 pixels, so (3507 - 600) / 66 gives 44 lines; text
    // beyond the last line is dropped.
    const int lineCount = (page.image.height() - 2 * top) / lineStep;
    QPainter painter(&page.image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QList<uint> characters = text.toUcs4();
    const int ascent = QFontMetrics(font).ascent();
    std::size_t next = 0;
    for (int line = 0; line < lineCount && next < static_cast<std::size_t>(characters.size()); ++line) {
        const int y = top + line * lineStep;
        int cells = 0;
        for (; cells < charsPerLine && next < static_cast<std::size_t>(characters.size()); ++cells, ++next) {
            const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&characters[next]), 1);
            painter.drawText(left + cells * em, y + ascent, character);
            page.text.push_back(characters[next]);
        }
        page.lines.push_back(QRect(left, y, cells * em, em));
    }
    painter.end();
    for (const QRect& line : page.lines)
        for (int x = line.left(); x < line.right(); x += em) {
            // The window reaches a quarter em above the cell and is one and a half em tall, which
            // equals the line step. Windows of neighbouring lines therefore meet without
            // overlapping.
            const QRect ink = inkBounds(page.image.copy(x, line.top() - em / 4, em, em + em / 2))
                                  .translated(x, line.top() - em / 4);
            if (!ink.isEmpty()) page.characters.push_back(ink);
        }
    return page;
}

RenderedText renderGlyph(const QString& character, const QString& family, double points, int dpi) {
    const QFont font = binaryFont(family, points, dpi);
    const int em = font.pixelSize();
    QImage image(3 * em, 3 * em, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(em, em + QFontMetrics(font).ascent(), character);
    painter.end();
    return {image, inkBounds(image)};
}

RenderedLineField::RenderedLineField(const RenderedText& rendered) {
    // The head is a sentinel in a ring with the single line, so a walk from head.next ends on
    // returning to the head.
    head.prev = head.next = &line;
    line.prev = line.next = &head;
    const QRect box = rendered.textBox.adjusted(-4, -4, 4, 4);
    line.left = box.left();
    line.top = box.top();
    line.right = box.right();
    line.bottom = box.bottom();
    field.lines = &head;
}
