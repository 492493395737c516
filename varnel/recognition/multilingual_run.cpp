// The page runs of the European and Asian engine modes: pages read through
// the multilingual library page by page into the text document, and the
// recognition areas of every page removed when the engine changes.
#include <algorithm>

#include "document/page_store.h"
#include "document/text_document.h"
#include "fld.h"
#include "recognition/page_recognition.h"
#include "recognition/txb_api.h"
#include "textchar.h"

namespace varnel::recognition {

namespace {

// Free space a page's files need on the work folder's drive.
constexpr unsigned kPageDiskMegabytes = 10;
// Language codes of the results: the library's language on these bases.
constexpr int kEuropeanLanguageBase = 1000;
constexpr int kAsianLanguageBase = 2000;

// What the library answered for a page.
enum TxbPageResult : int {
    kTxbNothingRead = 0,
    kTxbFailed = -1,
    kTxbTooLarge = -2,
};

}  // namespace

bool PageRecognition::RecognizeMultilingual(CTxbAPI& bridge, MultilingualPages which,
                                            const std::vector<std::int16_t>* list) {
    const RecognitionSettings& s = host_.settings();
    PageResultBuffers buffers;
    if (!buffers.valid()) {
        if (host_.messagesShown()) host_.showMessage(kTextRecognitionFailed);
        return false;
    }
    const bool asian = s.engineMode == kAsianEngineMode;
    const int languageCode = asian ? kAsianLanguageBase + bridge.m_nAsianOcrLang
                                   : kEuropeanLanguageBase + bridge.m_nLanguage;
    bridge.StartDoc(source_->window());
    source_->storeCurrentPage();

    std::vector<std::int16_t> ids;
    switch (which) {
    case MultilingualPages::kCurrent: ids.assign(1, static_cast<std::int16_t>(pages_.GetCurrentPageId())); break;
    case MultilingualPages::kUnrecognised:
        if (pages_.GetUnprocessedPageIds(ids) <= 0) {
            if (host_.messagesShown()) host_.showMessage(kTextAllRecognised);
            bridge.EndDoc();
            return false;
        }
        break;
    case MultilingualPages::kList:
        if (list != nullptr) ids = *list;
        break;
    case MultilingualPages::kSelected: ids = host_.selectedPages(); break;
    }
    std::erase_if(ids, [](std::int16_t id) { return id <= 0; });
    if (ids.empty()) {
        if (host_.messagesShown()) host_.showMessage(kTextNoSelectedPage);
        bridge.EndDoc();
        return false;
    }

    // The re-recognition question is asked whether messages are shown or not:
    // the answer decides what happens to results the user has.
    int choice = kChoiceNone;
    if (which != MultilingualPages::kUnrecognised &&
        std::any_of(ids.begin(), ids.end(), [&](std::int16_t id) { return pages_.GetPageTextId(id) > 0; })) {
        choice = ids.size() == 1 ? host_.askRerecognition("", false) : host_.askRerecognition(kTextSomeRecognised, true);
        if (choice == kChoiceCancel) {
            bridge.EndDoc();
            return false;
        }
    }

    bool lastRead = false;
    int tooLargeCount = 0;
    for (const std::int16_t id : ids) {
        if (!host_.checkDiskSpace(kPageDiskMegabytes)) break;
        if (which != MultilingualPages::kCurrent && !source_->showPage(id)) break;
        const bool hadResult = pages_.GetPageTextId(id) > 0;
        if (hadResult && choice == kChoiceSkip) continue;
        host_.saveRecoveryCheckpoint();
        host_.beforePage(id);

        RecgPageInfo page;
        if (!source_->prepareRequest(page, which == MultilingualPages::kCurrent)) break;
        buffers.attach(page);
        page.cellSeparator = 0;
        if (page.pNewAreaAttr != nullptr) page.pNewAreaAttr->direction = asian ? kDirectionByPage : kDirectionHorizontal;
        const int zoomDivisor = source_->fitZoomDivisor();

        int count = bridge.RecognizeFields(source_->window(), page, zoomDivisor, languageCode, s.layoutOption);
        lastRead = count >= 0;
        bool endRun = false;
        if (count == kTxbTooLarge) {
            ++tooLargeCount;
            host_.writeWatchLog(kTextTooLargeLog);
        } else if (count < 0) {
            if (count == kTxbFailed && host_.messagesShown()) host_.showMessage(kTextRecognitionFailed);
            endRun = true;
        } else {
            // A page where nothing was read still gets its (empty) text page,
            // as in the other engine modes, so that it counts as done.
            if (count == kTxbNothingRead) count = FillEmptyPageResult(page);
            if (document::COcrTxDoc* document = host_.textDocument(); document != nullptr) {
                if (hadResult) host_.showPageText(id);
                const LockedPageResults results(page);
                const std::vector<document::ZoneRectRecord> figures = source_->figureAreas();
                document->InsertRecognitionResult(results.text().first(static_cast<std::size_t>(count)),
                                                  results.rects().first(static_cast<std::size_t>(page.nRects) + 1),
                                                  id, figures, languageCode, page.dpi,
                                                  hadResult ? choice : kChoiceNone);
            } else {
                lastRead = false;
                endRun = true;
            }
        }
        source_->afterRun(s.remainLayout);
        // A page the library failed on keeps its state: only a page read
        // counts as recognised.
        if (lastRead && bridge.m_nOutput == 0) {
            pages_.MarkCurrentPageDone();
            host_.pageRecognised(id);
            host_.showRecognisedText(id, false);
        }
        if (endRun) break;
    }

    if (tooLargeCount > 0 && host_.messagesShown())
        host_.showMessage(tooLargeCount == 1 && ids.size() == 1 ? kTextTooLargeOne : kTextTooLargeSeveral);
    bridge.EndDoc();
    host_.saveRecoveryCheckpoint();
    return lastRead && tooLargeCount == 0;
}

void PageRecognition::ClearAllRecognitionAreas() {
    std::vector<std::int16_t> ids;
    if (pages_.GetAllPageIds(ids) <= 0) return;
    source_->storeCurrentPage();
    const int current = pages_.GetCurrentPageId();
    for (const std::int16_t id : ids) {
        if (!host_.checkDiskSpace(kPageDiskMegabytes)) break;
        if (id <= 0 || !source_->showPage(id)) continue;
        if (!source_->hasAreas()) continue;
        host_.saveRecoveryCheckpoint();
        source_->resetAreas();
    }
    if (current > 0) source_->showPage(current);
}

}  // namespace varnel::recognition
