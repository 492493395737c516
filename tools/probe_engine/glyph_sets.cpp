/*
 * Supplies material for measuring a character reader: lists of double-byte Shift JIS codes, and
 * canvases of boxes that hold no character. The lists come from code ranges, from which invalid
 * trail bytes and codes without a Unicode character are dropped; sample thins a list and
 * characterOf turns a code into text for rendering. The boxes lie on a grid ten columns wide, and
 * one seeded generator feeds all their sizes and shapes, so adding or moving a random draw changes
 * everything drawn after it.
 */
#include "glyph_sets.h"

#include <QPainter>
#include <QPainterPath>

#include "codepage.h"  // for win::sjisToUtf8

namespace {

// A code counts as missing when the conversion gives nothing or exactly U+FFFD, the replacement
// character, whose UTF-8 bytes are EF BF BD.
bool hasCharacter(std::uint16_t code) {
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    // The length is given because the two bytes have no terminating zero.
    const std::string text = win::sjisToUtf8(std::string_view(bytes, 2));
    return !text.empty() && text != "\xEF\xBF\xBD";
}

// Both ends are included. Trail bytes run from 0x40 to 0xFC without 0x7F, so after 0x88FC the next
// code tried for conversion is 0x8940.
std::vector<std::uint16_t> codesBetween(std::uint16_t first, std::uint16_t last) {
    std::vector<std::uint16_t> codes;
    // An int counter can pass 0xFFFF and end the loop, where a 16-bit one would wrap to 0.
    for (int code = first; code <= last; ++code)
        if ((code & 0xFF) >= 0x40 && (code & 0xFF) != 0x7F && (code & 0xFF) <= 0xFC && hasCharacter(code))
            codes.push_back(static_cast<std::uint16_t>(code));
    return codes;
}

}  // namespace

QString characterOf(std::uint16_t code) {
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return QString::fromStdString(win::sjisToUtf8(std::string_view(bytes, 2)));
}

std::vector<GlyphSet> japaneseGlyphSets() {
    std::vector<std::uint16_t> kana = codesBetween(0x829F, 0x82F1);
    // The range spans 0x837F, which the trail byte test removes.
    const auto katakana = codesBetween(0x8340, 0x8396);
    kana.insert(kana.end(), katakana.begin(), katakana.end());
    std::vector<std::uint16_t> latin = codesBetween(0x8260, 0x8279);
    const auto small = codesBetween(0x8281, 0x829A);
    latin.insert(latin.end(), small.begin(), small.end());
    return {
        {"kanji level 1", codesBetween(0x889F, 0x9872)},
        {"kana", kana},
        {"digits", codesBetween(0x824F, 0x8258)},
        {"Latin letters", latin},
        {"punctuation and symbols", codesBetween(0x8141, 0x81AC)},
    };
}

// Takes the first code and every step-th after it: ten codes with step 4 give indexes 0, 4 and 8.
// The step must be at least 1, or the loop never ends.
std::vector<std::uint16_t> sample(const std::vector<std::uint16_t>& codes, std::size_t step) {
    std::vector<std::uint16_t> picked;
    for (std::size_t i = 0; i < codes.size(); i += step) picked.push_back(codes[i]);
    return picked;
}

const char* nameOf(NonTextKind kind) {
    switch (kind) {
    case NonTextKind::Blank: return "blank";
    case NonTextKind::Speckles: return "speckles";
    case NonTextKind::Picture: return "picture";
    case NonTextKind::Blob: return "blob";
    }
    return "";
}

NonTextBoxes drawNonTextBoxes(NonTextKind kind, int count, int dpi, unsigned seed) {
    std::mt19937 random(seed);
    // Both bounds are included, and low must not exceed high.
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const double scale = dpi / 300.0;
    // At 300 dpi a cell is 220 pixels and a box at most 200, set 10 pixels in, so neighbouring
    // boxes cannot touch.
    const int cell = static_cast<int>(220 * scale);
    NonTextBoxes result;
    // The row count is rounded up: 200 boxes need 20 rows, 201 need 21.
    result.canvas = QImage(cell * 10, cell * ((count + 9) / 10), QImage::Format_Grayscale8);
    result.canvas.fill(255);
    QPainter painter(&result.canvas);
    for (int i = 0; i < count; ++i) {
        // Solid areas are drawn larger than a character cell (from 1.5 cells):
        // solid ink of character size is a legitimate ■ or ●.
        const int least = kind == NonTextKind::Blob ? 70 : 20;
        const int w = static_cast<int>(uniform(least, 200) * scale), h = static_cast<int>(uniform(least, 200) * scale);
        const QRect box((i % 10) * cell + 10, (i / 10) * cell + 10, w, h);
        result.boxes.push_back(box);
        switch (kind) {
        case NonTextKind::Blank:
            break;
        case NonTextKind::Speckles: {
            // Dust and scanner noise: isolated dots of one to three pixels.
            const int dots = w * h * uniform(2, 12) / 100;
            for (int d = 0; d < dots; ++d) {
                const int size = uniform(1, 3);
                // Taking the dot's size off the range keeps it inside the box: in a width of 20, a
                // 3-pixel dot starts at 0 to 17.
                painter.fillRect(box.x() + uniform(0, w - size), box.y() + uniform(0, h - size), size, size, Qt::black);
            }
            break;
        }
        case NonTextKind::Picture: {
            // A photograph as a binarised page shows it: overlapping shapes
            // in gray levels, ordered-dithered to black and white.
            QImage gray(w, h, QImage::Format_Grayscale8);
            gray.fill(uniform(120, 240));
            QPainter shapes(&gray);
            shapes.setPen(Qt::NoPen);
            for (int s = 0; s < 12; ++s) {
                const int level = uniform(0, 255);
                shapes.setBrush(QColor(level, level, level));
                // Ellipses may reach past the edge; the small image clips them, so the picture
                // never leaves its box.
                shapes.drawEllipse(QPoint(uniform(0, w), uniform(0, h)), uniform(4, w / 2 + 4), uniform(4, h / 2 + 4));
            }
            shapes.end();
            // Each entry b becomes the threshold (b + 0.5) * 16, from 8 to 248. A level of 128
            // lies below the thresholds of entries 8 to 15, so half the pixels turn black.
            static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (gray.pixelColor(x, y).value() < (bayer[y % 4][x % 4] + 0.5) * 16)
                        result.canvas.setPixelColor(box.x() + x, box.y() + y, Qt::black);
            break;
        }
        case NonTextKind::Blob: {
            // Solid dark areas: filled irregular polygons.
            QPainterPath path;
            // Each corner stays within its own third of the box, so the outline cannot cross
            // itself and the middle is always filled. With a width of 90 the left corners lie 0 to
            // 30 pixels in and the right ones 59 to 89.
            path.moveTo(box.x() + uniform(0, w / 3), box.y() + uniform(0, h / 3));
            path.lineTo(box.right() - uniform(0, w / 3), box.y() + uniform(0, h / 3));
            path.lineTo(box.right() - uniform(0, w / 3), box.bottom() - uniform(0, h / 3));
            path.lineTo(box.x() + uniform(0, w / 3), box.bottom() - uniform(0, h / 3));
            path.closeSubpath();
            painter.fillPath(path, Qt::black);
            break;
        }
        }
    }
    // Painting must end before the canvas is handed out, as the painter refers to it.
    painter.end();
    return result;
}
