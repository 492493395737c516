/*
 * Answers questions about output types from one constant table: names, extensions, the lists that
 * offer a type and the writer that saves it. A lookup by code goes through FindOutputFormat to the
 * row and reads one field from it, while the list functions walk the table themselves. A code
 * without a row is not an error: extensions and writer fall back to plain text, and the name to a
 * fixed text for unknown types. Checks at compile time keep the built flags, the writers, the
 * codes and the list positions consistent, so the functions do not test for that again. The table
 * never changes, so row pointers stay valid and the calls need no order.
 */
#include "output/output_formats.h"

#include <algorithm>

#include "base/vocabulary.h"  // for kAsianEngineMode
#include "output/document_writer.h"  // for DocumentWriter
#include "output/format_writers.h"   // for MakeWriter and the writer classes

namespace varnel::document {

using namespace writers;

namespace {

// Pairs the maker function for a writer class with a set flag, as a constant that a table row can
// copy while compiling.
template <class Writer>
constexpr FormatWriterMaker writtenBy = {&MakeWriter<Writer>, true};
// The defaults apply: no function and exists false, to go with built false in a row.
constexpr FormatWriterMaker kNoWriter{};

using P = std::array<std::uint8_t, kFormatListCount>;  // save dialog, Asian dialog, auto save, watching, tablet

// DocuWorks has no writer here; a save in that format is refused with a
// message, never written as something else. The codes without a writer of
// their own (13, 90, 98, 105) are written as plain text.
constexpr OutputFormat kRows[] = {
    {kKindText, "テキスト", ".txt", ".txt", "テキスト (*.txt)", true, P{1, 0, 1, 0, 0}, nullptr, writtenBy<PlainTextWriter>},
    {kKindRtf, "RTF", ".rtf", ".rtf", "RTF (*.rtf)", true, P{5, 4, 5, 0, 0}, nullptr, writtenBy<RtfDocumentWriter>},
    {kKindTaro, "一太郎形式", ".jtd", ".jtd", "一太郎形式 (*.jtd)", true, P{6, 0, 6, 11, 0},
     nullptr, writtenBy<TaroDocumentWriter>},
    {kKindHtml, "HTML", ".htm", ".htm", "HTML (*.htm; *.html)", true, P{7, 0, 7, 0, 0},
     nullptr, writtenBy<StreamDocumentWriter>},
    {kKindPdf, "PDF", ".pdf", ".pdf", "PDF (*.pdf)", true, P{9, 5, 9, 8, 2}, nullptr, writtenBy<PdfDocumentWriter>},
    {kKindExcel, "Excel", ".xls", ".xls", "Excel (*.xls)", true, P{12, 8, 13, 4, 0},
     nullptr, writtenBy<WorkbookDocumentWriter>},
    {kKindCsvByBlock, "CSV (ブロック改行)", ".csv", ".csv", "CSV (ブロック改行) (*.csv)", true, P{14, 0, 15, 0, 0},
     nullptr, writtenBy<StreamDocumentWriter>},
    {kKindXhtml, "XHTML", ".htm", ".htm", "XHTML (*.htm; *.html; *.xhtm; *.xhtml)", true, P{8, 0, 8, 0, 0}, nullptr,
     writtenBy<StreamDocumentWriter>},
    {kKindCsvByPage, "CSV (ページ改行)", ".csv", ".csv", "CSV (ページ改行) (*.csv)", true, P{15, 0, 16, 0, 0}, nullptr,
     writtenBy<StreamDocumentWriter>},
    {kKindDelimited, "任意区切り文字テキスト", ".txt", ".txt", "任意区切り文字テキスト (*.txt)", true, P{18, 0, 20, 0, 0},
     nullptr, writtenBy<StreamDocumentWriter>},
    {kKindImagePdf, "PDF画像 (透明テキスト付き)", ".pdf", ".pdf", "PDF画像 (透明テキスト付き) (*.pdf)", true,
     P{10, 6, 10, 9, 3}, "PDF画像(透明テキスト付き)", writtenBy<PdfDocumentWriter>},
    {kKindPowerPoint, "PowerPoint", ".ppt", ".ppt", "PowerPoint(*.ppt)", true, P{16, 10, 17, 6, 0}, nullptr,
     writtenBy<PresentationDocumentWriter>},
    {kKindInfoPath, nullptr, ".xsn", ".txt", nullptr, true, P{}, nullptr, writtenBy<PlainTextWriter>},
    {kKindUnicodeText, "Unicodeテキスト", ".txt", ".txt", "Unicodeテキスト (*.txt)", true, P{2, 1, 2, 1, 1}, nullptr,
     writtenBy<PlainTextWriter>},
    {kKindCompressedImagePdf, "高圧縮PDF画像 (透明テキスト付き)", ".pdf", ".pdf",
     "高圧縮PDF画像 (透明テキスト付き) (*.pdf)", true, P{11, 7, 11, 10, 4}, nullptr, writtenBy<PdfDocumentWriter>},
    {kKindRtf97, "RTF97", ".txt", ".txt", nullptr, true, P{}, nullptr, writtenBy<PlainTextWriter>},
    {kKindRtfTaro, "RTF一太郎", ".txt", ".rtf", nullptr, true, P{}, nullptr, writtenBy<RtfDocumentWriter>},
    {kKindWord, "Word", ".doc", ".doc", "Word(*.doc)", true, P{3, 2, 3, 2, 0}, nullptr, writtenBy<RtfDocumentWriter>},
    {kKindDocuWorks, "XDW", ".xdw", ".txt", nullptr, false, P{}, nullptr, kNoWriter},
    {kKindPdfFactory, "PDFFCT", ".pdf", ".pdf", nullptr, true, P{0, 0, 12, 0, 0},
     "PDF pdfFactory", writtenBy<PdfPrinterWriter>},
    {kKindOcrXml, "OCRXML", ".txt", ".txt", nullptr, true, P{}, nullptr, writtenBy<PlainTextWriter>},
    {kKindWorkFile, "OCRFILE", ".vln", ".txt", nullptr, true, P{0, 0, 21, 0, 0},
     "OCR作業ファイル", writtenBy<WorkFileWriter>},
    {kKindWordXml, "Word2007以降", ".docx", ".docx", "Word2007以降(*.docx)", true, P{4, 3, 4, 3, 5}, nullptr,
     writtenBy<OfficePackageWriter>},
    {kKindExcelXml, "Excel2007以降", ".xlsx", ".xlsx", "Excel2007以降 (*.xlsx)", true, P{13, 9, 14, 5, 6}, nullptr,
     writtenBy<WorkbookDocumentWriter>},
    {kKindPowerPointXml, "PowerPoint2007以降", ".pptx", ".pptx", "PowerPoint2007以降(*.pptx)", true, P{17, 11, 18, 7, 7},
     nullptr, writtenBy<OfficePackageWriter>},
    {kKindXps, "XPSドキュメント", ".xps", ".xps", "XPSドキュメント(*.xps)", true, P{19, 12, 19, 0, 0}, nullptr,
     writtenBy<OfficePackageWriter>},
    {kKindPictureOnlyPdf, "PDF画像", ".txt", ".pdf", nullptr, true, P{}, nullptr, writtenBy<PlainTextWriter>},
    {kKindEpub, "電子書籍(EPUB3)", ".epub", ".epub", "電子書籍EPUB3(*.epub)", true, P{20, 13, 22, 12, 8},
     "電子書籍EPUB3", writtenBy<EpubBookWriter>},
};

// A row that says it is built names the writer class that writes it; one
// that is not names none.
constexpr bool everyBuiltRowHasAWriter() {
    // Compares with the exists flag and not with fn, so a row must take its maker from writtenBy
    // or kNoWriter to keep the two in step.
    for (const OutputFormat& row : kRows)
        if (row.built != row.writer.exists) return false;
    return true;
}
// Stops the build, so MakeFormatWriter can rely on exists being the same as built.
static_assert(everyBuiltRowHasAWriter(), "a built output type needs its writer class, an unbuilt one has none");

// No two rows share a code, and no list gives two rows one position.
constexpr bool codesAndPositionsUnique() {
    // j starts after i, so each pair of rows is compared once and no row with itself.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        for (std::size_t j = i + 1; j < std::size(kRows); ++j) {
            if (kRows[i].kind == kRows[j].kind) return false;
            // Zero means not offered and may repeat, so only positions above zero have to differ.
            // The lists are checked separately: position 5 may be used once in the save dialog and
            // once in the Asian dialog.
            for (std::size_t l = 0; l < kFormatListCount; ++l)
                if (kRows[i].positions[l] != 0 && kRows[i].positions[l] == kRows[j].positions[l]) return false;
        }
    return true;
}
// OfferedFormats needs this: with two equal positions the order of those entries would be left
// open by std::sort.
static_assert(codesAndPositionsUnique(), "an output type code or list position given twice");


}  // namespace

