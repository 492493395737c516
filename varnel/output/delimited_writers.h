// Delimited text on the result visitor. CCharDelimiterFile writes CSV with one
// line per page; CCustomDelimiterFile writes text with four chosen
// delimiters (cell, line, area, page), used for CSV with a line per text line
// and table row and for user-delimited text. Every text area and table cell
// is a field; figures and ruled lines are not written.
#pragma once

#include <string>
#include <string_view>

#include "output/result_writer.h"  // for COcrResultStdStream

namespace varnel::writers {

// The delimiter choices of the settings "CellDelimiter", "LineDelimiter",
// "BlockDelimiter" and "PageDelimiter".
enum DelimiterChoice : int { kDelimitComma = 0, kDelimitTab = 1, kDelimitLineFeed = 2, kDelimitNone = 3 };
// ',' tab or line feed; 0 (nothing written) for any other choice.
char DelimiterForChoice(int choice);

// What both delimited writers share: tables counted, the tables-only
// option, nothing written for pictures, lines and page images, and the
// text kept in Unicode until the end, when the file's encoding is chosen.
class CDelimitedFile : public COcrResultStdStream {
public:
    bool tablesOnly = false;  // text areas and end paragraphs are left out
    int tableCount = 0;       // tables met so far

protected:
    void BeginDocument() override {}
    void BeginPage() override {}
    void BeginTable(int, int, int) override { ++tableCount; }
    void BeginRow(int, int) override {}
    void WriteImage(const OcrResultItem&) override {}
    void WriteLine(const OcrResultItem&) override {}
    void EndDocument() override;
    void EndParagraph(const OcrResultItem& item) override { WriteTextArea(item); }
    void WritePageImage() override {}

    void write(std::u16string_view text);
    void putDelimiter(char c) {
        if (c) write(std::u16string(1, static_cast<char16_t>(c)));
    }

private:
    std::u16string text_;
};

class CCharDelimiterFile : public CDelimitedFile {
public:
    char delimiter = ',';

protected:
    void WriteTextArea(const OcrResultItem& item) override;
    void WriteCell(const OcrResultItem& item) override;
    void EndRow(int, int) override {}
    void EndTable(int) override {}
    void EndPage() override;

private:
    void WriteField(const OcrResultItem& item);
    bool fieldWritten_ = false;
};

class CCustomDelimiterFile : public CDelimitedFile {
public:
    char cellDelimiter = ',';
    char lineDelimiter = '\n';
    char areaDelimiter = '\n';
    char pageDelimiter = 0;

protected:
    void WriteTextArea(const OcrResultItem& item) override;
    void BeginTable(int table, int rows, int columns) override;
    void WriteCell(const OcrResultItem& item) override;
    void EndRow(int, int row) override;
    void EndTable(int) override;
    void EndPage() override;

private:
    void WriteTextLines(const std::u16string& text);
    void WriteField(std::u16string_view text);
    bool quotingPossible() const;

    int rowCount_ = 0;
    bool fieldWritten_ = false;
};

}  // namespace varnel::writers
