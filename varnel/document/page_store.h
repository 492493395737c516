// The page store: the pages of the open document in page order, each with
// its image file in the work folder, size, resolution, rotation, status and
// recognition state, and the layout state of the current page. Pages are
// identified by a page id, the lowest positive number not in use; files are
// named after the page, never after its position.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "document/page_entry.h"    // for PageEntry, PageRecord, PageSelectItem
#include "document/stored_bytes.h"  // for Bytes

namespace varnel::document {

class LayoutEngine;

inline constexpr int kMaxPages = 500;
// A base name of this length or more leaves no room for the number and ".tif".
inline constexpr std::size_t kMaxImageBaseBytes = 247;

// Results of the recovery block reader.
enum class RecoveryResult {
    kOk,
    kTruncated,      // the block is shorter than its count says
    kTooManyPages,   // the count exceeds the store's capacity
    kBadEntry,       // an entry is not a live page or repeats an id
};

// The two-sided scan counter: fronts 1, 3, 5 ...; backs 2n ... 4, 2.
extern int DuplexPageCounter;

// base + DuplexPageCounter in five digits + ".tif", then the counter steps by
// +2 when odd and -2 when even. 1 while the counter stays 0 or more; 0 when it
// went below 0 or the base is too long (then nothing changes).
int MakeScannedImageFileName(std::string& base);

// Work-folder paths of a page: the work folder, the stem of name and ".tif";
// the stored folder of a path replaced by the work folder.
std::string MakeWorkTiffPath(const std::string& workFolder, const std::string& name);
std::string MakeWorkFilePath(const std::string& workFolder, const std::string& storedPath);

class CDrawListDlg {
public:
    CDrawListDlg(std::string workFolder, LayoutEngine& engine);

    // The main window's page list is rebuilt after a sort.
    void setPageListRebuilder(std::function<void()> rebuild) { rebuildPageList_ = std::move(rebuild); }
    // After the page order changed: the main window's page list follows it.
    void RebuildPageList() const {
        if (rebuildPageList_) rebuildPageList_();
    }
    const std::string& workFolder() const { return workFolder_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }
    const PageEntry& entryAt(int index) const { return entries_[static_cast<std::size_t>(index)]; }

    // Page ids and positions.
    std::int16_t GetCurrentPageId() const { return currentPage_; }
    void SetCurrentLayout(const PageRecord& record);
    Fld* currentFields() const { return fields_; }
    int FindPageIndex(int id) const;
    int GetPageIdByNumber(int n, bool withImage) const;
    int GetPageNumber(int id, bool withImage) const;
    int GetResultPageNumber(int id) const;
    int GetResultPageIdByNumber(int n) const;
    int StepToAdjacentPage(std::string* path, int& position, int direction, bool withImage, bool withResult) const;
    int GetNextNewResultPage(int& position, std::string* path) const;
    int CountNewResultPages() const;
    int CountPagesWithImage() const;
    int FindPageByImageName(const std::string& fileName) const;
    // Id of the live entry that came from a file of path's name and
    // extension (compared without regard to case); 0 none.
    int FindPageBySourceName(const std::string& path) const;

    // Id lists in page order; -1 for an empty store.
    int GetAllPageIds(std::vector<std::int16_t>& out) const;
    int GetResultPageIds(std::vector<std::int16_t>& out) const;
    int GetUnprocessedPageIds(std::vector<std::int16_t>& out) const;
    int GetAllPageNameList(std::vector<PageSelectItem>& out) const;
    int GetResultPageNameList(std::vector<PageSelectItem>& out) const;
    int GetPageNameListForIds(std::vector<PageSelectItem>& out, std::span<const std::int16_t> ids) const;

