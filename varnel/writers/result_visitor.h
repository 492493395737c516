// The result visitor: one page's recognition result as the text document keeps
// it in the work folder (page text file, table file ".flt", area file ".fla")
// turned into an ordered list of result items (text areas, table cells,
// figures, ruled lines, end paragraphs) and walked through a fixed sequence of
// writer hooks. The delimited-text and HTML writers are sets of hooks on top.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "textchar.h"  // for TextChar, TextRect

namespace idrava {
class ReplacingFile;
}

namespace varnel::writers {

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

// A visitor that writes one output file. Lines go out as CR LF. The file is
// written beside its destination under a temporary name and takes the
// destination's place only through CommitFile, so an unfinished or failed
// save leaves an earlier file whole.
class COcrResultStdStream : public COcrResultParserBase {
public:
    COcrResultStdStream();
    ~COcrResultStdStream() override;

    // 1 when the temporary file beside path could be made; runs BeginDocument.
    int OpenFile(const std::string& path);
    // 1 when the page gave items and was written; 0 otherwise (nothing written).
    int WritePage(const std::string& textPath, const std::string& tablePath);
    // Runs EndDocument once.
    void CloseFile();
    // Replaces the destination with what was written: false when a write,
    // the flush or the rename failed (the destination is then untouched).
    bool CommitFile();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& outputPath() const { return outputPath_; }
    const std::string& pagePath() const { return pagePath_; }

protected:
    // Writer hooks in walk order.
    virtual void BeginDocument() = 0;
    virtual void BeginPage() = 0;
    virtual void WriteTextArea(const OcrResultItem& item) = 0;
    virtual void BeginTable(int table, int rows, int columns) = 0;
    virtual void BeginRow(int table, int row) = 0;
    virtual void WriteCell(const OcrResultItem& item) = 0;
    virtual void EndRow(int table, int row) = 0;
    virtual void EndTable(int table) = 0;
    virtual void WriteImage(const OcrResultItem& item) = 0;
    virtual void WriteLine(const OcrResultItem& item) = 0;
    virtual void EndPage() = 0;
    virtual void EndDocument() = 0;
    virtual void EndParagraph(const OcrResultItem& item) = 0;
    virtual void WritePageImage() = 0;

    // Output in text mode: every "\n" reaches the file as CR LF.
    void put(std::string_view text);
    void putChar(char c);

private:
    int WriteRecords();

    std::unique_ptr<idrava::ReplacingFile> replacing_;
    std::FILE* file_ = nullptr;
    bool documentEnded_ = true;
    std::string outputPath_;
    std::string pagePath_;
};

}  // namespace varnel::writers
