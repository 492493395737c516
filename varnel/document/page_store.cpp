/*
 * Keeps the ordered list of pages of one work folder, together with the image, layout and field
 * files that belong to each entry. Pages enter through AddPage or AddPageEntryCopy, gain and lose
 * recognition results by count, and leave once neither an image nor a result holds them. Most
 * lookups walk the same vector by page id, while list order gives the page numbers. The current
 * page id, the field list and the template are shared state: SelectPage fills them,
 * SetCurrentLayout replaces the layout part, and the save methods write them out. WriteTo and
 * ReadFrom carry the list through a byte block and back.
 */
#include "document/page_store.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "document/dib_pict.h"       // for SavePageImageFile, LoadPageImageFile
#include "document/layout_engine.h"  // for LayoutEngine
#include "document/page_paths.h"     // for fileNamePart, fileStem
#include "files.h"                   // for win::joinPath

namespace varnel::document {

namespace {

// Ids are stored as 16-bit signed integers, so this is the largest one an entry can hold.
constexpr int kMaxPageId = 32767;

// Clearing the whole field first and copying at most kPathBytes - 1 bytes leaves a terminating
// zero in place. Longer text is cut at the end, so callers that must not lose the end shorten it
// beforehand.
void copyText(char (&field)[kPathBytes], const std::string& text) {
    std::memset(field, 0, kPathBytes);
    std::memcpy(field, text.data(), std::min(text.size(), kPathBytes - 1));
}

// The source path as the entry's field can hold it. A path too long for the
// field keeps its end behind ".../", so that the file name, from which the
// page list and the output names are made, stays whole: cutting the end
// instead would make two pages of one deep folder look alike.
std::string storedSourcePath(const std::string& path) {
    if (path.size() < kPathBytes) return path;
    constexpr std::string_view kCutMark = ".../";
    // The mark takes 4 bytes and the terminator 1, so the last kPathBytes - 5 bytes of the path
    // are kept. Mark and tail together then fill the field at most up to its final zero.
    std::size_t from = path.size() - (kPathBytes - 1 - kCutMark.size());
    // From a folder boundary in the kept part, else from a character's start.
    if (const std::size_t slash = path.find('/', from); slash != std::string::npos) {
        from = slash + 1;
    } else {
        while (from < path.size() && (static_cast<unsigned char>(path[from]) & 0xC0) == 0x80) ++from;
    }
    // In the loop above, bytes of the form 10xxxxxx are UTF-8 continuation bytes; skipping them
    // stops the kept part from starting in the middle of a character.
    return std::string(kCutMark) + path.substr(from);
}

// The resolution doubles as the image flag: DeletePageImage sets it to 0 to say that the image is
// gone while the entry stays for its results.
bool hasImage(const PageEntry& e) { return e.resolution > 0; }
// AddPageResult sets textId to the page's own id and RemovePageResult clears it, so a positive
// value means that result text is there.
bool hasResult(const PageEntry& e) { return e.textId > 0; }
bool isLive(const PageEntry& e) { return e.pageId > 0; }

void fillGeometry(const PageEntry& e, PageRecord& record) {
    record.width = e.width;
    record.height = e.height;
    record.resolution = e.resolution;
    record.rotation = e.rotation;
    record.multiLevel = static_cast<std::int16_t>(e.multiLevel);
    record.sourceKind = e.sourceKind;
}

// The error code overload does not throw for a file system error, so deleting a page's files goes
// on when one of them does not exist.
void removeIfThere(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// The parity of the starting value picks the direction of numbering: odd values count up and even
// ones count down, in steps of two.
int DuplexPageCounter = 0;

std::string MakeWorkTiffPath(const std::string& workFolder, const std::string& name) {
    return win::joinPath(workFolder, fileStem(name) + ".tif");
}

std::string MakeWorkFilePath(const std::string& workFolder, const std::string& storedPath) {
    return win::joinPath(workFolder, fileNamePart(storedPath));
}

// Appends the current counter and then steps it. From 1 the names end in 00001, 00003, 00005; from
// 4 they end in 00004, 00002, 00000. The step after 00000 makes the counter negative, so that call
// returns 0 although the name has already been built.
int MakeScannedImageFileName(std::string& base) {
    if (base.size() >= kMaxImageBaseBytes) return 0;
    char number[16];
    std::snprintf(number, sizeof number, "%05d", DuplexPageCounter);
    base += number;
    base += ".tif";
    DuplexPageCounter += (DuplexPageCounter % 2 != 0) ? 2 : -2;
    return DuplexPageCounter >= 0 ? 1 : 0;
}

CDrawListDlg::CDrawListDlg(std::string workFolder, LayoutEngine& engine)
    : workFolder_(std::move(workFolder)), engine_(engine) {
    // AddPage and AddPageEntryCopy refuse to go beyond kMaxPages, so with this capacity adding a
    // page does not reallocate the vector and move entries that pointers refer to.
    entries_.reserve(kMaxPages);
}

// The pointer leads into the vector itself. Erasing, moving or sorting entries makes it refer to
// another page or to none, so it must not be kept across such calls.
PageEntry* CDrawListDlg::find(int id) {
    for (PageEntry& e : entries_)
        if (e.pageId == id) return &e;
    return nullptr;
}

const PageEntry* CDrawListDlg::find(int id) const { return const_cast<CDrawListDlg*>(this)->find(id); }

// Takes over the record's pointers, not copies of what they point to. SaveCurrentPageFields writes
// this state, so a layout changed in a record has to be handed over here before saving.
void CDrawListDlg::SetCurrentLayout(const PageRecord& record) {
    fields_ = record.fields;
    templateName_ = record.templateName;
    templateIndex_ = record.templateIndex;
}

int CDrawListDlg::FindPageIndex(int id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].pageId == id) return static_cast<int>(i);
    return -1;
}

// Numbers count from 1 over the live pages, or over those with an image. The result is -1 for a
// number outside 1 to the entry count and 0 when fewer pages qualify: with three entries of which
// two have images, number 3 with withImage gives 0.
int CDrawListDlg::GetPageIdByNumber(int n, bool withImage) const {
    if (n < 1 || n > entryCount()) return -1;
    int seen = 0;
    for (const PageEntry& e : entries_) {
        if (!isLive(e) || (withImage && !hasImage(e))) continue;
        if (++seen == n) return e.pageId;
    }
    return 0;
}

// The inverse of GetPageIdByNumber as long as both get the same withImage; a page left out by that
// filter has number 0.
int CDrawListDlg::GetPageNumber(int id, bool withImage) const {
    int seen = 0;
    for (const PageEntry& e : entries_) {
        if (!isLive(e) || (withImage && !hasImage(e))) continue;
        ++seen;
        if (e.pageId == id) return seen;
    }
    return 0;
}

// Counts only pages with a result, and answers -1 rather than 0 for a page that is not among them.
int CDrawListDlg::GetResultPageNumber(int id) const {
    int seen = 0;
    for (const PageEntry& e : entries_) {
        if (!isLive(e) || !hasResult(e)) continue;
        ++seen;
        if (e.pageId == id) return seen;
    }
    return -1;
}

int CDrawListDlg::GetResultPageIdByNumber(int n) const {
    int seen = 0;
    for (const PageEntry& e : entries_) {
        if (!isLive(e) || !hasResult(e)) continue;
        if (++seen == n) return e.pageId;
    }
    return -1;
}

int CDrawListDlg::StepToAdjacentPage(std::string* path, int& position, int direction, bool withImage,
                                     bool withResult) const {
    if (entries_.empty()) return -1;
    const int step = direction > 0 ? 1 : -1;
    // A negative position starts the walk beside the current page, which is itself not returned:
    // with the current page at index 2 and a forward step, the search begins at index 3. Without a
    // current page there is no starting point and the call gives -1.
    if (position < 0) {
        const int current = FindPageIndex(currentPage_);
        if (currentPage_ == 0 || current < 0) return -1;
        position = current + step;
        if (position < 0) return -1;
    }
    for (int i = position; i >= 0 && i < entryCount(); i += step) {
        const PageEntry& e = entries_[static_cast<std::size_t>(i)];
        if (!isLive(e) || (withImage && !hasImage(e)) || (withResult && !hasResult(e))) continue;
        if (path) *path = e.imagePath;
        position = i + step;
        return e.pageId;
    }
    position = step > 0 ? entryCount() : -1;
    return 0;
}

// Start with position 0 and pass the updated value back in; each hit leaves it one past the entry
// found. The end gives 0 with position at the entry count, while an empty list gives -1 and leaves
// position alone.
int CDrawListDlg::GetNextNewResultPage(int& position, std::string* path) const {
    if (entries_.empty()) return -1;
    for (int i = std::max(position, 0); i < entryCount(); ++i) {
        const PageEntry& e = entries_[static_cast<std::size_t>(i)];
        if (isLive(e) && hasResult(e) && e.newResultMark == 1 && hasImage(e)) {
            if (path) *path = e.imagePath;
            position = i + 1;
            return e.pageId;
        }
    }
    position = entryCount();
    return 0;
}

// Applies the same test as GetNextNewResultPage, so the count equals the number of pages a full
// walk returns; a change to one test has to be made in the other.
int CDrawListDlg::CountNewResultPages() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const PageEntry& e) {
        return isLive(e) && hasResult(e) && e.newResultMark == 1 && hasImage(e);
    }));
}

