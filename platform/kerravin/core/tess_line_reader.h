// Reads one text line (or one vertical column) with Tesseract: the language
// model's view of a whole line, used to choose among the shape candidates of
// its characters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ink_image.h"    // for InkImage, BoxRect
#include "source_page.h"  // for GrayImage
#include "tessdata_folder.h"  // for findTessdata

struct Pix;  // leptonica's image

namespace engine {

// One character as Tesseract read it, with its own box.
struct LineSymbol {
    char32_t character = 0;
    BoxRect box;             // in the line image's coordinates
    float confidence = 0;    // Tesseract's, 0..100
    bool startsWord = false;  // the first character of a word
};

// What Tesseract read of a line.
struct LineText {
    std::u32string characters;   // in reading order, without spaces and line breaks
    std::vector<BoxRect> words;  // the boxes of its words, in reading order, in the line image's coordinates
    std::vector<LineSymbol> symbols;  // its characters with their boxes, in reading order
};

// How a column of vertical writing is handed to Tesseract.
enum class ColumnReading {
    // Turned a quarter anticlockwise (its top to the left), as Tesseract
    // turns the rows it finds in a vertical block, and read as one line: the
    // layout already found the column, and Tesseract's own block layout
    // (rows, words) would find it again. Its characters' boxes lie where the
    // line model places them down the column (to about a character), across
    // the part of the column read.
    AsLine,
    // Read as a block of vertical text, Tesseract finding its rows itself:
    // ruby, whose small kana Tesseract's rows hand the model with more of
    // their ground around them, and which it splits where a reading ends.
    WithTesseractLayout,
};

class TessLineReader {
public:
    // vertical: the line is a column of vertical writing (needs a vertical
    // model such as jpn_vert). Null when Tesseract cannot load the language.
    static std::unique_ptr<TessLineReader> open(const std::string& language, bool vertical);
    ~TessLineReader();
    TessLineReader(const TessLineReader&) = delete;
    TessLineReader& operator=(const TessLineReader&) = delete;

    // The line's characters and words. A word box is reliable where a
    // symbol box is not: Tesseract takes it from whole ink blobs.
    // enlargement: the factor by which the page was enlarged from its scan
    // (1: not); a horizontal line is read no larger than in the scan.
    // column: how a vertical reader reads the column (a horizontal reader
    // reads every line as one).
    LineText read(const InkImage& line, int dpi, double enlargement, ColumnReading column = ColumnReading::AsLine);
    // The same from the line's gray pixels (a scan's own), which Tesseract
    // binarises itself.
    LineText read(const GrayImage& line, int dpi, double enlargement, ColumnReading column = ColumnReading::AsLine);

    // Whether the line model can read a character at all: its character set
    // holds it. An old form of a kanji that it lacks (氣) it reads as a
    // look-alike it knows (気), as sure as of any character.
    bool names(char32_t character) const;

private:
    struct Private;
    // Whether the line's print is known to be dark on a light ground.
    enum class Polarity { DarkOnLight, Unknown };
    // Reads an 8-bit line image (takes it) inside a border of its ground,
    // a horizontal line at the line model's scale or the scan's, whichever is
    // smaller; boxes at the image's own.
    LineText readLine(Pix* line, int dpi, double enlargement, Polarity polarity, ColumnReading column);
    explicit TessLineReader(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
};

}  // namespace engine
