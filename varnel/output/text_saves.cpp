/*
 * Drives a save of recognised pages: WriteFormat gets a writer for the chosen kind and writePages
 * takes it through begin, one page call per usable list entry, end and then commit. Page files are
 * loaded here and handed to the writer, while the writer's answers decide how much is loaded and
 * whether a cancelled or empty save is still committed. The dispatcher holds references to the
 * document, the page stores and the host, which must outlive it. Its messages and progress go
 * through the host.
 */
#include "output/text_saves.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>  // for getlogin_r

#include "document/page_results.h"     // for ReadStoredPageResult
#include "document/page_store.h"       // for CDrawListDlg
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "output/document_writer.h"    // for DocumentWriter
#include "output/format_writers.h"     // for FormatSaveJob
#include "output/output_formats.h"     // for MakeFormatWriter, GetSaveFormatName

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kNotBuilt[] = "この形式の保存はまだ用意されていません。";

std::string pageFailedText(int number, const PageSelectItem& item) {
    return "ページの保存に失敗しました。\n\nPage : " + std::to_string(number) + "\t画像名 : " + item.name;
}

}  // namespace

std::string LoginUserName() {
    // An empty USER counts as unset, so both cases go on to the login name.
    if (const char* name = std::getenv("USER"); name != nullptr && *name != '\0') return name;
    char buffer[256] = {};
    if (getlogin_r(buffer, sizeof buffer) == 0) return buffer;
    return {};
}

std::string noImageText(int number, const PageSelectItem& item) {
    return std::to_string(number) + " ページ目の原稿画像がありません。\nこのページは保存できません。\n\n画像名 : " +
           item.name;
}

std::string noTablesText(const std::string& path) {
    return "認識結果に表領域が１つもありませんでした。\n\nファイル名 : " + path;
}

TextSaveDispatcher::TextSaveDispatcher(COcrTxDoc& document, CDrawListDlg& pages, CTextPage& textPages,
                                       TextSaveHost& host)
    : document_(document), pages_(pages), textPages_(textPages), host_(host) {
    LoadTransferOptions();
    // Only the copy held here is blanked; a later LoadTransferOptions brings back whatever title
    // and author the host keeps.
    options_.epubTitle.clear();
    options_.epubAuthor.clear();
}

void TextSaveDispatcher::LoadTransferOptions() {
    options_ = host_.outputOptions();
}

int TextSaveDispatcher::textPageNumber(const PageSelectItem& item) const {
    return pages_.GetResultPageNumber(item.pageId);
}

void TextSaveDispatcher::reportFailedPage(int number, const PageSelectItem& item) {
    message(pageFailedText(number, item), MessageIcon::kError);
}

DocumentInfo TextSaveDispatcher::documentInfo() const {
    // All six are strings matched by position, so a changed order would compile and put texts in
    // the wrong property.
    return {title, subject, author, keywords, creator, producer};
}

int TextSaveDispatcher::writePages(DocumentWriter& writer, const std::string& path, PageSelection& list,
                                   bool progress) {
    // The narrowed flag also decides below whether a missing page image is reported.
    progress = progress && writer.showsProgress();
    if (!writer.begin(path, documentInfo())) {
        message(std::string(kCannotCreateText) + path, MessageIcon::kError);
        return 0;
    }
    SaveProgress& box = host_.progress();
    // One step for the start and two per list entry: 3 entries give 7. A passed-over entry must
    // therefore also advance by 2.
    box.begin(writer.progressText(), path, 2 * static_cast<int>(list.size()) + 1, progress);
    box.advance(1);
    int written = 0;
    bool cancelled = false;
    for (const PageSelectItem& item : list) {
        const int n = textPageNumber(item);
        if (!item.selected || n <= 0) {
            box.advance(2);
            continue;
        }
        // Each page's files are read here, once, for whatever the writer makes of them.
        StoredPageResult stored;
        // For a writer that reads nothing, stored stays as constructed and no path is looked up.
        if (const PageReading reading = writer.reads(); reading != PageReading::kNothing) {
            std::string textPath, tablePath;
            textPages_.GetTextFilePath(textPath, n);
            textPages_.GetTableFilePath(tablePath, n);
            stored = ReadStoredPageResult(textPath, tablePath, reading == PageReading::kWhole);
        }
        const PageToWrite page{item, n, stored, [this](const std::string& text) { message(text, MessageIcon::kError); }};
        box.setLabel(path + " " + std::to_string(n) + "ページ");
        box.advance(1);
        switch (writer.page(page)) {
        case PageWritten::kWritten: ++written; break;
        case PageWritten::kNoImage:
            if (progress) message(noImageText(n, item), MessageIcon::kError);
            break;
        case PageWritten::kFailed: reportFailedPage(n, item); break;
        case PageWritten::kSkipped: break;
        }
        box.advance(1);
        // Cancel is checked after the page is finished, so a page written by then still counts in
        // written.
        if (box.cancelled()) {
            cancelled = true;
            break;
        }
    }
    // Called after a cancel as well, and before any decision about committing.
    writer.end();
    box.end();
    if (cancelled && !writer.commitsWhenCancelled()) return 1;  // the destination stays as it was
    if (const std::string refusal = writer.refusal(); !refusal.empty()) {
        message(refusal, MessageIcon::kError);
        return 0;
    }
    if (written == 0 && !writer.commitsEmpty()) {
        if (const std::string text = writer.nothingWrittenText(); !text.empty()) message(text, MessageIcon::kError);
        // Reached after a cancel only by a writer that commits cancelled saves; the user's own
        // cancel is not a failure.
        return cancelled ? 1 : 0;
    }
    std::string failure;
    if (!writer.commit(failure)) {
        message(failure.empty() ? std::string(kCannotWriteText) + " " + path : failure, MessageIcon::kError);
        return 0;
    }
    if (const std::string notice = writer.notice(); !notice.empty()) message(notice, MessageIcon::kWarning);
    // Unselected and skipped entries count in the list's size, so 2 pages written of 3 listed
    // leave the modified flag as it was.
    if (written == static_cast<int>(list.size())) document_.SetModifiedFlag(false);
    return 1;
}

int TextSaveDispatcher::WriteFormat(const std::string& path, int kind, PageSelection& list, bool progress,
                                      bool appendToFile) {
    // Set before the writer runs, because documentInfo hands both to begin.
    creator = producer = host_.productText();
    const std::unique_ptr<DocumentWriter> writer = MakeFormatWriter(*this, {path, kind, list, progress, appendToFile});
    if (!writer) {
        message(GetSaveFormatName(kind) + ": " + kNotBuilt, MessageIcon::kError);
        return 0;
    }
    return writePages(*writer, path, list, progress);
}

}  // namespace varnel::writers