int CDrawListDlg::CountPagesWithImage() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const PageEntry& e) { return isLive(e) && hasImage(e); }));
}

// The name is reduced to its stem and rebuilt as the .tif path in the work folder, so folder and
// extension do not matter. A path too long for the entry field cannot belong to a stored page and
// gives -1.
int CDrawListDlg::FindPageByImageName(const std::string& fileName) const {
    const std::string path = MakeWorkTiffPath(workFolder_, fileName);
    if (path.size() >= kPathBytes) return -1;
    for (const PageEntry& e : entries_)
        if (isLive(e) && strcasecmp(e.imagePath, path.c_str()) == 0) return e.pageId;
    return 0;
}

// Compares file names without their folders and ignores case, so of two pages with the same file
// name from different folders the first in the list is found.
int CDrawListDlg::FindPageBySourceName(const std::string& path) const {
    const std::string name = fileNamePart(path);
    for (const PageEntry& e : entries_)
        if (isLive(e) && strcasecmp(fileNamePart(e.sourceName).c_str(), name.c_str()) == 0) return e.pageId;
    return 0;
}

std::string CDrawListDlg::freeWorkImagePath(const std::string& sourcePath) const {
    const auto taken = [this](const std::string& path) {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const PageEntry& e) { return isLive(e) && strcasecmp(e.imagePath, path.c_str()) == 0; });
    };
    const std::string plain = MakeWorkTiffPath(workFolder_, sourcePath);
    if (!taken(plain)) return plain;
    // Another file of the same stem (v2.png beside v2.tif) keeps its page
    // image: this one is named with its extension, and a number if need be.
    std::string extension = std::filesystem::path(fileNamePart(sourcePath)).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    const std::string base = fileStem(sourcePath) + (extension.empty() ? "" : "_" + extension);
    std::string path = win::joinPath(workFolder_, base + ".tif");
    for (int n = 2; taken(path); ++n) path = win::joinPath(workFolder_, base + "_" + std::to_string(n) + ".tif");
    return path;
}

