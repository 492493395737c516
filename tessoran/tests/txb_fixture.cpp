/*
 * Builds the input a recognition call takes and turns its output back into comparable text.
 * FieldList makes circular field lists, Request makes a global memory block pointing into its own
 * record and rectangle vectors, and renderTextPage runs a Python script and loads the picture,
 * text and boxes it leaves in the scratch folder. A test can hand a field and the block's handle
 * to the recognizer, read the counts from the same block and decode the records with recordText.
 * The FieldList and the Request must outlive that call, since they own the memory behind the
 * pointers.
 */
#include "txb_fixture.h"

#include <iconv.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>  // for getpid

#include "globalmem.h"

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// The lead byte gives the sequence length, and its mask keeps the payload bits. For E3 81 82 the
// length is 3 and the mask 0x0F, so the code grows from 3 to 0xC1 to 0x3042. A sequence cut short
// by the end of the string stops there instead of reading past it.
std::u32string utf8ToU32(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

}  // namespace

// An empty list is a head linked to itself, so link() needs no null case and first() returns the
// head when nothing was added.
FieldList::FieldList() { head_.next = head_.prev = &head_; }

// Inserting before the head appends at the tail of the circle. The head may be the list's own or a
// table's cell head; fields_ owns the new node either way, and growing that vector moves only the
// pointers, so the returned reference stays valid.
Fld& FieldList::link(Fld& head, std::unique_ptr<Fld> field) {
    Fld& f = *field;
    f.prev = head.prev;
    f.next = &head;
    head.prev->next = &f;
    head.prev = &f;
    fields_.push_back(std::move(field));
    return f;
}

Fld& FieldList::addField(int left, int top, int right, int bottom, std::uint8_t areaType) {
    auto field = std::make_unique<Fld>();
    field->left = left;
    field->top = top;
    field->right = right;
    field->bottom = bottom;
    // fields_ also holds table cells and their heads, so order rises but can skip: after a table
    // of 6 cells as first field (1 + 1 + 6 entries) the next field gets 9.
    field->order = static_cast<int>(fields_.size()) + 1;
    field->column = -1;
    field->attr.areaType = areaType;
    field->attr.classCode = kClassText;
    field->attr.lineFeedMode = 2;
    return link(head_, std::move(field));
}

Fld& FieldList::addTable(int left, int top, int cellCount, int columns, int cellWidth, int cellHeight) {
    // Rounds up, so 7 cells in 3 columns make 3 rows; columns must not be zero.
    const int rows = (cellCount + columns - 1) / columns;
    Fld& table = addField(left, top, left + columns * cellWidth - 1, top + rows * cellHeight - 1, kAreaTable);
    table.attr.classCode = kClassGroup;
    // The cells hang on a circular list of their own. Its head goes into fields_ only to be owned
    // and is not linked into the main list.
    auto cells = std::make_unique<Fld>();
    Fld& cellHead = *cells;
    cellHead.next = cellHead.prev = &cellHead;
    fields_.push_back(std::move(cells));
    table.cells = &cellHead;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns && row * columns + column < cellCount; ++column) {
            auto cell = std::make_unique<Fld>();
            // Each cell is inset by 3 on every side of its grid square, with inclusive edges: for
            // left 0 and width 100, the first column spans 3 to 96 and the second 103 to 196.
            cell->left = left + column * cellWidth + 3;
            cell->top = top + row * cellHeight + 3;
            cell->right = left + (column + 1) * cellWidth - 4;
            cell->bottom = top + (row + 1) * cellHeight - 4;
            cell->order = row + 1;
            cell->column = column + 1;
            cell->attr.areaType = kAreaTable;
            cell->attr.classCode = kClassLineOrCell;
            link(cellHead, std::move(cell));
        }
    }
    return table;
}

// GHND zeroes the block, so fields not set here start at 0. The block keeps raw pointers into
// records and rects, so neither vector may be resized afterwards. rects has one entry more than
// rectCount announces.
Request::Request(int capacity, std::int16_t callerKind)
    : records(static_cast<std::size_t>(capacity)), rects(static_cast<std::size_t>(capacity) + 1),
      handle_(GlobalAlloc(GHND, sizeof(TxbRequest))) {
    TxbRequest& r = block();
    r.callerKind = callerKind;
    r.reduction = 1;
    r.userByte = 7;
    r.records = records.data();
    r.recordCount = static_cast<std::int16_t>(capacity);
    r.rects = rects.data();
    r.rectCount = static_cast<std::int16_t>(capacity);
    release();
}

