// Delimited text on the result visitor. CCharDelimiterFile writes CSV with one
// line per page; CCustomDelimiterFile writes text with four chosen
// delimiters (cell, line, area, page), used for CSV with a line per text line
// and table row and for user-delimited text. Every text area and table cell
// is a field; figures and ruled lines are not written.
#pragma once

#include "result_visitor.h"  // for COcrResultStdStream

namespace varnel::writers {

// The delimiter choices of the settings "CellDelimiter", "LineDelimiter",
// "BlockDelimiter" and "PageDelimiter".
enum DelimiterChoice : int { kDelimitComma = 0, kDelimitTab = 1, kDelimitLineFeed = 2, kDelimitNone = 3 };
// ',' tab or line feed; 0 (nothing written) for any other choice.
char DelimiterForChoice(int choice);

class CCharDelimiterFile : public COcrResultStdStream {
public:
    char delimiter = ',';
    bool tablesOnly = false;
    int tableCount = 0;

protected:
    void BeginDocument() override {}
    void BeginPage() override {}
    void WriteTextArea(const OcrResultItem& item) override;
    void BeginTable(int, int, int) override { ++tableCount; }
    void BeginRow(int, int) override {}
    void WriteCell(const OcrResultItem& item) override;
    void EndRow(int, int) override {}
    void EndTable(int) override {}
    void WriteImage(const OcrResultItem&) override {}
    void WriteLine(const OcrResultItem&) override {}
    void EndPage() override;
    void EndDocument() override {}
    void EndParagraph(const OcrResultItem& item) override { WriteTextArea(item); }
    void WritePageImage() override {}

private:
    void WriteField(const OcrResultItem& item);
    bool fieldWritten_ = false;
};

class CCustomDelimiterFile : public COcrResultStdStream {
public:
    char cellDelimiter = ',';
    char lineDelimiter = '\n';
    char areaDelimiter = '\n';
    char pageDelimiter = 0;
    bool tablesOnly = false;
    int tableCount = 0;

protected:
    void BeginDocument() override {}
    void BeginPage() override {}
    void WriteTextArea(const OcrResultItem& item) override;
    void BeginTable(int, int rows, int) override;
    void BeginRow(int, int) override {}
    void WriteCell(const OcrResultItem& item) override;
    void EndRow(int, int row) override;
    void EndTable(int) override;
    void WriteImage(const OcrResultItem&) override {}
    void WriteLine(const OcrResultItem&) override {}
    void EndPage() override;
    void EndDocument() override {}
    void EndParagraph(const OcrResultItem& item) override { WriteTextArea(item); }
    void WritePageImage() override {}

private:
    void WriteTextLines(const std::string& text);
    void WriteField(std::string_view text);
    void putDelimiter(char c) {
        if (c) putChar(c);
    }
    bool quotingPossible() const;

    int rowCount_ = 0;
    bool fieldWritten_ = false;
};

}  // namespace varnel::writers
