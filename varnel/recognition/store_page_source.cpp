/*
 * Holds one page of the store for recognition: showPage loads its image and area list,
 * prepareRequest lends pointers to both, and afterRun, storeCurrentPage and resetAreas pass the
 * areas back. The list head is shared with the store but freed from here, so the store has to drop
 * it before the list goes.
 */
#include "recognition/store_page_source.h"

#include <utility>

#include "document/page_store.h"
#include "fld.h"
#include "recognition/recognition_library.h"

namespace varnel::recognition {

StorePageSource::StorePageSource(document::CDrawListDlg& pages, RecognitionLibrary& library)
    : pages_(pages), library_(library) {}

StorePageSource::~StorePageSource() { release(); }

void StorePageSource::release() {
    // The page store only points at the areas: it forgets them first.
    if (pageId_ > 0 && pages_.GetCurrentPageId() == pageId_) pages_.SetCurrentLayout(document::PageRecord{});
    if (areas_ != nullptr) library_.freeAreas(&areas_);
    dib_ = {};
    pageId_ = 0;
}

void StorePageSource::storeCurrentPage() {
    // Saving works on the store's current page, so if the store has moved on, these areas would
    // land on another page.
    if (pageId_ <= 0 || pages_.GetCurrentPageId() != pageId_) return;
    document::PageRecord record;
    record.fields = areas_;
    pages_.SetCurrentLayout(record);
    pages_.SaveCurrentPageFields();
}

bool StorePageSource::showPage(int pageId) {
    // The held page is reused only while the store is still on it; otherwise it is loaded afresh.
    if (pageId == pageId_ && !dib_.empty() && pages_.GetCurrentPageId() == pageId) return true;
    // Released before SelectPage, while the store's current page can still match pageId_. If
    // loading then fails, no page is held.
    release();
    document::PageRecord record;
    if (pages_.SelectPage(pageId, record) == 0 || record.dib.empty()) return false;
    dib_ = std::move(record.dib);
    areas_ = record.fields;
    pageId_ = pageId;
    width_ = record.width;
    height_ = record.height;
    dpi_ = record.resolution;
    colour_ = record.multiLevel != 0;
    library_.setPageImage(dib_, pages_.GetPageBinarizeMode(pageId), pages_.GetPageExtractInverted(pageId),
                          pages_.GetPageExtractPhoto(pageId));
    return true;
}

bool StorePageSource::prepareRequest(RecgPageInfo& page, bool /*selectedOnly*/) {
    // Without a picture window no area can be selected: the page's areas
    // are all recognised.
    if (pageId_ <= 0 && !showPage(pages_.GetCurrentPageId())) return false;
    // A fresh copy per request: changes made through pNewAreaAttr never reach defaults_.
    attributes_ = defaults_;
    page.image = &dib_;
    page.width = width_;
    page.height = height_;
    page.dpi = dpi_;
    page.pNewAreaAttr = &attributes_;
    // The address of the head pointer, so a run can put another list in areas_.
    page.ppFields = &areas_;
    return true;
}

std::vector<document::ZoneRectRecord> figureAreasOf(const Fld* areas) {
    std::vector<document::ZoneRectRecord> zones;
    // The list is circular and its head is no area: the walk starts after the head and ends on
    // returning to it or at null.
    for (const Fld* f = areas != nullptr ? areas->next : nullptr; f != nullptr && f != areas; f = f->next) {
        if (f->attr.areaType != kAreaFigure) continue;
        zones.push_back({static_cast<std::int16_t>(f->order), f->left, f->top, f->right, f->bottom});
    }
    return zones;
}

std::vector<document::ZoneRectRecord> StorePageSource::figureAreas() { return figureAreasOf(areas_); }

void StorePageSource::afterRun(bool keepLayout) {
    if (pageId_ <= 0) return;
    // The run may have replaced the list: the store takes the new head.
    document::PageRecord record;
    if (keepLayout) {
        record.fields = areas_;
        pages_.SetCurrentLayout(record);
        pages_.SaveCurrentPageFields();
        return;
    }
    // Layout not kept: the areas are dropped without a save, while the image stays loaded.
    pages_.SetCurrentLayout(record);
    library_.freeAreas(&areas_);
}

bool StorePageSource::hasAreas() const { return areas_ != nullptr && areas_->next != nullptr && areas_->next != areas_; }

void StorePageSource::resetAreas() {
    if (pageId_ <= 0 || pages_.GetCurrentPageId() != pageId_) return;
    // The store forgets the list before it is freed, then writes the empty one.
    pages_.SetCurrentLayout(document::PageRecord{});
    library_.freeAreas(&areas_);
    pages_.SaveCurrentPageFields();
}

}  // namespace varnel::recognition
