// The saves written by the result visitors: CSV by block or by page, text
// with the user's delimiters, and HTML and XHTML with or without the page
// layout.
#include <algorithm>
#include <memory>

#include "base/save_formats.h"         // for FileKind
#include "document/page_paths.h"       // for replaceExtension
#include "document/page_store.h"       // for CDrawListDlg, MakeWorkFilePath
#include "output/delimited_writers.h"  // for CCharDelimiterFile, CCustomDelimiterFile
#include "output/document_writer.h"    // for StreamDocumentWriter
#include "output/format_writers.h"  // for MakeWriter
#include "output/html_writers.h"  // for CXHTMLFile and its kin
#include "output/text_saves.h"    // for TextSaveDispatcher

namespace varnel::writers {

using namespace document;

namespace {

std::unique_ptr<DocumentWriter> csvByPageWriter(TextSaveDispatcher& saves) {
    auto stream = std::make_unique<CCharDelimiterFile>();
    stream->tablesOnly = saves.options().tablesOnly != 0;
    // The stream is moved into the document writer below, but the object itself stays where it is,
    // so this pointer remains good for as long as the stream lives.
    const CCharDelimiterFile* written = stream.get();
    // Reads the count when it is called, not when it is made, so it sees the tables counted up to
    // then.
    const auto noTableMet = [written] { return written->tablesOnly && written->tableCount == 0; };
    return std::make_unique<StreamDocumentWriter>(std::move(stream), "CSVファイル(ページ改行)保存中...", nullptr,
                                                  noTableMet);
}

// CSV by block and the text with the user's delimiters.
std::unique_ptr<DocumentWriter> delimitedWriter(TextSaveDispatcher& saves, int kind) {
    auto stream = std::make_unique<CCustomDelimiterFile>();
    stream->tablesOnly = saves.options().tablesOnly != 0;
    const char* text = "CSVファイル保存中...";
    // Only this kind takes the user's delimiters; for other kinds the stream keeps the ones
    // CCustomDelimiterFile starts with.
    if (kind == kKindDelimited) {
        const TextSaveSettings settings = saves.host().textSaveSettings();
        stream->cellDelimiter = DelimiterForChoice(settings.cellDelimiter);
        stream->lineDelimiter = DelimiterForChoice(settings.lineDelimiter);
        stream->areaDelimiter = DelimiterForChoice(settings.blockDelimiter);
        stream->pageDelimiter = DelimiterForChoice(settings.pageDelimiter);
        text = "任意区切り文字テキストファイル保存中...";
    }
    const CCustomDelimiterFile* written = stream.get();
    const auto noTableMet = [written] { return written->tablesOnly && written->tableCount == 0; };
    return std::make_unique<StreamDocumentWriter>(std::move(stream), text, nullptr, noTableMet);
}

// Picks one of four writer classes by markup and layout, sets it up through their common base
// CXHTMLFile, and adds a step that hands over each page's image data.
std::unique_ptr<DocumentWriter> htmlWriter(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    const bool xhtml = job.kind == kKindXhtml;
    const bool layout = saves.options().rtfLayout != 0;
    std::unique_ptr<CXHTMLFile> writer;
    if (xhtml && layout) writer = std::make_unique<CXHTMLFileWithStyle>();
    else if (xhtml) writer = std::make_unique<CXHTMLFile>();
    else if (layout) writer = std::make_unique<CHTMLFileWithStyle>();
    else writer = std::make_unique<CHTMLFile>();
    // Ruled lines are passed on only with the page layout; without it the option has no effect
    // here.
    if (layout) writer->setWithLines(saves.options().ruledLines != 0);
    const TextSaveSettings settings = saves.host().textSaveSettings();
    writer->htmlDpi = static_cast<unsigned>(settings.htmlDpi > 0 ? settings.htmlDpi : 120);
    // The two image modes exclude each other: 1 sets the figures, 2 the page image, and another
    // value leaves both off.
    writer->writeFigures = saves.options().imageOutput == 1;
    writer->writePageImage = saves.options().imageOutput == 2;
    // With exactly one selected page the title is that page's name, otherwise the output path. The
    // count of 1 also guarantees that the search below finds an item, so its result can be
    // dereferenced.
    if (std::count_if(job.list.begin(), job.list.end(), [](const PageSelectItem& i) { return i.selected; }) == 1) {
        const auto it = std::find_if(job.list.begin(), job.list.end(), [](const PageSelectItem& i) { return i.selected; });
        writer->title = it->name;
    } else {
        writer->title = job.path;
    }
    if (writer->title.size() > kPathBytes - 1) writer->title.resize(kPathBytes - 1);
    // Taken before the writer is moved away, since the callback still has to reach it.
    CXHTMLFile* html = writer.get();
    // The settings are copied and the work folder is read once, here, so later changes to the
    // settings do not reach this save. The dispatcher is held by reference and must outlive the
    // callback.
    const auto beforePage = [&saves, html, work = saves.pages().workFolder(), settings](const PageToWrite& page) {
        PageRecord record;
        // A page id of 0 or below is turned down without asking the page store. Either failure
        // returns false before the writer is touched, so it still holds the image data of the page
        // before.
        if (page.item.pageId <= 0 || !saves.pages().GetPageImageInfo(page.item.pageId, record, false)) return false;
        const std::string image = MakeWorkFilePath(work, record.name);
        // The writer gets two paths with the same stem: the page image itself and its ".drw"
        // neighbour in the work folder.
        html->SetImagePath(replaceExtension(image, ".drw"));
        html->SetPageImage(image, record.width, record.height, record.resolution, record.multiLevel,
                           record.rotation, settings.pictureDpi, settings.pictureQuality);
        return true;
    };
    return std::make_unique<StreamDocumentWriter>(std::move(writer),
                                                  xhtml ? "XHTMLファイル保存中..." : "HTMLファイル保存中...", beforePage);
}

}  // namespace

// Only the HTML kinds need the whole job, for its page list and path; the delimited saves get by
// with the kind.
template <>
std::unique_ptr<DocumentWriter> MakeWriter<StreamDocumentWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    switch (job.kind) {
    case kKindHtml:
    case kKindXhtml: return htmlWriter(saves, job);
    case kKindCsvByPage: return csvByPageWriter(saves);
    // CSV by block has no case of its own and arrives here with the user-delimited text;
    // delimitedWriter tells them apart by kind.
    default: return delimitedWriter(saves, job.kind);
    }
}

}  // namespace varnel::writers
