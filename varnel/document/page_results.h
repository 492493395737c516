// One page's recognition result as the text document keeps it in the work
// folder (page text file, table file ".flt", area file ".fla") read into an
// ordered list of result items: text areas, table cells, figures, ruled lines
// and end paragraphs. The writers walk these items; reading aloud takes their
// text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "textchar.h"  // for TextChar, TextRect

namespace varnel::document {

// Kinds of OcrResultItem.
enum ResultItemKind : std::int32_t {
    kItemEndParagraph = 0,   // text that matched no area
    kItemText = 1,           // horizontal text area
    kItemLatinText = 2,      // horizontal text of the engines for Latin-script languages
    kItemVerticalText = 3,
    kItemCell = 4,           // table cell, empty or with horizontal text
    kItemLatinCell = 5,
    kItemVerticalCell = 6,
    kItemFigure = 7,
    kItemHorizontalLine = 8,
    kItemVerticalLine = 9,
    kItemOtherSeparator = 10,
};

struct OcrResultItem {
    std::int32_t areaNumber = 0;
    TextRect areaRect{};
    std::int32_t kind = kItemEndParagraph;
    bool hasText = false;            // false: no text was matched to the area
    std::string text;                // Shift-JIS
    TextRect textRect{};
    std::int32_t charSize = 0;       // pixels
    std::int32_t lineGap = 0;        // pixels; 0 for one line
    std::int32_t row = 0, column = 0;  // from 1 in tables
    std::int32_t cellLeft = 0, cellTop = 0, cellWidth = 0, cellHeight = 0;
    std::int32_t borderStyle[4] = {};  // left, top, right, bottom
    std::int16_t cellValue1 = 0, cellValue2 = 0, textLink = 0;
    std::vector<std::int32_t> colors;  // one letter colour per text byte

    // Whether the item is a cell of the table with that area number.
    bool isCellOf(int table) const { return areaNumber == table && kind >= kItemCell && kind <= kItemVerticalCell; }
};

class COcrResultParserBase {
public:
    COcrResultParserBase() = default;
    virtual ~COcrResultParserBase() = default;
    COcrResultParserBase(const COcrResultParserBase&) = delete;
    COcrResultParserBase& operator=(const COcrResultParserBase&) = delete;

    // Number of items built for the page; 0 when it cannot be read or has no
    // records. The area file is found beside the text file's folder
    // (work/FLA/<name>.fla); the table path may be empty.
    int ParsePage(const std::string& textPath, const std::string& tablePath);
    virtual void ClearResult() { items_.clear(); }

    int GetCellByIndex(int index, OcrResultItem& out) const;
    void GetTableSize(int table, int& rows, int& columns) const;
    int FindCell(OcrResultItem& out, int table, int row, int column) const;

    const std::vector<OcrResultItem>& items() const { return items_; }
    const std::vector<TextRect>& charRects() const { return charRects_; }
    void setWithLines(bool on) { withLines_ = on; }

protected:
    bool withLines_ = false;

private:
    bool readAreaFile(const std::string& path);
    // Characters typed in the text view have no rectangle: estimated ones
    // from their area or cell are appended to charRects_.
    void fillMissingCharRects(std::vector<TextChar>& records, const std::string& tablePath);
    void walkText(const std::vector<TextChar>& records);
    void mergeTextItem(OcrResultItem&& block);
    void addSeparatorItems(const std::string& tablePath);

    std::vector<OcrResultItem> items_;
    std::vector<TextRect> charRects_;
};

}  // namespace varnel::document
