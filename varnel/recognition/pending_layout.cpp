// Layout of the areas that wait for it: areas drawn in template creation are
// laid out when the user switches back to layout processing. Both this run
// and the layout commands apply the page template of the settings first.
#include "fld.h"
#include "document/page_store.h"
#include "recognition/page_recognition.h"
#include "recognition/recognize.h"

namespace varnel::recognition {

namespace {

// Free space a page's files need on the work folder's drive.
constexpr unsigned kPageDiskMegabytes = 10;

}  // namespace

PageRunOptions PageRecognition::runOptions() const {
    const RecognitionSettings& s = host_.settings();
    PageRunOptions options;
    options.window = source_->window();
    options.templateFolder = s.templateFolder;
    options.templateIndex = s.templateIndex;
    options.templateMode = s.templateMode;
    options.englishEngine = s.englishEngine;
    options.europeanMultiLanguage = s.europeanMultiLanguage;
    // The European language of Latin areas is chosen with the automatic
    // language choice; without it they are English.
    options.layoutOption = s.autoLanguage ? s.layoutOption : 0;
    options.classifyTypeface = s.classifyTypeface;
    return options;
}

int PageRecognition::layoutShownPage() {
    RecgPageInfo page;
    if (!source_->prepareRequest(page, false)) return kNoRequest;
    std::string halfWidthList;
    const std::uint8_t detectLanguageBefore = page.pNewAreaAttr ? page.pNewAreaAttr->detectLanguage : 0;
    applySettings(page, halfWidthList);
    if (host_.settings().engineMode == kAsianEngineMode && page.pNewAreaAttr != nullptr)
        page.pNewAreaAttr->multilingual = 0;
    const bool laidOut = layoutPreparedPage(page);
    // The page keeps its areas in its field file: the new ones, or after a
    // failed layout the ones the user drew.
    source_->afterRun(true);
    source_->clearAreaSelection();
    if (page.pNewAreaAttr != nullptr) page.pNewAreaAttr->detectLanguage = detectLanguageBefore;
    return laidOut ? kLaidOut : kNotLaidOut;
}

bool PageRecognition::layoutPreparedPage(RecgPageInfo& page) {
    PageRunOptions options = runOptions();
    options.templateIndex = driver_.LayoutTemplateStep(page, options);
    return driver_.LayoutPage(page, options) != 0;
}

bool PageRecognition::LayoutPendingAreas(bool allPages) {
    // Selecting the list's pages below may show another page: the page the
    // user had is taken first.
    source_->storeCurrentPage();
    const int current = pages_.GetCurrentPageId();
    std::vector<std::int16_t> ids;
    if (allPages) {
        // The whole page list is selected, and its pages taken as the list
        // gives them (pages on hold left out).
        pages_.GetAllPageIds(ids);
        host_.selectPages(ids);
        ids = host_.selectedPages();
    } else if (pages_.GetUnprocessedPageIds(ids) <= 0) {
        return false;
    }
    bool laidOut = false;
    for (const std::int16_t id : ids) {
        if (id <= 0) continue;
        if (!host_.checkDiskSpace(kPageDiskMegabytes)) break;
        if (!source_->showPage(id) || !source_->hasAreas()) continue;
        host_.saveRecoveryCheckpoint();
        laidOut = layoutShownPage() == kLaidOut;
        if (!laidOut) break;
    }
    if (current > 0) source_->showPage(current);
    return laidOut;
}

}  // namespace varnel::recognition
