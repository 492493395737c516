/*
 * Runs layout analysis and text recognition over a list of pages, one shown page at a time.
 * RecognizePages lets collectPages settle which pages to read and what to do with existing
 * results, then for each page prepares a request, fills it through applySettings, runs the driver
 * and hands the records to the text document. The page shown by the source is shared state:
 * requests, figures and the done mark all refer to it, so a page must be shown before the other
 * steps. Settings come from the host, and the new-area language detection that applySettings
 * changes is put back after each run.
 */
#include "recognition/page_recognition.h"

#include <algorithm>

#include "document/page_store.h"
#include "document/text_document.h"
#include "fld.h"
#include "recognition/recognize.h"
#include "textchar.h"

namespace varnel::recognition {

namespace {

// Free space a page's files need on the work folder's drive.
constexpr unsigned kPageDiskMegabytes = 10;
// Language codes of the Asian engine mode's pages: 2000 + the Asian language.
constexpr int kAsianLanguageBase = 2000;
// The highest Asian language number pageLanguage lets through, so its codes run from 2001 to 2003.
constexpr int kAsianLanguageOther = 3;
// The full-width symbols that become single bytes when automation asks for
// the whole list (Shift-JIS, two bytes each).
constexpr char kAllHalfWidthSymbols[] =
    "\x81\x49\x81\x67\x81\x68\x81\x94\x81\x90\x81\x93\x81\x95\x81\x66\x81\x69\x81\x6a\x81\x96\x81\x7b\x81\x43"
    "\x81\x7c\x81\x44\x81\x5e\x81\x46\x81\x47\x81\x83\x81\x81\x81\x84\x81\x48\x81\x97\x81\x6d\x81\x6e\x81\x8f"
    "\x81\x4f\x81\x51\x81\x65\x81\x6f\x81\x62\x81\x70\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45\x81\x40";
// Must equal the number of byte pairs in kAllHalfWidthSymbols, because applySettings copies
// exactly twice this many bytes: 38 symbols, 76 bytes.
constexpr int kAllHalfWidthCount = 38;
// Automation's "Conv2SingleByteChar" value that asks for the whole list.
constexpr int kConvertAllSymbols = 2;

// applySettings stores words in mixedEuropean and degree in mixingGrade.
struct MixedBytes {
    std::uint8_t words, degree;
};

// The mixed-European bytes of the attributes for the frame's mixing value.
MixedBytes mixedBytesFor(int mixingValue) {
    // Only 0 turns mixing off; 2 and any value not listed give the middle degree, {1, 2}.
    switch (mixingValue) {
    case 0: return {0, 0};
    case 1: return {1, 1};
    case 3: return {1, 3};
    default: return {1, 2};
    }
}

}  // namespace

// Turns a run that read nothing into a result of one area-end record whose rectangle covers the
// whole page, so callers can insert it like any other. On a page of 640 by 480 the rectangle is 0,
// 0, 639, 479. The inner scope ends the lock object before the caller creates its own.
int FillEmptyPageResult(RecgPageInfo& page) {
    {
        const LockedPageResults results(page);
        const std::span<TextChar> text = results.text();
        const std::span<TextRect> rects = results.rects();
        // Rectangle 1 is the one written, so at least two must fit; nRects counts from index 1,
        // which is why callers take nRects + 1 rectangles.
        if (!text.empty() && rects.size() > 1) {
            text[0] = TextChar{};
            text[0].codeByte = kTextAreaEnd;
            text[0].rectIndex = 1;
            text[0].areaNo = 1;
            rects[1] = {0, 0, page.width - 1, page.height - 1};
        }
    }
    page.nText = 1;
    page.nRects = 1;
    page.nConf = 0;
    return 1;
}

// The source is kept by address, so it must outlive this object.
PageRecognition::PageRecognition(CRecognize& driver, document::CDrawListDlg& pages, RecognitionPageSource& source,
                                 RecognitionHost& host)
    : driver_(driver), pages_(pages), source_(&source), host_(host) {}

// On true, ids and choice are ready for the page loop; on false, result holds what RecognizePages
// must return at once. The request is tested in a fixed order: all pages, explicit list, current
// area only, then the host's selection.
bool PageRecognition::collectPages(const RecognizeRequest& request, std::vector<std::int16_t>& ids, int& choice,
                                   int& result) {
    choice = kChoiceNone;
    if (request.allPages) {
        // Normally only pages not yet processed are taken. When none are left the user is asked,
        // even with messages off, and any answer but cancel takes every page.
        if (pages_.GetUnprocessedPageIds(ids) <= 0) {
            choice = host_.askRerecognition(kTextAllPagesDone, false);
            if (choice == kChoiceCancel) {
                result = kRecognizeCancelled;
                return false;
            }
            pages_.GetAllPageIds(ids);
        }
        // The comma expression runs only for an empty list: it sets result to done and yields
        // false.
        return !ids.empty() || (result = kRecognizeDone, false);
    }
    if (request.list != nullptr) {
        // An explicit list is taken without a question, so choice stays kChoiceNone even for pages
        // that already have text.
        ids = *request.list;
        return true;
    }
    if (request.areaOnly) {
        ids.assign(1, pages_.GetCurrentPageId());
    } else {
        ids = host_.selectedPages();
        if (ids.empty()) {
            if (host_.messagesShown()) host_.showMessage(kTextNoSelectedPage);
            result = kRecognizeDone;
            return false;
        }
    }
    // With messages off the question is not asked either, and existing results are handled under
    // kChoiceNone.
    if (!host_.messagesShown()) return true;
    const auto recognised = std::find_if(ids.begin(), ids.end(),
                                         [&](std::int16_t id) { return id > 0 && pages_.GetPageTextId(id) > 0; });
    if (recognised == ids.end()) return true;
    choice = ids.size() == 1 ? host_.askRerecognition("", false) : host_.askRerecognition(kTextSomeRecognised, true);
    if (choice == kChoiceCancel) {
        result = kRecognizeCancelled;
        return false;
    }
    return true;
}

// Must run after prepareRequest, which supplies the attributes adjusted here, and before the
// driver is started.
void PageRecognition::applySettings(RecgPageInfo& page, std::string& halfWidthList) {
    const RecognitionSettings& s = host_.settings();
    // Half-width symbols: automation may ask for all of them or none.
    if (s.automation && s.convertToSingleByte != 0) {
        // Any automation value other than 0 and 2 empties the list and switches the conversion
        // off.
        const bool all = s.convertToSingleByte == kConvertAllSymbols;
        halfWidthList = all ? std::string(kAllHalfWidthSymbols, kAllHalfWidthCount * 2) : std::string();
        page.halfWidth = all ? 1 : 0;
    } else {
        halfWidthList = s.halfWidthSymbols;
        page.halfWidth = s.halfWidth ? 1 : 0;
    }
    // Two bytes make one symbol, so a list of 76 bytes counts as 38.
    page.halfWidthCount = static_cast<std::int16_t>(halfWidthList.size() / 2);
    // The request points into the caller's string, which must stay alive and unchanged until the
    // driver has finished with the page.
    page.halfWidthSymbols = halfWidthList.empty() ? nullptr : halfWidthList.data();
    page.cellSeparator = 0;
    page.areaEndCode = 0;

    // The Asian mode's pages are read by the Asian-language engine in the
    // chosen language: their areas carry no language of their own.
    driver_.SelectGbkLanguage(s.engineMode == kAsianEngineMode, s.asianLanguage);
    driver_.SetCaptionMerge(s.captionMerge);
    driver_.SetRubyMarks(s.rubyTargets, s.rubyStart, s.rubyEnd);
    driver_.SetRubyCharKind(s.rubyCharKind);
    if (FldAttr* attributes = page.pNewAreaAttr) {
        if (s.engineMode == kAsianEngineMode) {
            attributes->language = 0;
            attributes->detectLanguage = 0;
        } else if (attributes->language != kLanguageJapanese) {
            // The mixed-dictionary flag stays set when a European language
            // follows Japanese with English: such areas are read in their
            // language as they are. The Japanese-English script detection
            // would take their lines for English and drop the accents.
            attributes->detectLanguage = 0;
            attributes->mixedEuropean = 0;
        } else if (s.mixedEuropean || s.autoLanguage) {
            // The layout tells the Japanese page's Latin areas by their
            // script and reads them in the European language (English
            // unless the automatic choice names another).
            attributes->detectLanguage = 1;
            // With the automatic choice alone, the mixing bytes keep the values the request came
            // with.
            if (s.mixedEuropean) {
                const MixedBytes mixed = mixedBytesFor(s.mixingValue);
                attributes->mixedEuropean = mixed.words;
                attributes->mixingGrade = mixed.degree;
            }
        }
        attributes->splitAtIndentation = attributes->splitAtLineSize = s.indentSplit ? 1 : 0;
    }

    page.lineEndHyphen = static_cast<std::int16_t>(s.lineEndHyphen);
    page.ignoreTextInImage = s.ignoreTextInImage;
    page.minCharSize = s.minCharSize;
    page.maxCharSize = s.maxCharSize;
    page.lowQuality = s.lowQuality;
    page.slantRecog = s.slantRecog;
    // Colour-based recognition has two engine kinds of its own: 10 for the
    // highest level (3), 11 for the others.
    page.engineLevel = s.engineLevel;
    // On a page that is not in colour the plain level stays, whatever the setting; on a colour
    // page level 2 becomes 11.
    if (s.colourBased && source_->pageInColour()) page.engineLevel = s.engineLevel == 3 ? 10 : 11;
    page.rejectLevel = 0;
}

// Gives the single language code under which a page's text is inserted, although its areas may
// differ in language.
int PageRecognition::pageLanguage(const RecgPageInfo& page) const {
    const RecognitionSettings& s = host_.settings();
    // The setting is clamped to 1 through 3 first: 0 gives 2001 and 7 gives 2003.
    if (s.engineMode == kAsianEngineMode)
        return kAsianLanguageBase + std::clamp(s.asianLanguage, 1, kAsianLanguageOther);
    // The list head carries no area of its own. A missing head, or one followed by null or by
    // itself, means no areas, and the language of new areas is used.
    const Fld* head = page.ppFields != nullptr ? *page.ppFields : nullptr;
    if (head == nullptr || head->next == nullptr || head->next == head)
        return page.pNewAreaAttr != nullptr ? page.pNewAreaAttr->language : 0;
    // The first area with a language of its own decides for the page. The loop ends at null or
    // back at the head, so both open and circular lists work.
    for (const Fld* f = head->next; f != nullptr && f != head; f = f->next)
        if (f->attr.language != 0) return f->attr.language;
    return 0;
}

// Returns true when the last page tried was laid out, or when a single page needed nothing. The
// current page is stored first, before another page is shown.
bool PageRecognition::AnalyzeLayout(bool allPages) {
    source_->storeCurrentPage();
    std::vector<std::int16_t> ids;
    if (allPages) {
        if (pages_.GetUnprocessedPageIds(ids) <= 0) {
            if (!host_.confirm(kTextLayoutAllDone)) return false;
            pages_.GetAllPageIds(ids);
        }
    } else {
        ids = host_.selectedPages();
        if (ids.empty()) {
            if (host_.messagesShown()) host_.showMessage(kTextNoSelectedPage);
            return false;
        }
    }
    const RecognitionSettings& s = host_.settings();
    // A single page whose areas are all laid out has nothing to lay out.
    if (!allPages && ids.size() == 1 && !s.automation && source_->showPage(ids.front())) {
        RecgPageInfo page;
        // The request is prepared only to look at its areas; no layout is run when NeedsLayout
        // finds nothing to do.
        if (source_->prepareRequest(page, false) && page.ppFields != nullptr && *page.ppFields != nullptr &&
            !NeedsLayout(*page.ppFields)) {
            if (host_.messagesShown()) host_.showMessage(kTextAlreadyLaidOut);
            return true;
        }
    }
    bool laidOut = false;
    for (const std::int16_t id : ids) {
        if (!host_.checkDiskSpace(kPageDiskMegabytes)) break;
        if (id <= 0) continue;
        // Cleared for each page, so a page that cannot be shown makes the call return false even
        // after earlier pages succeeded.
        laidOut = false;
        if (!source_->showPage(id)) break;
        host_.saveRecoveryCheckpoint();
        laidOut = layoutShownPage() == kLaidOut;
        if (!laidOut) break;
    }
    host_.selectPages(ids);
    return laidOut;
}

int PageRecognition::RecognizePages(const RecognizeRequest& request) {
    source_->storeCurrentPage();
    std::vector<std::int16_t> ids;
    int choice = kChoiceNone;
    int result = kRecognizeFailed;
    if (!collectPages(request, ids, choice, result)) return result;

    const RecognitionSettings& s = host_.settings();
    // One set of buffers serves all the pages, so a page's records must be inserted before the
    // next run reuses them.
    PageResultBuffers buffers;
    if (!buffers.valid()) {
        if (host_.messagesShown()) host_.showMessage(kTextRecognitionFailed);
        return kRecognizeFailed;
    }
    bool anyTooLarge = false;
    const int total = static_cast<int>(ids.size());
    for (int i = 0; i < total; ++i) {
        const std::int16_t id = ids[static_cast<std::size_t>(i)];
        // Every page starts as failed, so each early break below reports failure without setting
        // result itself.
        result = kRecognizeFailed;
        if (!host_.checkDiskSpace(kPageDiskMegabytes)) break;
        if (id <= 0) continue;
        // An area-only request works on the page already shown.
        if (!request.areaOnly && !source_->showPage(id)) {
            if (host_.messagesShown()) host_.showMessage(kTextRecognitionFailed);
            break;
        }
        const bool hadResult = pages_.GetPageTextId(id) > 0;
        // A skipped page counts as done, so a run that ends on one does not report failure.
        if (hadResult && choice == kChoiceSkip) {
            result = kRecognizeDone;
            continue;
        }
        // The user's answer applies only to pages that have text; in a mixed list the others are
        // inserted under kChoiceNone.
        const int insertChoice = hadResult ? choice : kChoiceNone;
        if (hadResult) host_.showPageText(id);
        host_.saveRecoveryCheckpoint();
        host_.beforePage(id);
        host_.reportProgress(i + 1, total);

        RecgPageInfo page;
        if (!source_->prepareRequest(page, request.areaOnly)) {
            if (host_.messagesShown()) host_.showMessage(kTextRecognitionFailed);
            break;
        }
        buffers.attach(page);
        std::string halfWidthList;
        // Read before applySettings can overwrite it, and written back once the page's language
        // has been used.
        const std::uint8_t detectLanguageBefore = page.pNewAreaAttr ? page.pNewAreaAttr->detectLanguage : 0;
        applySettings(page, halfWidthList);

        PageRunOptions options = runOptions();
        options.noRepaint = request.noRepaint;
        options.zoomDivisor = source_->fitZoomDivisor();
        int count = driver_.RecognizePage(page, options);

        bool tooLarge = false;
        if (count == kPageRunStopped) {
            result = kRecognizeCancelled;
        } else if (count == kPageRunTooLarge) {
            // Too large a page does not stop the run: result is set to done to pass the break
            // below, and anyTooLarge turns the final result into a failure.
            result = kRecognizeDone;
            tooLarge = anyTooLarge = true;
            host_.writeWatchLog(kTextTooLargeLog);
        } else if (count < 0) {
            if (host_.messagesShown()) host_.showMessage(kTextRecognitionFailed);
        } else {
            // From here count is at least 1, so a blank page also gets a text page and is marked
            // done.
            if (count == 0) count = FillEmptyPageResult(page);
            document::COcrTxDoc* document = host_.textDocument();
            // Without a text document result stays kRecognizeFailed, which ends the loop below.
            if (document != nullptr) {
                const LockedPageResults results(page);
                const std::vector<document::ZoneRectRecord> figures = source_->figureAreas();
                // Works on the same locked records that are inserted next, so it has to come first
                // for its changes to reach the document.
                driver_.ApplyUserPatterns(results.text().first(static_cast<std::size_t>(count)),
                                          results.rects().first(static_cast<std::size_t>(page.nRects) + 1));
                // The text document reports a page file it cannot write itself.
                document->InsertRecognitionResult(results.text().first(static_cast<std::size_t>(count)),
                                                  results.rects().first(static_cast<std::size_t>(page.nRects) + 1),
                                                  id, figures, pageLanguage(page), page.dpi, insertChoice);
                result = kRecognizeDone;
            }
        }
        if (page.pNewAreaAttr != nullptr) page.pNewAreaAttr->detectLanguage = detectLanguageBefore;
        // Runs after every driver call, whatever its outcome, and therefore stands before the
        // break.
        source_->afterRun(s.remainLayout);
        if (result != kRecognizeDone) break;
        // A page that was too large gets no new-result mark and no done mark.
        if (tooLarge) continue;
        if (request.mode == 1) pages_.SetPageNewResultMark(id, 1);
        if (count < 1) continue;
        pages_.MarkCurrentPageDone();
        host_.pageRecognised(id);
        host_.showRecognisedText(id, request.noWindowChange);
    }

    // One page that was too large makes the whole run fail, even if the others were read or the
    // run was stopped later.
    if (anyTooLarge) {
        result = kRecognizeFailed;
        if (host_.messagesShown()) host_.showMessage(total == 1 ? kTextTooLargeOne : kTextTooLargeSeveral);
    }
    // Reached after an early break as well, so the selection and the checkpoint also follow a run
    // that stopped halfway.
    host_.selectPages(ids);
    host_.saveRecoveryCheckpoint();
    return result;
}

}  // namespace varnel::recognition
