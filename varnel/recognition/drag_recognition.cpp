// The recognition behind a drag of the picture's text out to another
// program: every area of the current page read at once, the page's text
// handed back in UTF-8 and nothing kept in the text document.
#include <QString>
#include <span>

#include "fld.h"
#include "document/page_results.h"         // for RunTextWide
#include "document/text_records.h"         // for MarkLineRectRanges
#include "recognition/page_recognition.h"
#include "recognition/recognize.h"

namespace varnel::recognition {

namespace {

// The reduction the run is drawn at: the smallest, as nothing is repainted.
constexpr int kDragZoomDivisor = 16;

}  // namespace

std::string PageRecognition::RecognizeForDragDrop(DragPageResult* layout) {
    const RecognitionSettings& s = host_.settings();
    if (s.remainLayout) source_->storeCurrentPage();
    PageResultBuffers buffers;
    RecgPageInfo page;
    // All the page's areas, so that none is dropped from the request.
    if (!buffers.valid() || !source_->prepareRequest(page, false)) return {};
    buffers.attach(page);
    std::string halfWidthList;
    const FldAttr before = page.pNewAreaAttr != nullptr ? *page.pNewAreaAttr : FldAttr{};
    applySettings(page, halfWidthList);
    // The drag keeps the areas' own indentation split.
    if (page.pNewAreaAttr != nullptr) {
        page.pNewAreaAttr->splitAtIndentation = before.splitAtIndentation;
        page.pNewAreaAttr->splitAtLineSize = before.splitAtLineSize;
    }

    PageRunOptions options;
    options.window = source_->window();
    options.noRepaint = 1;
    options.englishEngine = s.englishEngine;
    options.zoomDivisor = kDragZoomDivisor;
    options.europeanMultiLanguage = s.europeanMultiLanguage;
    options.layoutOption = s.layoutOption;
    const int count = driver_.RecognizePage(page, options);

    std::string text;
    if (count > 0) {
        const LockedPageResults results(page);
        // The run keeps no area file: its areas count as read in the
        // language of new areas.
        const int language = page.pNewAreaAttr != nullptr ? page.pNewAreaAttr->language : int{kLanguageJapanese};
        const std::span<const TextChar> read = results.text().first(static_cast<std::size_t>(count));
        const std::span<const TextRect> boxes = results.rects().first(static_cast<std::size_t>(page.nRects) + 1);
        text = QString::fromStdU16String(document::RunTextWide(language, read, boxes)).toStdString();
        if (layout != nullptr) {
            const std::span<TextChar> records = results.text().first(static_cast<std::size_t>(count));
            const std::span<TextRect> rects = results.rects().first(static_cast<std::size_t>(page.nRects) + 1);
            layout->records.assign(records.begin(), records.end());
            layout->rects.assign(rects.begin(), rects.end());
            document::MarkLineRectRanges(layout->records, 0, s.engineMode == kJapaneseEngineMode);
            layout->dpi = page.dpi;
            layout->width = page.width;
            layout->height = page.height;
            if (layout->withPicture && page.image != nullptr) {
                layout->picture = *page.image;
                for (const document::ZoneRectRecord& f : source_->figureAreas())
                    layout->figures.push_back({f.left, f.top, f.right, f.bottom});
            }
        }
    }
    if (page.pNewAreaAttr != nullptr) page.pNewAreaAttr->detectLanguage = before.detectLanguage;
    source_->afterRun(s.remainLayout);
    return text;
}

}  // namespace varnel::recognition
