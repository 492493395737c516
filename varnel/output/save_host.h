// What the saves of the recognised text ask of the application, the main
// window and the views: output settings, questions, the save dialog and
// the progress box.
#pragma once

#include <string>
#include <vector>

#include "document/document_host.h"    // for MessageIcon
#include "document/page_entry.h"       // for PageSelectItem
#include "document/text_page_store.h"  // for PageTerminator
#include "output/document_writer.h"    // for DocumentInfo
#include "output/epub_font.h"          // for EpubFontInfo
#include "output/pdf_security.h"       // for pdf::PdfSecurity

namespace varnel::document {

// One entry per page that has a recognition result, in page order; the
// saves write the selected ones.
using PageSelection = std::vector<PageSelectItem>;

// The pages a save takes, as the save dialog offers them.
enum SaveScope : int { kScopeAllPages = 0, kScopeCurrentPage = 1, kScopeChosenPages = 2 };

// How RTF, Word and Word 2007 files take a page ("RTFlayoutForm"): as
// flowing text, with every block placed where it stood, or in columns.
enum RtfMode : int { kRtfFlowing = 0, kRtfLayoutPriority = 1, kRtfColumnPriority = 2 };

// Whether a two-page spread is written as two pages, and which half first.
enum SpreadSplit : int { kSplitNone = 0, kSplitLeftFirst = 1, kSplitRightFirst = 2 };

// Which pictures of a page go into a saved file.
enum ImageOutput : int { kNoPictures = 0, kFigurePictures = 1, kPageBackground = 2 };

// The output options the main window keeps and the save dialog edits.
struct OutputOptions {
    int formatKind = 1;       // FileKind of the last save
    int imageOutput = 0;      // ImageOutput: none, figure zones as pictures, the page image as well
    int ruledLines = 0;
    int rtfLayout = 0;        // "RTFlayout": HTML with styles, PowerPoint and XPS with the page layout
    int rtfMode = 0;          // RtfMode of RTF, Word and Word 2007
    int rtfTableForm = 0;
    int spreadSplit = 0;      // SpreadSplit
    int tablesOnly = 0;
    int numbersFromText = 0;
    int epubTitlePage = 0;
    int saveRange = kScopeAllPages;  // SaveScope of the last save
    std::string epubTitle, epubAuthor;
    std::string pdfAuthor;    // "PDFAuthor": the author last given to a save
    // How the save dialog names files: "UseImageName" one file per page
    // under its image's name; "UseRcgName" the name from the text of area
    // number "RcgNameIndex" (one-based) of the current page.
    int useImageName = 0;
    int useAreaName = 0;
    int areaNameIndex = -1;
};

// Settings of the text-family saves.
struct TextSaveSettings {
    PageTerminator terminator;  // "InsertTextPageTerm", "TextPageTerm"
    int cellDelimiter = 1, lineDelimiter = 2, blockDelimiter = 2, pageDelimiter = 3;
    int htmlDpi = 120;          // "HTMLDpi"
    int pictureDpi = 300;       // "ColorImageOutputDpi"
    int pictureQuality = 30;    // "ImageSaveQuality"
    bool centrePages = true;    // "RTFAdjustCenter": layout-keeping RTF centres the page content
    bool letterColours = true;  // "DocTextColor": layout-keeping RTF keeps the letter colours
    bool taggedPdf = false;     // "TaggedPDF"
    bool pdfAuthorFromUser = false;  // "PDFAuthorDefault": a PDF without an author names the user
    bool cellTextColours = true;  // "CellTextColor": spreadsheet cells keep the letter colours
    bool cellBackgrounds = true;  // "CellBkColor": spreadsheet cells of colour pages keep their background
    pdf::PdfSecurity pdfSecurity;
    writers::office::EpubFontInfo epubFont;  // "EpubUseFixedFontSize", "EpubFontSize", "EpubLinePitchType"
};

// A print of pages through the PDF printer driver into one PDF file, each
// page on paper of its image's size.
struct PdfPrinterPage {
    int textPage = 0;  // the text page number
    int width = 0, height = 0, resolution = 0;  // the page image: pixels and dots per inch
};
struct PdfPrinterJob {
    std::string path;  // the PDF file
    std::vector<PdfPrinterPage> pages;
    std::string title, subject, author, keywords;  // the document information
    // The figure areas' pictures and the table borders go on the pages
    // (the save's image output and ruled-lines options).
    bool withPictures = true;
    bool withRuledLines = true;
};
enum class PdfPrinterResult {
    kPrinted,
    kDriverMissing,  // no PDF printer driver on this machine: nothing was printed
    kCannotWrite,    // the file could not be written: an older one stays as it was
    kNoTextWindow,   // no text window to print the pages with
};

enum class Answer { kYes, kNo, kCancel, kYesToAll };
enum class AskStyle {
    kYesNoDefaultNo,      // one question, No skips
    kYesNoCancelAll,      // the confirmation box with apply-to-all
    kOkCancelDefaultCancel,
    kYesNoCancel,
};

// A format offered by the save-as dialog.
struct SaveFormatChoice {
    int kind;
    std::string name;        // the program's text
    std::string extension;   // with the dot
};

struct SaveAsRequest {
    std::string title;
    std::string folder;                    // initial folder
    std::string proposedName;              // "untitled" or the area text
    std::vector<SaveFormatChoice> formats; // only the built formats
    int kind = 1;                          // in: preselected, out: chosen
    std::string path;                      // out
    bool append = false;                   // in/out: "追加して保存"
    OutputOptions options;                 // in/out; saveRange is the scope chosen
    PageSelection pages;                   // in: every page selected; out: the pages to save
    int currentPageId = 0;                 // the current page when it has a result, else 0
    writers::DocumentInfo info;                     // in/out: title, subject, author, keywords; the applications shown
    // The areas of the current page that can name the file: each one's
    // one-based number and its first line made fit for a file name.
    struct AreaName {
        int number;
        std::string text;
    };
    std::vector<AreaName> areaNames;
};

// The progress box of a long save; polled between pages.
class SaveProgress {
public:
    virtual ~SaveProgress() = default;
    virtual void begin(const std::string& text, const std::string& path, int total, bool shown) = 0;
    virtual void setLabel(const std::string& name) = 0;
    virtual void advance(int steps) = 0;
    virtual bool cancelled() = 0;
    virtual void end() = 0;
};

class TextSaveHost {
public:
    virtual ~TextSaveHost() = default;
    // Shown only while the application shows messages; the save reports the
    // failure by its result either way.
    virtual void showMessage(const std::string& text, MessageIcon icon) = 0;
    virtual int engineMode() const = 0;  // 0 Japanese, 1 multilingual, 2 Asian languages
    virtual OutputOptions outputOptions() const = 0;
    virtual void storeOutputOptions(const OutputOptions& options) = 0;
    virtual TextSaveSettings textSaveSettings() const = 0;
    virtual Answer ask(const std::string& question, AskStyle style) = 0;
    // The save dialog of results; false when the user cancelled. On true
    // the request holds the path, the kind, the options and the pages.
    virtual bool chooseSavePath(SaveAsRequest& request) = 0;
    virtual SaveProgress& progress() = 0;
    virtual std::string textFolder() const = 0;  // remembered folder of kind 1
    virtual void setTextFolder(const std::string& folder) = 0;
    virtual std::string productText() const = 0;  // product name and version
    // Prints the pages through the PDF printer driver, in the text window's
    // layout display; the windows are as before afterwards.
    virtual PdfPrinterResult printThroughPdfPrinter(const PdfPrinterJob& job) = 0;
};

}  // namespace varnel::document
