// 1-bit page images for the engine probes, tests and benchmark, made from Qt
// images (the image library is not used here, so that the engines can be
// measured on their own).
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "cpict_info.h"  // for CPICT_INFO
#include "fld.h"
#include "fld_line.h"

// A 1-bit CPICT_INFO with the bits it points at.
class BinaryPage {
public:
    BinaryPage() = default;
    // Pixels darker than middle gray become ink.
    BinaryPage(const QImage& image, int dpi);
    BinaryPage(const BinaryPage&) = delete;
    BinaryPage& operator=(const BinaryPage&) = delete;

    CPICT_INFO* image() { return &info_; }
    bool isNull() const { return bits_.empty(); }

private:
    std::vector<std::uint8_t> bits_;
    CPICT_INFO info_{};
};

// Text drawn black on white without antialiasing, as a scanner's binarised
// page shows it. Horizontal text is one line; vertical text is one column of
// upright characters, one character cell each.
struct RenderedText {
    QImage image;
    QRect textBox;  // the ink's bounds
};
RenderedText renderText(const QString& text, const QString& family, double points, int dpi, bool vertical);

// An A4 page of full-width text set on a grid: lines of charsPerLine
// character cells, one and a half character sizes apart.
struct RenderedPage {
    QImage image;
    std::vector<QRect> lines;       // each line's cells
    std::vector<QRect> characters;  // each character's ink
    QList<uint> text;               // the characters set, without blanks
};
RenderedPage renderPage(const QString& text, const QString& family, double points, int dpi, int charsPerLine);

// A field of one text line whose rectangle is the ink of a rendered line with
// a 4-pixel margin: what the field-reading entries of the engines take. The
// records point at each other, so the object stays where it was made.
struct RenderedLineField {
    explicit RenderedLineField(const RenderedText& rendered);
    RenderedLineField(const RenderedLineField&) = delete;
    RenderedLineField& operator=(const RenderedLineField&) = delete;

    FldLine head{};
    FldLine line{};
    Fld field{};
};

// Makes the Qt application that font rendering needs, once per process.
void ensureGuiApplication();

// One character in the middle of a white square of three character sizes.
RenderedText renderGlyph(const QString& character, const QString& family, double points, int dpi);
