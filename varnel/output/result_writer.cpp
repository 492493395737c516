/*
 * Turns stored pages into one output file by driving the writer hooks over each page's items. The
 * calls go OpenFile, WritePage for each page, CloseFile, CommitFile: the ending must be written
 * while file_ is still set, and the commit clears it. Hooks write through put, which checks no
 * errors itself; a failed write stays in the stream's error flag until CommitFile reads it.
 */
#include "output/result_writer.h"

#include "idrava_result.h"   // for kIdravaOk
#include "replacing_file.h"  // for idrava::ReplacingFile

namespace varnel::writers {

// Defined here because deleting the ReplacingFile needs its full type, which the header only
// declares.
COcrResultStdStream::COcrResultStdStream() = default;
COcrResultStdStream::~COcrResultStdStream() = default;  // an uncommitted file is removed

// A failed open returns before any member changes. BeginDocument comes last because its output
// needs file_.
int COcrResultStdStream::OpenFile(const std::string& path) {
    auto replacing = std::make_unique<idrava::ReplacingFile>(path.c_str());
    if (!replacing->stream()) return 0;
    replacing_ = std::move(replacing);
    file_ = replacing_->stream();
    outputPath_ = path;
    documentEnded_ = false;
    BeginDocument();
    return 1;
}

int COcrResultStdStream::WritePage(const document::StoredPageResult& stored) {
    if (!file_) return 0;
    if (ParsePage(stored) <= 0) return 0;
    return WriteRecords();
}

void COcrResultStdStream::CloseFile() {
    if (!file_ || documentEnded_) return;
    EndDocument();
    documentEnded_ = true;
}

// The error flag is read before file_ is cleared, since the stream belongs to replacing_. A second
// call finds no replacing_ and returns false.
bool COcrResultStdStream::CommitFile() {
    if (!replacing_) return false;
    const bool clean = std::ferror(file_) == 0;
    file_ = nullptr;
    const bool renamed = clean && replacing_->commit() == kIdravaOk;
    replacing_.reset();  // removes the temporary file when it was not renamed
    return renamed;
}

// "a\nb" goes out as "a", CR LF, "b". Text must not bring its own CR, which would be doubled.
void COcrResultStdStream::put(std::string_view text) {
    if (!file_) return;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        std::fwrite(text.data() + start, 1, i - start, file_);
        std::fwrite("\r\n", 1, 2, file_);
        start = i + 1;
    }
    std::fwrite(text.data() + start, 1, text.size() - start, file_);
}

void COcrResultStdStream::putChar(char c) { put(std::string_view(&c, 1)); }

int COcrResultStdStream::WriteRecords() {
    BeginPage();
    WritePageImage();
    OcrResultItem item;
    for (int index = 0; GetCellByIndex(index, item);) {
        int next = index + 1;
        switch (item.kind) {
        case kItemEndParagraph: EndParagraph(item); break;
        case kItemText: case kItemLatinText: case kItemVerticalText: WriteTextArea(item); break;
        case kItemCell: case kItemLatinCell: case kItemVerticalCell: {
            const int table = item.areaNumber;
            int rows = 0, columns = 0;
            GetTableSize(table, rows, columns);
            BeginTable(table, rows, columns);
            for (int row = 1; row <= rows; ++row) {
                BeginRow(table, row);
                for (int column = 1; column <= columns; ++column) {
                    // A new item for each grid position, so nothing carries over from the cell
                    // before.
                    OcrResultItem cell;
                    FindCell(cell, table, row, column);
                    WriteCell(cell);
                }
                EndRow(table, row);
            }
            EndTable(table);
            // Skip this table's own cell items: a grid position without a
            // record must not push the walk past the items that follow.
            while (next < static_cast<int>(items().size()) && items()[static_cast<std::size_t>(next)].isCellOf(table))
                ++next;
            break;
        }
        case kItemFigure: WriteImage(item); break;
        case kItemHorizontalLine: case kItemVerticalLine: case kItemOtherSeparator: WriteLine(item); break;
        default: break;
        }
        index = next;
    }
    EndPage();
    return 1;
}

}  // namespace varnel::writers