// Ids come out in list order. An empty page list gives -1, which callers can tell from 0, where
// pages exist but none passes the test.
int CDrawListDlg::collectIds(std::vector<std::int16_t>& out, bool (*keep)(const PageEntry&)) const {
    out.clear();
    if (entries_.empty()) return -1;
    for (const PageEntry& e : entries_)
        if (keep(e)) out.push_back(e.pageId);
    return static_cast<int>(out.size());
}

int CDrawListDlg::GetAllPageIds(std::vector<std::int16_t>& out) const {
    return collectIds(out, [](const PageEntry&) { return true; });
}

int CDrawListDlg::GetResultPageIds(std::vector<std::int16_t>& out) const {
    return collectIds(out, [](const PageEntry& e) { return hasResult(e); });
}

int CDrawListDlg::GetUnprocessedPageIds(std::vector<std::int16_t>& out) const {
    return collectIds(out, [](const PageEntry& e) { return isLive(e) && hasImage(e) && e.status == kPageNotProcessed; });
}

int CDrawListDlg::collectNames(std::vector<PageSelectItem>& out,
                               const std::function<bool(const PageEntry&)>& keep) const {
    out.clear();
    if (entries_.empty()) return -1;
    for (const PageEntry& e : entries_) {
        if (!keep(e)) continue;
        PageSelectItem item;
        item.pageId = e.pageId;
        copyText(item.name, fileNamePart(e.sourceName));
        out.push_back(item);
    }
    return static_cast<int>(out.size());
}