Request::~Request() { GlobalFree(handle_); }

TxbRequest& Request::block() { return *static_cast<TxbRequest*>(GlobalLock(handle_)); }
void Request::release() { GlobalUnlock(handle_); }

// The field that carried the capacity in is read back as the result, so before any call this
// returns the capacity. The value is copied out while the block is still locked.
int Request::recordsWritten() {
    const int n = block().recordCount;
    release();
    return n;
}

int Request::rectsWritten() {
    const int n = block().rectCount;
    release();
    return n;
}

// A folder of this process's own: ctest runs the cases side by side, and a
// case must never read a page another case is still rendering.
std::string scratchFolder(const std::string& name) {
    const std::string bin = env("VARNEL_BIN_DIR");
    const std::filesystem::path base = bin.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(bin);
    const std::filesystem::path dir = base / ("tessoran_test_" + std::to_string(getpid())) / name;
    // Existing folders are accepted, so repeated calls with one name return the same path; a real
    // failure throws.
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A failed script or an unreadable picture returns early with ok still false, so callers must
// check ok before using page.
std::unique_ptr<RenderedTextPage> renderTextPage(const std::string& name, const std::string& kind, const std::string& font,
                                         const std::string& paragraphs, const std::string& pageSize) {
    auto rendered = std::make_unique<RenderedTextPage>();
    const std::filesystem::path dir = scratchFolder("pages");
    const std::filesystem::path input = dir / (name + ".input");
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // the script reads it.
    std::ofstream(input) << paragraphs;
    const std::string command = "/usr/bin/python3 " + env("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind " + kind + " --font " + font +
                                " --page " + pageSize + " --margin 40px --text " + input.string() + " --out " +
                                dir.string() + " --name " + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return rendered;
    ensureGuiApplication();
    QImage image;
    if (!image.load(QString::fromStdString((dir / (name + ".png")).string()))) return rendered;
    rendered->page = std::make_unique<BinaryPage>(image.convertToFormat(QImage::Format_Grayscale8), 300);
    std::ifstream text(dir / (name + ".txt"));
    std::stringstream all;
    all << text.rdbuf();
    std::string truth = all.str();
    while (!truth.empty() && truth.back() == '\n') truth.pop_back();
    rendered->text = utf8ToU32(truth);
    std::ifstream boxes(dir / (name + ".boxes.tsv"));
    std::string row;
    // Drops the first row of the table, which is not parsed as a box.
    std::getline(boxes, row);
    while (std::getline(boxes, row)) {
        std::istringstream columns(row);
        std::string character;
        int left = 0, top = 0, right = 0, bottom = 0;
        std::size_t line = 0;
        columns >> character >> left >> top >> right >> bottom >> line;
        // New lines start as an inverted rectangle, so the first box replaces all four edges and
        // later ones widen it: (10, 5, 20, 30) and (22, 8, 31, 28) give (10, 5, 31, 30).
        if (rendered->lines.size() <= line) rendered->lines.resize(line + 1, {1 << 30, 1 << 30, -1, -1});
        TextRect& r = rendered->lines[line];
        r = {std::min(r.left, left), std::min(r.top, top), std::max(r.right, right), std::max(r.bottom, bottom)};
    }
    rendered->ok = !rendered->lines.empty();
    return rendered;
}

std::u32string recordText(const TextChar* records, int count, const char* charset) {
    iconv_t converter = iconv_open("UTF-32LE", charset);
    std::u32string text;
    for (int i = 0; i < count; ++i) {
        const TextChar& r = records[i];
        // Marks and blanks count as such only with a zero lead byte; the same value after a lead
        // byte is half of a two-byte character.
        if (r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd)) continue;
        if (r.leadByte == 0 && (r.codeByte == kTextSpace || r.codeByte == kTextTab || r.codeByte == kTextLineFeed)) {
            text.push_back(r.codeByte);
            continue;
        }
        char in[2];
        std::size_t inLeft = 0;
        if (r.leadByte != 0) in[inLeft++] = static_cast<char>(r.leadByte);
        in[inLeft++] = static_cast<char>(r.codeByte);
        char32_t out[2] = {};
        char* inPointer = in;
        char* outPointer = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        // Returns the converter to its initial state, so a failed character cannot affect the
        // next. A failure adds U+FFFD, which keeps one character for each decoded record.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1))
            text.push_back(U'\uFFFD');
        else
            text.push_back(out[0]);
    }
    iconv_close(converter);
    return text;
}
