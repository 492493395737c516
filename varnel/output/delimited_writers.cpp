#include "output/delimited_writers.h"

#include "base/file_helpers.h"  // for SjisCharLength

namespace varnel::writers {

namespace {

// Whether text holds one of the two characters, stepping over both bytes of
// every double-byte character so that a trail byte never matches.
bool containsSjis(std::string_view text, char a, char b) {
    for (std::size_t i = 0; i < text.size(); i += SjisCharLength(text, i))
        if (text[i] == a || text[i] == b) return true;
    return false;
}

// A cell a spreadsheet would take for a formula: it starts with = or @, or
// with + or - and is no number. A leading apostrophe keeps it text.
bool readsAsFormula(std::string_view text) {
    if (text.empty()) return false;
    if (text[0] == '=' || text[0] == '@') return true;
    if (text[0] != '+' && text[0] != '-') return false;
    return text.find_first_not_of("0123456789.,% ", 1) != std::string_view::npos;
}

// The field's bytes without line feeds and NULs, double quotes doubled when asked.
std::string fieldBytes(std::string_view text, bool doubleQuotes) {
    std::string out;
    out.reserve(text.size() + 2);
    if (readsAsFormula(text)) out.push_back('\'');
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SjisCharLength(text, i);
        if (length == 2) {
            out += text.substr(i, 2);
        } else if (text[i] != '\n' && text[i] != '\0') {
            out.push_back(text[i]);
            if (doubleQuotes && text[i] == '"') out.push_back('"');
        }
        i += length;
    }
    return out;
}

std::string quoted(std::string_view text, bool quote, bool doubleQuotes) {
    const std::string body = fieldBytes(text, doubleQuotes);
    return quote ? "\"" + body + "\"" : body;
}

}  // namespace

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
    if (fieldWritten_ && delimiter) putChar(delimiter);
    WriteField(item);
    fieldWritten_ = true;
}

void CCharDelimiterFile::WriteField(const OcrResultItem& item) {
    if (!item.hasText) return;
    const bool quote = containsSjis(item.text, delimiter ? delimiter : '"', '"');
    put(quoted(item.text, quote, true));
}

void CCharDelimiterFile::EndPage() {
    putChar('\n');
    fieldWritten_ = false;
}

bool CCustomDelimiterFile::quotingPossible() const {
    return cellDelimiter == ',' || lineDelimiter == ',' || areaDelimiter == ',' || pageDelimiter == ',';
}

void CCustomDelimiterFile::WriteField(std::string_view text) {
    const bool possible = quotingPossible();
    const bool quote = possible && containsSjis(text, ',', '"');
    put(quoted(text, quote, possible));
}

void CCustomDelimiterFile::WriteTextLines(const std::string& text) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (fieldWritten_) putDelimiter(lineDelimiter);
        WriteField(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        fieldWritten_ = true;
        if (end == std::string::npos) break;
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