int CDrawListDlg::GetAllPageNameList(std::vector<PageSelectItem>& out) const {
    return collectNames(out, [](const PageEntry&) { return true; });
}

int CDrawListDlg::GetResultPageNameList(std::vector<PageSelectItem>& out) const {
    return collectNames(out, hasResult);
}

// The names follow the order of the page list, not that of ids, and an id without a page is
// silently left out.
int CDrawListDlg::GetPageNameListForIds(std::vector<PageSelectItem>& out, std::span<const std::int16_t> ids) const {
    return collectNames(out, [ids](const PageEntry& e) {
        return std::find(ids.begin(), ids.end(), e.pageId) != ids.end();
    });
}

int CDrawListDlg::GetPageTextId(int id) const {
    const PageEntry* e = find(id);
    return e ? e->textId : -1;
}

int CDrawListDlg::GetPageImagePath(int id, std::string& out) const {
    const PageEntry* e = find(id);
    if (!e) return -1;
    out = e->imagePath;
    return 0;
}

int CDrawListDlg::GetPageStatus(int id) const {
    const PageEntry* e = find(resolveId(id));
    return e ? e->status : -1;
}

void CDrawListDlg::SetPageStatus(int id, int status) {
    if (PageEntry* e = find(resolveId(id))) e->status = static_cast<std::int16_t>(status);
}

void CDrawListDlg::MarkCurrentPageDone() { SetPageStatus(0, kPageDone); }

int CDrawListDlg::GetPageViewLayout(int id) const {
    const PageEntry* e = find(resolveId(id));
    return e ? e->windowArrangement : -1;
}

void CDrawListDlg::SetPageViewLayout(int arrangement, int id) {
    if (PageEntry* e = find(resolveId(id))) e->windowArrangement = static_cast<std::int16_t>(arrangement);
}

void CDrawListDlg::SetPageNewResultMark(int id, int value) {
    if (PageEntry* e = find(resolveId(id))) e->newResultMark = static_cast<std::int16_t>(value);
}

void CDrawListDlg::ClearNewResultMarks() {
    for (PageEntry& e : entries_) e.newResultMark = 0;
}

int CDrawListDlg::GetPageMultiLevel(int id) const {
    const PageEntry* e = find(resolveId(id));
    return e ? e->multiLevel : 0;
}

int CDrawListDlg::GetPageBinarizeMode(int id) const {
    const PageEntry* e = find(id);
    return e ? e->binarizeMode : 0;
}

int CDrawListDlg::SetPageBinarizeMode(int id, int value) {
    PageEntry* e = find(id);
    if (!e) return 0;
    e->binarizeMode = value;
    return 1;
}

int CDrawListDlg::GetPageExtractInverted(int id) const {
    const PageEntry* e = find(id);
    return e ? e->extractInverted : -1;
}

int CDrawListDlg::SetPageExtractInverted(int id, int value) {
    PageEntry* e = find(id);
    if (!e) return -1;
    e->extractInverted = value;
    return 0;
}

