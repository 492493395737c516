// The page to recognise taken straight from the page store: the page's image
// file and field file, handed to the layout library, with the frame's default
// area attributes. It stands for the picture window where the program runs
// without one (and for the automation interface, which never shows pages).
#pragma once

#include <vector>

#include "fld_attr.h"                      // for FldAttr, held by value
#include "recognition/page_recognition.h"

namespace varnel::recognition {

class RecognitionLibrary;

// The figure areas of an area list (a head node, or null), for the text document.
std::vector<document::ZoneRectRecord> figureAreasOf(const Fld* areas);

class StorePageSource : public RecognitionPageSource {
public:
    StorePageSource(document::CDrawListDlg& pages, RecognitionLibrary& library);
    ~StorePageSource() override;
    StorePageSource(const StorePageSource&) = delete;
    StorePageSource& operator=(const StorePageSource&) = delete;

    // The attributes that layout gives to new areas (the frame's defaults).
    void setDefaultAttributes(const FldAttr& attributes) { defaults_ = attributes; }

    void storeCurrentPage() override;
    bool showPage(int pageId) override;
    bool prepareRequest(RecgPageInfo& page, bool selectedOnly) override;
    bool pageInColour() const override { return colour_; }
    int fitZoomDivisor() override { return 1; }
    HWND window() const override { return nullptr; }
    std::vector<document::ZoneRectRecord> figureAreas() override;
    void afterRun(bool keepLayout) override;
    bool hasAreas() const override;
    // Empties the page's area list and its field file.
    void resetAreas() override;
    void pageDeleted(int pageId) override {
        if (pageId == pageId_) release();
    }
    // The store's page is shown in no view: no area is selected.
    void clearAreaSelection() override {}

    int currentPageId() const { return pageId_; }
    // Lets the page go: the store forgets its areas, which are freed with
    // the image. Another source takes the store's current page after it.
    void release();

private:

    document::CDrawListDlg& pages_;
    RecognitionLibrary& library_;
    FldAttr defaults_{};
    FldAttr attributes_{};
    int pageId_ = 0;
    document::PackedDib dib_;
    Fld* areas_ = nullptr;
    std::int16_t width_ = 0, height_ = 0, dpi_ = 0;
    bool colour_ = false;
};

}  // namespace varnel::recognition
