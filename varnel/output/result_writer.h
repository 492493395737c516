// The writers' one interface: a visitor that walks one page's result items
// (see document/page_results.h) through a fixed sequence of writer hooks and
// writes one output file. The delimited-text and HTML writers are sets of
// hooks on top.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "document/page_results.h"  // for COcrResultParserBase, OcrResultItem

namespace idrava {
class ReplacingFile;
}

namespace varnel::writers {

using document::COcrResultParserBase;
using document::OcrResultItem;
using enum document::ResultItemKind;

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
    int WritePage(const document::StoredPageResult& stored);
    // Runs EndDocument once.
    void CloseFile();
    // Replaces the destination with what was written: false when a write,
    // the flush or the rename failed (the destination is then untouched).
    bool CommitFile();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& outputPath() const { return outputPath_; }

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
};

}  // namespace varnel::writers