int CDrawListDlg::GetPageExtractPhoto(int id) const {
    const PageEntry* e = find(id);
    return e ? e->extractPhoto : -1;
}

// Returns 0 both for an unknown page and for a page whose source name is empty; out is empty in
// either case.
int CDrawListDlg::GetPageSourceName(int id, std::string& out) const {
    const PageEntry* e = find(resolveId(id));
    out = e ? e->sourceName : "";
    return out.empty() ? 0 : 1;
}

int CDrawListDlg::SetPageSourceName(int id, const char* name) {
    PageEntry* e = find(resolveId(id));
    if (!e) return 0;
    copyText(e->sourceName, storedSourcePath(name ? name : ""));
    return 1;
}

int CDrawListDlg::PageHasImage(int id) const {
    const PageEntry* e = find(id);
    return e && hasImage(*e) ? 1 : 0;
}

// Gives 0 without a result, 1 for a result whose image is gone and 2 for a result with its image;
// -1 means there is no such page. An id of 0 or less asks about the current page.
int CDrawListDlg::GetPageContentState(int id) const {
    const PageEntry* e = find(id <= 0 ? currentPage_ : id);
    if (!e) return -1;
    if (!hasResult(*e)) return 0;
    return hasImage(*e) ? 2 : 1;
}

// Goes by the result count, not by textId as GetPageContentState does. A page without results is
// split further by its status.
int CDrawListDlg::GetPageProcessState(int id) const {
    const PageEntry* e = find(id);
    if (!e) return kProcessMissing;
    if (e->resultCount == 0) return e->status == kPageNotProcessed ? kProcessUnrecognised : kProcessSetAsideUnrecognised;
    return hasImage(*e) ? kProcessResultWithImage : kProcessResultWithoutImage;
}

int CDrawListDlg::CopyPageEntry(int id, PageEntry& out) const {
    const PageEntry* e = find(id);
    if (!e) return 0;
    out = *e;
    return 1;
}

// Slot n - 1 of the table stands for id n, and one slot beyond the largest id stays false, so the
// search always finds a free one. Ids 1, 2 and 4 give 3; ids 1, 2 and 3 give 4; an empty list
// gives 1. The result is 0 once the free id would exceed kMaxPageId.
int CDrawListDlg::lowestFreeId() const {
    int largest = 0;
    for (const PageEntry& e : entries_) largest = std::max<int>(largest, e.pageId);
    std::vector<bool> used(static_cast<std::size_t>(largest) + 1, false);
    for (const PageEntry& e : entries_)
        if (e.pageId > 0) used[static_cast<std::size_t>(e.pageId - 1)] = true;
    const auto free = std::find(used.begin(), used.end(), false);
    const int id = static_cast<int>(free - used.begin()) + 1;
    return id <= kMaxPageId ? id : 0;
}

// Returns the new id, -1 when the list is full and 0 for the other failures. The new page becomes
// the current one.
int CDrawListDlg::AddPage(const PackedDib& dib, int width, int height, int resolution, const std::string& sourcePath,
                          int multiLevel, int sourceKind, int rotation) {
    if (entryCount() >= kMaxPages) return -1;
    const std::string imagePath = freeWorkImagePath(sourcePath);
    // A path that cannot be stored whole would name another file when read back.
    if (imagePath.size() >= kPathBytes) return 0;
    const int id = lowestFreeId();
    if (id == 0) return 0;
    // The image is written before the entry is made, so a failed save leaves the list as it was.
    // An empty dib adds the entry without writing a file.
    if (!dib.empty() && !SavePageImageFile(imagePath.c_str(), dib)) return 0;
    PageEntry e{};
    e.pageId = static_cast<std::int16_t>(id);
    e.width = static_cast<std::int16_t>(width);
    e.height = static_cast<std::int16_t>(height);
    e.resolution = static_cast<std::int16_t>(resolution);
    e.status = kPageNotProcessed;
    copyText(e.imagePath, imagePath);
    copyText(e.sourceName, storedSourcePath(sourcePath));
    e.multiLevel = multiLevel;
    e.sourceKind = static_cast<std::int16_t>(sourceKind);
    e.rotation = static_cast<std::int16_t>(rotation);
    entries_.push_back(e);
    currentPage_ = e.pageId;
    return id;
}

