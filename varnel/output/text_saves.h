// The saves of the recognised text: the dispatcher that takes a save command
// (save as, save on close, per page, per image name, of new results) to the
// class of the chosen format's row, whose writer its one page loop feeds.
// It keeps the output options of the saves and the document properties the
// writers put in their files.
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

// Messages the dispatcher and the writers share.
inline constexpr char kSaveFailedText[] = "正常に保存できませんでした。";
inline constexpr char kCannotWriteText[] = "ファイルが書き込めません。";
inline constexpr char kCannotCreateText[] = "ファイルが作成できません。 ";
inline constexpr char kNoPageToSaveText[] = "保存可能なページがありません。保存出来ませんでした。";

// The name of the user running the program, for a document without an
// author; empty when the system tells none.
std::string LoginUserName();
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

    // One text page with CR LF line ends for the filing product's import
    // folder, in Shift-JIS when it holds every character (else as other text
    // files): 1 written (or the page has no text file), 0 when the file
    // cannot be written (said).
    int WriteTextPageForFiling(const std::string& path, int textPage);
    // The save of kind with the options as they stand, by the class of its
    // row in the table of output types; appendToFile only from the dialog
    // (1 written or cancelled, 0 not written, said).
    int WriteFormat(const std::string& path, int kind, document::PageSelection& list, bool progress,
                    bool appendToFile = false);

    // What the format classes make their writers from.
    document::COcrTxDoc& document() { return document_; }
    document::CDrawListDlg& pages() { return pages_; }
    document::CTextPage& textPages() { return textPages_; }
    document::TextSaveHost& host() { return host_; }
    // The one page loop of every writer: each selected page goes to writer
    // with progress, cancel and the messages of skipped pages; the file is
    // committed only when a page was written and the save was not cancelled,
    // unless the writer keeps those (1 written or cancelled, 0 not written,
    // said).
    int writePages(DocumentWriter& writer, const std::string& path, document::PageSelection& list, bool progress);

private:
    DocumentInfo documentInfo() const;
    // The areas of a page that can name a saved file, with their names;
    // none when the page has no result or its table file cannot be read.
    std::vector<document::SaveAsRequest::AreaName> fileNameAreas(int pageId);
    // "untitled", or the remembered area's name; a name that cannot be
    // had switches the area name off.
    std::string proposedFileName(const std::vector<document::SaveAsRequest::AreaName>& areas);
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
