/*
 * Gathers a page's stored text, table and image data into one LoadedPage, and supplies the steps
 * the writers share around it. loadPage does the gathering, and LoadedPagesWriter::load wraps it
 * to report faults as write outcomes. cutPictures then works from the loaded page's image path and
 * figure areas, passing each picture through a scratch file. SpreadHalves and WriteFileWhole stand
 * apart from the page data.
 */
#include "output/saved_pages.h"

#include <cstdio>

#include "document/page_results.h"         // for ReadStoredCharacters
#include "document/stored_bytes.h"         // for readWholeFile
#include "idrava_result.h"                 // for kIdravaOk
#include "output/result_picture_helper.h"  // for COcrResultImageHelper
#include "replacing_file.h"                // for idrava::ReplacingFile

namespace varnel::writers {

using namespace document;

namespace {

using writers::rtf::PagePicture;
using writers::rtf::RtfPage;

constexpr std::int16_t kFigureClass = 'e';
// The background picture leaves this border of the page out (pixels).
constexpr int kBackgroundInset = 10;

}  // namespace

// Returns null on failure, with the reason in fault when the caller passed one. Text is checked
// before the image, so a page lacking both reports kNoText.
std::unique_ptr<LoadedPage> loadPage(CDrawListDlg& pages, const StoredPageResult& stored, const PageSelectItem& item,
                                     int n, PageLoadFault* fault) {
    const auto fail = [fault](PageLoadFault why) {
        if (fault) *fault = why;
        return nullptr;
    };
    auto loaded = std::make_unique<LoadedPage>();
    loaded->number = n;
    if (!stored.text) return fail(PageLoadFault::kNoText);
    loaded->header = stored.text->header;
    loaded->records = stored.text->records;
    loaded->rects = stored.text->rects;
    if (item.pageId <= 0 || !pages.GetPageImageInfo(item.pageId, loaded->record, false))
        return fail(PageLoadFault::kNoImage);
    if (fault) *fault = PageLoadFault::kNone;
    RtfPage& page = loaded->page;
    page.text.records = loaded->records;
    page.text.rects = loaded->rects;
    page.text.charset = loaded->header.fonts[2].charset;
    // A page image without a positive resolution is taken as 400 dots per inch.
    page.dpi = loaded->record.resolution > 0 ? loaded->record.resolution : 400;
    page.width = loaded->record.width;
    page.height = loaded->record.height;
    page.imagePath = MakeWorkFilePath(pages.workFolder(), loaded->record.name);
    page.table = stored.table;
    page.text.areas.assign(stored.areas().begin(), stored.areas().end());
    // The areas must be filled before this call, which reads them along with the records.
    StoredCharacters characters = ReadStoredCharacters(loaded->header, loaded->records, loaded->rects, page.text.areas);
    page.text.texts = std::move(characters.texts);
    page.text.fontHeights = std::move(characters.fontHeights);
    for (const ZoneRectRecord& z : FigureZones(stored.text->zones)) page.figures.push_back({z.left, z.top, z.right, z.bottom});
    // Results without figure zones name their figures in the table file.
    if (page.figures.empty())
        for (const FltAreaRecord& a : page.text.areas)
            if (a.classLetter == kFigureClass) page.figures.push_back({a.left, a.top, a.right, a.bottom});
    page.automatic = AutomaticZones(stored.text->zones);
    return loaded;
}

std::unique_ptr<LoadedPage> LoadedPagesWriter::load(const PageToWrite& page, PageWritten& outcome) {
    if (!page.stored.textFault.empty()) page.say(page.stored.textFault);
    PageLoadFault fault = PageLoadFault::kNone;
    auto loaded = loadPage(pages_, page.stored, page.item, page.number, &fault);
    // outcome explains a null return only. It reads kFailed after a successful load too, so the
    // pointer has to be tested first.
    outcome = fault == PageLoadFault::kNoImage ? PageWritten::kNoImage : PageWritten::kFailed;
    return loaded;
}

std::vector<PagePicture> cutPictures(const LoadedPage& loaded, int imageOutput, const TextSaveSettings& settings,
                                     const std::string& scratch) {
    std::vector<PagePicture> out;
    if (imageOutput == kNoPictures) return out;
    const RtfPage& page = loaded.page;
    COcrResultImageHelper helper;
    helper.SetPageImage(page.imagePath, page.width, page.height, page.dpi, loaded.record.multiLevel,
                        loaded.record.rotation, settings.pictureDpi, settings.pictureQuality);
    // Each picture goes through the same scratch file, which is read and removed before the next
    // one. A picture that cannot be saved or read is left out, so the result may be shorter than
    // the figure list; each entry carries its own area.
    const auto take = [&](const TextRect& area, bool background) {
        const bool saved = background ? helper.SavePageImage(area, scratch, loaded.rects)
                                      : helper.SaveFigureImage(area, scratch);
        Bytes bytes;
        if (saved && readWholeFile(scratch, bytes) == FileResult::kOk)
            out.push_back({std::string(bytes.begin(), bytes.end()), area});
        std::remove(scratch.c_str());
    };
    // The background replaces the separate figures, giving one picture at most. A page of 1000 by
    // 1400 pixels is cut from 10, 10 to 990, 1390.
    if (imageOutput >= kPageBackground) {
        take({kBackgroundInset, kBackgroundInset, page.width - kBackgroundInset, page.height - kBackgroundInset}, true);
        return out;
    }
    for (const TextRect& area : page.figures) take(area, false);
    return out;
}

// No gutter gives an empty list, meaning the page is not split. A gutter at 1200 on a page 2400
// wide gives 0 to 1200 and 1200 to 2400. Every split value except kSplitLeftFirst puts the right
// half first, kSplitNone included, so callers must test for that themselves.
std::vector<TextRect> SpreadHalves(int gutter, int width, int height, int split) {
    if (gutter < 1) return {};
    const TextRect left{0, 0, gutter, height}, right{gutter, 0, width, height};
    return split == kSplitLeftFirst ? std::vector{left, right} : std::vector{right, left};
}

bool WriteFileWhole(const std::string& path, const std::string& bytes) {
    idrava::ReplacingFile file(path.c_str());
    if (!file.stream()) return false;
    // A short write returns before the commit. Empty content skips fwrite and is still committed.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) return false;
    return file.commit() == kIdravaOk;
}

}  // namespace varnel::writers