// The copy gets an id of its own and starts without results, but keeps the other fields, the image
// path included. It becomes the current page; a full list and a lack of free ids both give -1.
int CDrawListDlg::AddPageEntryCopy(const PageEntry& entry) {
    if (entryCount() >= kMaxPages) return -1;
    const int id = lowestFreeId();
    if (id == 0) return -1;
    PageEntry e = entry;
    e.pageId = static_cast<std::int16_t>(id);
    e.resultCount = 0;
    e.textId = 0;
    entries_.push_back(e);
    currentPage_ = e.pageId;
    return id;
}

// A page can collect several results, which resultCount counts, while textId is simply the page's
// own id. The return value tells whether the page still has its image, or -1 for an unknown page.
int CDrawListDlg::AddPageResult(int id) {
    PageEntry* e = find(id);
    if (!e) return -1;
    ++e->resultCount;
    e->textId = e->pageId;
    return hasImage(*e) ? 1 : 0;
}

int CDrawListDlg::RemovePageResult(int id) {
    PageEntry* e = find(id);
    if (!e) return -1;
    --e->resultCount;
    e->textId = 0;
    e->status = kPageNotProcessed;
    // An entry stays while it has further results or an image. With neither it is erased, and 1
    // tells the caller that the page itself is gone.
    if (e->resultCount > 0 || hasImage(*e)) return 0;
    eraseEntry(id);
    return 1;
}

void CDrawListDlg::eraseEntry(int id) {
    const int index = FindPageIndex(id);
    if (index >= 0) entries_.erase(entries_.begin() + index);
}

// The file is named after the page image, not the source: a page image v2.tif has its fields in
// FLD/v2.fld. Image stems are therefore what keeps the layout files of pages apart.
std::string CDrawListDlg::fieldFilePath(const PageEntry& entry) const {
    return win::joinPath(workFolder_, "FLD/" + fileStem(entry.imagePath) + ".fld");
}

void CDrawListDlg::deletePageImageFile(const PageEntry& entry) const {
    const std::string image = MakeWorkTiffPath(workFolder_, entry.imagePath);
    removeIfThere(image);
    // MakeWorkTiffPath always ends its path in .tif, so cutting four characters leaves the stem:
    // v2.tif leads to v2.drw.
    removeIfThere(image.substr(0, image.size() - 4) + ".drw");
}

void CDrawListDlg::deletePageLayoutFiles(const PageEntry& entry) const {
    const std::string fieldFile = fieldFilePath(entry);
    removeIfThere(fieldFile);
    removeIfThere(fieldFile + ".rcg");
    const std::string images = win::joinPath(workFolder_, "FLD/Image/" + fileStem(entry.imagePath));
    for (const char* extension : {".bpc", ".gpc", ".cpc", ".mpc"}) removeIfThere(images + extension);
}

// The files go first because their paths come from the entry, which may be erased below. A page
// with results keeps its entry with resolution 0, which marks it as having no image; any other
// page disappears from the list.
int CDrawListDlg::DeletePageImage(int id) {
    PageEntry* e = find(id);
    if (!e) return 0;
    deletePageImageFile(*e);
    deletePageLayoutFiles(*e);
    if (e->resultCount > 0) {
        e->resolution = 0;
        return 1;
    }
    if (id == currentPage_) currentPage_ = 0;
    eraseEntry(id);
    return 1;
}

int CDrawListDlg::DeleteAllPageImages() {
    // The ids are gathered first because DeletePageImage can erase entries, which would upset a
    // loop running over the list itself.
    std::vector<std::int16_t> ids;
    for (const PageEntry& e : entries_)
        if (e.pageId > 0) ids.push_back(e.pageId);
    for (std::int16_t id : ids) DeletePageImage(id);
    fields_ = nullptr;
    return 0;
}

