// A selected page of a save loaded for the layout writers (RTF and the
// Office packages): its text, rectangles, areas, figures and image record,
// and its pictures cut out of the page image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/page_entry.h"       // for PageSelectItem
#include "document/page_store.h"       // for CDrawListDlg, PageRecord
#include "document/page_results.h"     // for StoredPageResult
#include "output/document_writer.h"    // for PageToWrite, PageWritten
#include "output/rtf_layout.h"         // for RtfPage, PagePicture
#include "output/save_host.h"          // for TextSaveSettings

namespace varnel::writers {

// One selected page with its result, ready for the writers.
struct LoadedPage {
    int number = 0;
    document::TextPageHeader header{};
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    rtf::RtfPage page;
    document::PageRecord record;
};

// Why a page could not be loaded.
enum class PageLoadFault { kNone, kNoText, kNoImage };

// The page of the result the page loop read; null when it has no text or
// no image record (fault says which).
std::unique_ptr<LoadedPage> loadPage(document::CDrawListDlg& pages, const document::StoredPageResult& stored,
                                     const document::PageSelectItem& item, int n, PageLoadFault* fault = nullptr);

// The page's figure areas, or the whole page with its text painted out,
// as JPEG pictures at the picture resolution (scratch: a file name to use).
std::vector<rtf::PagePicture> cutPictures(const LoadedPage& loaded, int imageOutput,
                                                   const document::TextSaveSettings& settings, const std::string& scratch);

// A writer that builds its whole file in memory from the loaded pages and
// writes it when committed.
class LoadedPagesWriter : public DocumentWriter {
public:
    bool begin(const std::string& path, const DocumentInfo& info) override {
        path_ = path;
        info_ = info;
        return true;
    }
    void end() override {}
    PageReading reads() const override { return PageReading::kTextAndTable; }

protected:
    LoadedPagesWriter(document::CDrawListDlg& pages, const document::TextSaveSettings& settings)
        : pages_(pages), settings_(settings) {}
    // The page loaded, or null with the outcome that leaves it out (kFailed
    // without its text, said when its file is damaged; kNoImage without its
    // image).
    std::unique_ptr<LoadedPage> load(const PageToWrite& page, PageWritten& outcome);

    document::CDrawListDlg& pages_;
    const document::TextSaveSettings settings_;
    std::string path_;
    DocumentInfo info_;
};

// The two halves of a spread split at the gutter (x, pixels) of a page,
// in the order that split (SpreadSplit) asks; none when there is no gutter.
std::vector<TextRect> SpreadHalves(int gutter, int width, int height, int split);

// The file ends up holding exactly bytes, or keeps what it held (written
// to a temporary file beside it and renamed).
bool WriteFileWhole(const std::string& path, const std::string& bytes);

}  // namespace varnel::writers
