// The saves of the recognised text: the dispatcher's one page loop feeds the
// writer of the class the chosen format's row names. It keeps
// the output options of the saves and the document properties the writers
// put in their files.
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

// The one page loop every save goes through, with the output options and
// the document properties the writers put in their files; the save commands
// (SaveCommands) choose the pages and the file and ask the user.
class TextSaveDispatcher {
public:
    TextSaveDispatcher(document::COcrTxDoc& document, document::CDrawListDlg& pages, document::CTextPage& textPages, document::TextSaveHost& host);
    TextSaveDispatcher(const TextSaveDispatcher&) = delete;
    TextSaveDispatcher& operator=(const TextSaveDispatcher&) = delete;

    // The options as the host keeps them, for the next write.
    void LoadTransferOptions();
    document::OutputOptions& options() { return options_; }
    std::string title, subject, author, keywords, creator, producer;

    // The save of kind with the options as they stand, by the writer class
    // its row in the table of output types names; appendToFile only from the dialog
    // (1 written or cancelled, 0 not written, said).
    int WriteFormat(const std::string& path, int kind, document::PageSelection& list, bool progress,
                    bool appendToFile = false);

    // What the writer classes are made from.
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