// Builds a name from the next free id, for example 007.tif after the base for id 7. The id is not
// reserved, so a later AddPage gets the same one only if the list has not changed in between.
int CDrawListDlg::MakeNewImageFileName(std::string& base) const {
    const int id = lowestFreeId();
    if (id == 0 || base.size() >= kMaxImageBaseBytes) return 0;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", id);
    base += number;
    base += ".tif";
    return 1;
}

int CDrawListDlg::SelectPage(int id, PageRecord& record) {
    PageEntry* e = id > 0 ? find(id) : nullptr;
    if (!e) return 0;
    if (hasImage(*e)) {
        PackedDib dib = LoadPageImageFile(MakeWorkFilePath(workFolder_, e->imagePath).c_str());
        if (!dib.empty()) {
            // The current page changes only after the image has loaded, so a failed load does not
            // pair the new page with the former page's fields here.
            currentPage_ = e->pageId;
            fillGeometry(*e, record);
            record.dib = std::move(dib);
            // A name pointer set by the caller must have room for a whole source name field, up to
            // kPathBytes bytes with the terminator.
            if (record.name) std::strcpy(record.name, e->sourceName);
            // Cleared before loading so that the former page's list is not carried over if the
            // engine sets nothing.
            fields_ = nullptr;
            engine_.loadFields(fieldFilePath(*e).c_str(), &fields_, 1, templateName_,
                               templateName_ ? static_cast<int>(kPathBytes) : 0, &templateIndex_);
            record.fields = fields_;
            record.templateName = templateName_;
            record.templateIndex = templateIndex_;
            return 1;
        }
    }
    // A page with a result can still be made current when its image is absent or does not load.
    // The return value stays 0 because the record was not filled, so 0 does not mean that the
    // current page is unchanged.
    if (hasResult(*e)) currentPage_ = e->pageId;
    return 0;
}

int CDrawListDlg::GetPageImageInfo(int id, PageRecord& record, bool load) {
    PageEntry* e = find(id);
    if (!e || !hasImage(*e)) return 0;
    // Points into the entry instead of copying, so the name holds only until the list is changed.
    // The fields handed out next are those of the current layout, whichever page id was asked for.
    record.name = e->imagePath;
    record.fields = fields_;
    fillGeometry(*e, record);
    record.dib = {};
    if (load) {
        record.dib = LoadPageImageFile(MakeWorkFilePath(workFolder_, e->imagePath).c_str());
        // By now the name, fields and geometry in the record have been replaced, even though the
        // call reports failure.
        if (record.dib.empty()) return 0;
    }
    return 1;
}

int CDrawListDlg::SaveCurrentPageImage(const PageRecord& record) {
    PageEntry* e = find(currentPage_);
    if (!e || !hasImage(*e)) return 0;
    // The geometry is taken into the entry before the dib is looked at, so a record without an
    // image still updates it although the call returns 0.
    e->width = record.width;
    e->height = record.height;
    e->rotation = record.rotation;
    if (record.dib.empty()) return 0;
    SavePageImageFile(e->imagePath, record.dib);
    return 1;
}

// Template name and index go into locals that are dropped, so reading another page's fields leaves
// the current template and fields_ untouched.
int CDrawListDlg::LoadPageFields(int id, Fld** fields) {
    const PageEntry* e = find(id);
    if (!e) return 0;
    char name[kPathBytes] = {};
    std::int16_t index = 0;
    return engine_.loadFields(fieldFilePath(*e).c_str(), fields, 1, name, sizeof name, &index);
}

int CDrawListDlg::SaveCurrentPageFields() {
    const PageEntry* e = find(currentPage_);
    if (!e) return 0;
    return engine_.saveFields(fieldFilePath(*e).c_str(), fields_, templateName_, templateIndex_);
}

int CDrawListDlg::DeleteCurrentPageLayoutFiles() {
    const PageEntry* e = find(currentPage_);
    if (!e) return 0;
    deletePageLayoutFiles(*e);
    fields_ = nullptr;
    return 1;
}

