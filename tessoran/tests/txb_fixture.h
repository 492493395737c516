// Fields, request blocks and rendered pages for the multilingual server's
// tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binary_page.h"  // for BinaryPage
#include "fld.h"
#include "textchar.h"
#include "txb_request.h"

// A circular field list with its head; fields and cells stay where they
// were made.
class FieldList {
public:
    FieldList();
    Fld* head() { return &head_; }
    Fld* first() { return head_.next; }
    // A field of a user text area (area type 2) unless areaType says else.
    Fld& addField(int left, int top, int right, int bottom, std::uint8_t areaType = kAreaText);
    // A table field of cellCount cells, columns to a row, on a grid of cell
    // rectangles (the last row may be shorter).
    Fld& addTable(int left, int top, int cellCount, int columns, int cellWidth, int cellHeight);

private:
    Fld& link(Fld& head, std::unique_ptr<Fld> field);
    Fld head_{};
    std::vector<std::unique_ptr<Fld>> fields_;
};

// A request block in movable global memory over record and rectangle
// buffers of capacity entries.
class Request {
public:
    explicit Request(int capacity = 20002, std::int16_t callerKind = 1);
    ~Request();
    HGLOBAL handle() const { return handle_; }
    TxbRequest& block();  // locks; unlock with release()
    void release();
    int recordsWritten();
    int rectsWritten();
    std::vector<TextChar> records;
    std::vector<TextRect> rects;

private:
    HGLOBAL handle_;
};

// A page set by render_pages.py: the 1-bit page, its lines' ink and text.
struct RenderedTextPage {
    std::unique_ptr<BinaryPage> page;
    std::vector<TextRect> lines;  // union of each line's boxes
    std::u32string text;          // ground truth, lines joined by "\n"
    bool ok = false;
};
// kind and font as render_pages.py takes them; paragraphs one a line.
std::unique_ptr<RenderedTextPage> renderTextPage(const std::string& name, const std::string& kind, const std::string& font,
                                         const std::string& paragraphs, const std::string& pageSize);

// The text of records: characters decoded from charset (iconv name), spaces,
// tabs and line feeds; area marks are left out.
std::u32string recordText(const TextChar* records, int count, const char* charset);

// Folder for scratch files of the tests.
std::string scratchFolder(const std::string& name);
