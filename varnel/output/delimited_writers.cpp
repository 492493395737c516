/*
 * Turns recognised text areas and table cells into delimited text, collected in memory as UTF-16
 * until EndDocument encodes it in one go. Fields pass through fieldText and quoted before write
 * appends them. One writer puts a whole page on one line; the other separates lines, rows, areas
 * and pages with delimiters of their own. Both note in fieldWritten_ whether a delimiter is due
 * before the next field; clearing it late would start a row or page with a stray one.
 */
#include "output/delimited_writers.h"

#include "output/code_page_edge.h"  // for EncodeTextFile

namespace varnel::writers {

namespace {

bool contains(std::u16string_view text, char16_t a, char16_t b) {
    return text.find(a) != std::u16string_view::npos || text.find(b) != std::u16string_view::npos;
}

// A cell a spreadsheet would take for a formula: it starts with = or @, or
// with + or - and is no number. A leading apostrophe keeps it text.
bool readsAsFormula(std::u16string_view text) {
    if (text.empty()) return false;
    if (text[0] == u'=' || text[0] == u'@') return true;
    if (text[0] != u'+' && text[0] != u'-') return false;
    // The search starts after the sign, so -12.5% passes as a number, while +81-3 holds a second
    // sign and counts as a formula.
    return text.find_first_not_of(u"0123456789.,% ", 1) != std::u16string_view::npos;
}

// The field without line feeds and NULs, double quotes doubled when asked.
std::u16string fieldText(std::u16string_view text, bool doubleQuotes) {
    std::u16string out;
    out.reserve(text.size() + 2);
    if (readsAsFormula(text)) out.push_back(u'\'');
    for (char16_t c : text) {
        // A line feed inside a field would end its row for a reader, so the field's lines are
        // joined: ab, line feed, cd becomes abcd.
        if (c == u'\n' || c == u'\0') continue;
        out.push_back(c);
        if (doubleQuotes && c == u'"') out.push_back(u'"');
    }
    return out;
}

std::u16string quoted(std::u16string_view text, bool quote, bool doubleQuotes) {
    const std::u16string body = fieldText(text, doubleQuotes);
    return quote ? u"\"" + body + u"\"" : body;
}

}  // namespace

void CDelimitedFile::write(std::u16string_view text) { text_ += text; }

void CDelimitedFile::EndDocument() {
    // The code pages a spreadsheet takes without being told, else UTF-8
    // with its byte-order mark.
    put(EncodeTextFile(text_));
    text_.clear();
}

char DelimiterForChoice(int choice) {
    switch (choice) {
    case kDelimitComma: return ',';
    case kDelimitTab: return '\t';
    case kDelimitLineFeed: return '\n';
    default: return 0;
    }
}

void CCharDelimiterFile::WriteTextArea(const OcrResultItem& item) {
    if (!tablesOnly) WriteCell(item);
}

void CCharDelimiterFile::WriteCell(const OcrResultItem& item) {
    // The delimiter goes before a field, not after it, and an item without text still counts as a
    // field: the cells a, nothing, c give a,,c and keep their columns.
    if (fieldWritten_ && delimiter) write(std::u16string(1, static_cast<char16_t>(delimiter)));
    WriteField(item);
    fieldWritten_ = true;
}

void CCharDelimiterFile::WriteField(const OcrResultItem& item) {
    if (!item.hasText) return;
    const bool quote = contains(item.text, static_cast<char16_t>(delimiter ? delimiter : '"'), u'"');
    write(quoted(item.text, quote, true));
}

void CCharDelimiterFile::EndPage() {
    write(u"\n");
    fieldWritten_ = false;
}

bool CCustomDelimiterFile::quotingPossible() const {
    // Quoting belongs to comma-separated text; with only tabs and line feeds as delimiters, fields
    // go out unquoted and their double quotes are not doubled.
    return cellDelimiter == ',' || lineDelimiter == ',' || areaDelimiter == ',' || pageDelimiter == ',';
}

void CCustomDelimiterFile::WriteField(std::u16string_view text) {
    const bool possible = quotingPossible();
    const bool quote = possible && contains(text, u',', u'"');
    write(quoted(text, quote, possible));
}

void CCustomDelimiterFile::WriteTextLines(const std::u16string& text) {
    std::size_t start = 0;
    // A trailing line feed yields one more, empty field: a, line feed, b, line feed gives a, b and
    // an empty line.
    while (true) {
        const std::size_t end = text.find(u'\n', start);
        if (fieldWritten_) putDelimiter(lineDelimiter);
        WriteField(std::u16string_view(text).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        fieldWritten_ = true;
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
}

void CCustomDelimiterFile::WriteTextArea(const OcrResultItem& item) {
    if (tablesOnly) return;
    if (item.hasText) WriteTextLines(item.text);
    putDelimiter(areaDelimiter);
    fieldWritten_ = false;
}

void CCustomDelimiterFile::BeginTable(int table, int rows, int columns) {
    CDelimitedFile::BeginTable(table, rows, columns);
    rowCount_ = rows;
}

void CCustomDelimiterFile::WriteCell(const OcrResultItem& item) {
    if (fieldWritten_) putDelimiter(cellDelimiter);
    if (item.hasText) WriteField(item.text);
    fieldWritten_ = true;
}

void CCustomDelimiterFile::EndRow(int, int row) {
    // The last row gets no line delimiter because EndTable puts the area delimiter there: of 3
    // rows, only 1 and 2 end with one.
    if (row < rowCount_) {
        putDelimiter(lineDelimiter);
        fieldWritten_ = false;
    }
}

void CCustomDelimiterFile::EndTable(int) {
    putDelimiter(areaDelimiter);
    fieldWritten_ = false;
}

void CCustomDelimiterFile::EndPage() {
    putDelimiter(pageDelimiter);
    fieldWritten_ = false;
}

}  // namespace varnel::writers
