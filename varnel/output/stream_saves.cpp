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
#include "output/format_saves.h"
#include "output/html_writers.h"  // for CXHTMLFile and its kin
#include "output/text_saves.h"    // for TextSaveDispatcher

namespace varnel::writers {

using namespace document;

int CsvByPageSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    CCharDelimiterFile stream;
    stream.tablesOnly = saves.options().tablesOnly != 0;
    StreamDocumentWriter writer(stream, "CSVファイル(ページ改行)保存中...", nullptr,
                                [&stream] { return stream.tablesOnly && stream.tableCount == 0; });
    return saves.writePages(writer, job.path, job.list, job.progress);
}

int DelimitedSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    CCustomDelimiterFile stream;
    stream.tablesOnly = saves.options().tablesOnly != 0;
    const char* text = "CSVファイル保存中...";
    if (job.kind == kKindDelimited) {
        const TextSaveSettings settings = saves.host().textSaveSettings();
        stream.cellDelimiter = DelimiterForChoice(settings.cellDelimiter);
        stream.lineDelimiter = DelimiterForChoice(settings.lineDelimiter);
        stream.areaDelimiter = DelimiterForChoice(settings.blockDelimiter);
        stream.pageDelimiter = DelimiterForChoice(settings.pageDelimiter);
        text = "任意区切り文字テキストファイル保存中...";
    }
    StreamDocumentWriter writer(stream, text, nullptr,
                                [&stream] { return stream.tablesOnly && stream.tableCount == 0; });
    return saves.writePages(writer, job.path, job.list, job.progress);
}

int HtmlSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    const bool xhtml = job.kind == kKindXhtml;
    const bool layout = saves.options().rtfLayout != 0;
    std::unique_ptr<CXHTMLFile> writer;
    if (xhtml && layout) writer = std::make_unique<CXHTMLFileWithStyle>();
    else if (xhtml) writer = std::make_unique<CXHTMLFile>();
    else if (layout) writer = std::make_unique<CHTMLFileWithStyle>();
    else writer = std::make_unique<CHTMLFile>();
    if (layout) writer->setWithLines(saves.options().ruledLines != 0);
    const TextSaveSettings settings = saves.host().textSaveSettings();
    writer->htmlDpi = static_cast<unsigned>(settings.htmlDpi > 0 ? settings.htmlDpi : 120);
    writer->writeFigures = saves.options().imageOutput == 1;
    writer->writePageImage = saves.options().imageOutput == 2;
    if (std::count_if(job.list.begin(), job.list.end(), [](const PageSelectItem& i) { return i.selected; }) == 1) {
        const auto it = std::find_if(job.list.begin(), job.list.end(), [](const PageSelectItem& i) { return i.selected; });
        writer->title = it->name;
    } else {
        writer->title = job.path;
    }
    if (writer->title.size() > kPathBytes - 1) writer->title.resize(kPathBytes - 1);
    const std::string& work = saves.pages().workFolder();
    const auto beforePage = [&](const PageToWrite& page) {
        PageRecord record;
        if (page.item.pageId <= 0 || !saves.pages().GetPageImageInfo(page.item.pageId, record, false)) return false;
        const std::string image = MakeWorkFilePath(work, record.name);
        writer->SetImagePath(replaceExtension(image, ".drw"));
        writer->SetPageImage(image, record.width, record.height, record.resolution, record.multiLevel,
                             record.rotation, settings.pictureDpi, settings.pictureQuality);
        return true;
    };
    StreamDocumentWriter pages(*writer, xhtml ? "XHTMLファイル保存中..." : "HTMLファイル保存中...", beforePage);
    return saves.writePages(pages, job.path, job.list, job.progress);
}

}  // namespace varnel::writers