    // Per-page values; id 0 means the current page where marked (0 = current).
    int GetPageTextId(int id) const;
    int GetCurrentPageTextId() const { return GetPageTextId(currentPage_); }
    int GetPageImagePath(int id, std::string& out) const;
    int GetCurrentPageImagePath(std::string& out) const { return GetPageImagePath(currentPage_, out); }
    int GetPageStatus(int id) const;                       // 0 = current
    void SetPageStatus(int id, int status);                // 0 = current
    void MarkCurrentPageDone();
    int GetPageViewLayout(int id) const;                   // 0 = current
    void SetPageViewLayout(int arrangement, int id);       // 0 = current
    void SetPageNewResultMark(int id, int value);          // 0 = current
    void ClearNewResultMarks();
    int GetPageMultiLevel(int id) const;                   // 0 = current
    int GetPageBinarizeMode(int id) const;
    int SetPageBinarizeMode(int id, int value);
    int GetPageExtractInverted(int id) const;
    int SetPageExtractInverted(int id, int value);
    int GetPageExtractPhoto(int id) const;
    int GetPageSourceName(int id, std::string& out) const;  // 0 = current
    int SetPageSourceName(int id, const char* name);         // 0 = current
    int PageHasImage(int id) const;
    int GetPageContentState(int id) const;                   // 0 or less = current
    int GetPageProcessState(int id) const;
    int CopyPageEntry(int id, PageEntry& out) const;

    // Adding and removing.
    int AddPage(const PackedDib& dib, int width, int height, int resolution, const std::string& sourcePath, int multiLevel,
                int sourceKind, int rotation);
    int AddPageEntryCopy(const PageEntry& entry);
    int AddPageResult(int id);
    int RemovePageResult(int id);
    int DeletePageImage(int id);
    int DeleteAllPageImages();
    int MakeNewImageFileName(std::string& base) const;

    // Current page, images and fields.
    int SelectPage(int id, PageRecord& record);
    int GetPageImageInfo(int id, PageRecord& record, bool load);
    int SaveCurrentPageImage(const PageRecord& record);
    int LoadPageFields(int id, Fld** fields);
    int SaveCurrentPageFields();
    int DeleteCurrentPageLayoutFiles();
    std::string fieldFilePath(const PageEntry& entry) const;

    // Order and persistence.
    void SortPagesBySourceName();
    // The page order dialog's rows are the pages with an image: row index
    // is replaced by that page's index in page order; the page id, or 0
    // when the row is beyond the last such page.
    int ListIndexToPage(int& index) const;
    // Moves the entry at index from to the place of the entry at index to
    // (after it when from was before it). 1 done, also when both are the
    // same page; 0 when an index is outside the store.
    int MovePage(int from, int to);
    // The recovery block: u16 count, i16 current page id, count entries.
    void WriteTo(Bytes& out);
    // Reads a block written by WriteTo; on any error the store keeps what it
    // had. consumed receives the bytes of the block.
    RecoveryResult ReadFrom(std::span<const std::uint8_t> block, std::size_t& consumed);

private:
    // The work-folder image path of a new page from sourcePath, free of
    // every live page's image.
    std::string freeWorkImagePath(const std::string& sourcePath) const;
    PageEntry* find(int id);
    const PageEntry* find(int id) const;
    int resolveId(int id) const { return id == 0 ? currentPage_ : id; }
    int lowestFreeId() const;
    void deletePageImageFile(const PageEntry& entry) const;
    void deletePageLayoutFiles(const PageEntry& entry) const;
    void eraseEntry(int id);
    int collectIds(std::vector<std::int16_t>& out, bool (*keep)(const PageEntry&)) const;
    int collectNames(std::vector<PageSelectItem>& out, const std::function<bool(const PageEntry&)>& keep) const;

    std::string workFolder_;
    LayoutEngine& engine_;
    std::vector<PageEntry> entries_;
    std::int16_t currentPage_ = 0;
    Fld* fields_ = nullptr;
    char* templateName_ = nullptr;
    std::int16_t templateIndex_ = 0;
    std::function<void()> rebuildPageList_;
};

}  // namespace varnel::document
