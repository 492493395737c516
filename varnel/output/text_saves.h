// The saves of the recognised text: the dispatcher that takes a save command
// (save as, save on close, per page, per image name, of new results) to the
// text-family drivers, which write the chosen pages' text files through the
// writers. It keeps the output options of the saves and the document
// properties the writers put in their files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/page_entry.h"      // for PageRecord
#include "document/text_page_file.h"  // for TextPageHeader
#include "output/document_writer.h"  // for DocumentWriter, DocumentInfo
#include "output/save_host.h"  // for TextSaveHost, OutputOptions, PageSelection
#include "textchar.h"              // for TextChar, TextRect

namespace varnel::document {
class CDrawListDlg;
class COcrTxDoc;
class CTextPage;
}  // namespace varnel::document

namespace varnel::writers {

struct LoadedPage;

// The message for a page whose image is missing: it cannot be saved.
std::string noImageText(int number, const document::PageSelectItem& item);
// The message for a tables-only save of pages without a table.
std::string noTablesText(const std::string& path);

class TextSaveDispatcher {
public:
    TextSaveDispatcher(document::COcrTxDoc& document, document::CDrawListDlg& pages, document::CTextPage& textPages, document::TextSaveHost& host);
    TextSaveDispatcher(const TextSaveDispatcher&) = delete;
    TextSaveDispatcher& operator=(const TextSaveDispatcher&) = delete;

    void LoadTransferOptions();
    void StoreOutputOptions();
    document::OutputOptions& options() { return options_; }
    bool append = false;  // "追加して保存", set only by the save dialog
    std::string title, subject, author, keywords, creator, producer;

    // Saves.
    int SaveByFormat(const std::string& path, int kind, document::PageSelection& list, bool progress, int extra);
    // A one-touch transfer's file: the pages of list written in kind with
    // the transfer's own options for this write only, without
    // progress; 1 written.
    int SaveForTransfer(const std::string& path, int kind, document::PageSelection& list, const document::OutputOptions& options);
    // The Word transfer's flowing RTF of the pages of list, with the
    // transfer's options for this write only; 1 written.
    int SaveForWordTransferFlowing(const std::string& path, document::PageSelection& list, const document::OutputOptions& options);
    // The save dialog opened in folder (empty: the last text folder) with
    // dialogTitle; lastSavedPath names the file the user chose.
    int SaveResultAs(const std::string& folder, const std::string& dialogTitle);
    std::string lastSavedPath;
    int SaveModified();
    int SavePagesByFormat(int kind, const std::string& path, bool allPages, bool progress);
    int SaveEachPageByImageName(const std::string& folder, int kind, document::PageSelection& list, bool progress);
    int SaveNewResultsByImageName(const std::string& folder, int kind);
    int SaveNewResultsNumbered(const std::string& folder, const std::string& base, int kind);
    int SaveAllPagesToNamedFile(const std::string& folder, const std::string& name, int kind);

    // Drivers.
    bool SaveAsText(const std::string& path, bool appendToFile, document::PageSelection& list, bool progress, int kind);
    // One text page as Shift-JIS text with CR LF line ends, for the filing
    // product's import folder: 1 written (or the page has no text file),
    // 0 when the file cannot be written (said).
    int WriteTextPageForFiling(const std::string& path, int textPage);
    int SaveAsCsvByPage(const std::string& path, document::PageSelection& list, bool progress);
    int SaveAsCsv(const std::string& path, document::PageSelection& list, int kind, bool progress);
    int SaveAsHtml(const std::string& path, document::PageSelection& list, int kind, bool progress);
    // RTF keeping the page layout or flowing (kind 2, by the layout option),
    // or flowing RTF for Ichitaro (91) or for the Word transfer
    // (the kind of no file format); 1 written or cancelled.
    int SaveAsRtf(const std::string& path, document::PageSelection& list, int kind, bool progress);
    // The RTF converted to a Word document by LibreOffice, or kept as RTF
    // (with a message) when that is not installed or fails.
    int SaveAsWord(const std::string& path, document::PageSelection& list, bool progress);
    // The searchable PDF (kind 5) and the image PDFs with invisible text
    // (kinds 11 and 15).
    int SaveAsPdf(const std::string& path, document::PageSelection& list, int kind, bool progress);
    // The binary (kind 6) and XML (102) workbooks: one worksheet per page.
    int SaveAsSpreadsheet(const std::string& path, document::PageSelection& list, int kind, bool progress);
    // The binary presentation (kind 12): one slide per page.
    int SaveAsPowerPoint(const std::string& path, document::PageSelection& list, bool progress);
    // Word (101), PowerPoint (103) and XPS (104) packages; EPUB3 books (106).
    int SaveAsOfficeXml(const std::string& path, document::PageSelection& list, int kind, bool progress);
    int SaveAsEpub3(const std::string& path, document::PageSelection& list, bool progress);
    // The pages printed into a PDF file through the PDF printer driver
    // (kind 94): 1 printed; 0 (said) when the driver is missing, the file
    // cannot be written or no page has its image.
    int SaveViaPdfFactory(const std::string& path, document::PageSelection& list, bool progress);
    // Ichitaro documents (3), at most 1000 pages each ("_1", "_2"... when more).
    int SaveAsTaro(const std::string& path, document::PageSelection& list, bool progress);
    // The pages as a work file (99); 0 (said) when no page has a result.
    int SaveAsWorkFile(const std::string& path, document::PageSelection& list);
    // The one page loop of every writer: each selected page goes to writer
    // with progress, cancel and the messages of skipped pages; the file is
    // committed only when a page was written and the save was not cancelled,
    // unless the writer keeps those (1 written or cancelled, 0 not written,
    // said).
    int writePages(DocumentWriter& writer, const std::string& path, document::PageSelection& list, bool progress);

private:
    // Null for a page not selected or without a result, and (after saying
    // why, the missing image only with progress) for one without its text or
    // image record.
    std::unique_ptr<LoadedPage> loadPageForSave(const document::PageSelectItem& item, bool progress);
    DocumentInfo documentInfo() const;
    // The save of kind with the options as they stand, by the class of its
    // row in the table of output types; appendToFile only from the dialog.
    int writeByFormat(const std::string& path, int kind, document::PageSelection& list, bool progress, bool appendToFile);
    int saveNewResults(const std::string& folder, int kind, const std::string* numberedBase);
    bool confirmOverwrite(const std::string& path, int newPages, bool& yesToAll, bool& cancelled);
    int textPageNumber(const document::PageSelectItem& item) const;
    void reportFailedPage(int number, const document::PageSelectItem& item);
    void message(const std::string& text, document::MessageIcon icon) { host_.showMessage(text, icon); }

    document::COcrTxDoc& document_;
    document::CDrawListDlg& pages_;
    document::CTextPage& textPages_;
    document::TextSaveHost& host_;
    document::OutputOptions options_;
};

}  // namespace varnel::writers