// The result points into the table itself, so callers may keep it and must not delete it. As codes
// are unique, the first match is the only one.
const OutputFormat* FindOutputFormat(int kind) {
    const auto it = std::find_if(std::begin(kRows), std::end(kRows), [kind](const OutputFormat& r) { return r.kind == kind; });
    return it == std::end(kRows) ? nullptr : it;
}

// Built at the first call and kept for the program's life, so the returned reference stays valid.
// The language makes the initialisation of a local static happen once, even with several threads.
const std::vector<const OutputFormat*>& OutputFormats() {
    static const std::vector<const OutputFormat*> rows = [] {
        std::vector<const OutputFormat*> out;
        for (const OutputFormat& row : kRows) out.push_back(&row);
        return out;
    }();
    return rows;
}

// A known type without a name, such as kKindInfoPath, gets the same text as an unknown code, so
// this result does not tell whether a code exists.
std::string GetSaveFormatName(int kind) {
    const OutputFormat* row = FindOutputFormat(kind);
    return row && row->name ? row->name : "不明の種別";
}

// Can differ from the transfer extension: kKindInfoPath gives ".xsn" here and ".txt" there,
// kKindRtfTaro ".txt" here and ".rtf" there.
std::string GetOutputExtension(int kind) {
    const OutputFormat* row = FindOutputFormat(kind);
    return row ? row->extension : ".txt";
}