// Names are compared byte by byte: B.tif comes before a.tif, and p10.tif before p2.tif. Pages with
// equal names keep their relative order, and the visible list is rebuilt only after the new order
// stands.
void CDrawListDlg::SortPagesBySourceName() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const PageEntry& a, const PageEntry& b) {
        return std::strcmp(fileNamePart(a.sourceName).c_str(), fileNamePart(b.sourceName).c_str()) < 0;
    });
    if (rebuildPageList_) rebuildPageList_();
}

// Turns a row of a list that shows only pages with images into an index into the entries, in
// place. If the first of three entries has no image, row 1 becomes index 2. Without a matching row
// the result is 0 and index keeps its value.
int CDrawListDlg::ListIndexToPage(int& index) const {
    int row = 0;
    for (int i = 0; i < entryCount(); ++i) {
        const PageEntry& e = entries_[static_cast<std::size_t>(i)];
        if (!hasImage(e)) continue;
        if (row++ == index) {
            index = i;
            return e.pageId;
        }
    }
    return 0;
}

int CDrawListDlg::MovePage(int from, int to) {
    if (from < 0 || to < 0 || from >= entryCount() || to >= entryCount()) return 0;
    if (from == to) return 1;
    const std::int16_t target = entries_[static_cast<std::size_t>(to)].pageId;
    const PageEntry moved = entries_[static_cast<std::size_t>(from)];
    entries_.erase(entries_.begin() + from);
    int at = FindPageIndex(target);
    if (at < 0) {
        // The entry goes back where it was rather than being lost.
        entries_.insert(entries_.begin() + from, moved);
        return 0;
    }
    // The moved page ends up at index to in both directions. Moving A from 0 to 2 in A B C D:
    // without A the target C is at 1, one more gives 2, and the result is B C A D. Moving D from 3
    // to 1 finds B still at 1 and gives A D B C without the correction.
    if (from < to) ++at;
    entries_.insert(entries_.begin() + at, moved);
    return 1;
}

// The block holds the entry count, the current page id and then the entries in list order;
// ReadFrom expects exactly this sequence. An empty list has no current page, so the id is reset
// before it is written.
void CDrawListDlg::WriteTo(Bytes& out) {
    ByteWriter writer(out);
    if (entries_.empty()) currentPage_ = 0;
    writer.u16(static_cast<std::uint16_t>(entries_.size()));
    writer.i16(currentPage_);
    for (const PageEntry& e : entries_) writePageEntry(writer, e);
}

RecoveryResult CDrawListDlg::ReadFrom(std::span<const std::uint8_t> block, std::size_t& consumed) {
    ByteReader reader(block);
    const std::uint16_t count = reader.u16();
    const std::int16_t current = reader.i16();
    if (reader.failed()) return RecoveryResult::kTruncated;
    if (count > kMaxPages) return RecoveryResult::kTooManyPages;
    // Checked before the vector is sized, so a count larger than the data allocates nothing.
    // Dividing the remaining bytes, rather than multiplying the count, also rules out an overflow.
    if (reader.remaining() / kPageEntryBytes < count) return RecoveryResult::kTruncated;
    std::vector<PageEntry> read(count);
    for (PageEntry& e : read) {
        readPageEntry(reader, e);
        if (e.pageId <= 0) return RecoveryResult::kBadEntry;
    }
    // Each pair is compared once. Ids have to be unique because find stops at the first match,
    // which would leave a second page with the same id out of reach.
    for (std::size_t i = 0; i < read.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (read[i].pageId == read[j].pageId) return RecoveryResult::kBadEntry;
    // The entries are read into a separate vector and taken over only here, so a block that fails
    // a check leaves the list, the current page and consumed unchanged.
    entries_ = std::move(read);
    // The vector moved in was sized for the entries read, so the full capacity set up by the
    // constructor has to be reserved again.
    entries_.reserve(kMaxPages);
    currentPage_ = current;
    consumed = reader.position();
    return RecoveryResult::kOk;
}

}  // namespace varnel::document