std::string GetTransferExtension(int kind) {
    const OutputFormat* row = FindOutputFormat(kind);
    return row ? row->transferExtension : ".txt";
}

// An unknown code gives true because MakeFormatWriter does make a writer for it, the plain text
// one. Keep the two functions in agreement: false here goes with nullptr there.
bool IsSaveFormatBuilt(int kind) {
    const OutputFormat* row = FindOutputFormat(kind);
    return !row || row->built;
}

// At present this gives just kKindDocuWorks, the one row with built false.
std::vector<int> UnbuiltSaveFormats() {
    std::vector<int> out;
    for (const OutputFormat& row : kRows)
        if (!row.built) out.push_back(row.kind);
    return out;
}

// Takes the built rows that have a position in the list and sorts them by it. Only the order of
// the numbers matters, so gaps are allowed. For kTablet, kKindUnicodeText (1) comes before
// kKindPdf (2) although its row is further down the table. kCount is not a list and would index
// past the end of positions.
std::vector<int> OfferedFormats(FormatList list) {
    const auto at = static_cast<std::size_t>(list);
    std::vector<const OutputFormat*> rows;
    for (const OutputFormat& row : kRows)
        if (row.built && row.positions[at] != 0) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [at](const OutputFormat* a, const OutputFormat* b) { return a->positions[at] < b->positions[at]; });
    std::vector<int> out;
    for (const OutputFormat* row : rows) out.push_back(row->kind);
    return out;
}

// Any mode other than kAsianEngineMode gets the ordinary list, including values that are no known
// mode.
std::vector<int> OfferedSaveFormats(int engineMode) {
    return OfferedFormats(engineMode == kAsianEngineMode ? FormatList::kAsianSaveDialog : FormatList::kSaveDialog);
}

// Only the auto save list has names of its own, and only for some rows: kKindImagePdf loses the
// space before its bracket there. Other lists, other rows and unknown codes get the general name.
std::string FormatNameIn(FormatList list, int kind) {
    const OutputFormat* row = FindOutputFormat(kind);
    if (list == FormatList::kAutoSave && row && row->autoSaveName) return row->autoSaveName;
    return GetSaveFormatName(kind);
}

// Callers have to be ready for nullptr, which means the type is known but has no writer. An
// unknown code does get a writer.
std::unique_ptr<DocumentWriter> MakeFormatWriter(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    const OutputFormat* row = FindOutputFormat(job.kind);
    if (!row) return MakeWriter<PlainTextWriter>(saves, job);
    // Calls fn only when exists is set, since kNoWriter leaves it null.
    return row->writer.exists ? row->writer.fn(saves, job) : nullptr;
}

}  // namespace varnel::document
