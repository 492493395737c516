// The OCR work file (".vln"): pages with their images, layout files and
// recognised text in one file, so that work on them can go on later.
//
// Little-endian, packed: a 7-byte header ("VLN", the version byte, 0, the
// u16 page count), then per page a record (i32 record size, i32 size of the
// page with its parts, the page's PageEntry, nine i32 part sizes) followed by
// its parts in slot order; a part of size 0 takes no bytes. Version 10 is
// written; versions 3 to 8 are read and converted on the way. A save that
// reaches the volume size after a page goes on in a further volume, named
// with "_1", "_2", ... behind the stem.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "document/page_entry.h"    // for PageEntry, PageSelectItem
#include "document/stored_bytes.h"  // for Bytes

namespace varnel::document {

class CDrawListDlg;
class CTextPage;

inline constexpr std::size_t kWorkFileHeaderBytes = 7;
inline constexpr std::uint8_t kWorkFileVersion = 10;
inline constexpr std::size_t kWorkPageRecordBytes = 624;  // 8 + PageEntry + 9 sizes
// A volume is closed once it holds this much (600 MiB) and pages remain.
inline constexpr std::int64_t kWorkFileVolumeBytes = 629'145'600;

// The nine part slots of a page, in stored order.
enum WorkPart : int {
    kPartImage = 0,          // the page image (the work-folder TIFF)
    kPartRuledLines,         // its ".drw" companion
    kPartText,               // the page text without its value list
    kPartTable,              // ".flt"
    kPartFields,             // ".fld"
    kPartXml,                // never written
    kPartAreas,              // ".fla"
    kPartFieldRecognition,   // ".fld.rcg"
    kPartFieldImage,         // the field file's ".bpc"
    kWorkPartCount,
};

// ---- Writing ----

enum class WorkFileWriteResult {
    kWritten,
    kNothingToSave,  // no page was selected or written: no file is left
    kFileError,      // a source or the work file could not be read or written
    kCancelled,      // the progress box was cancelled
};

struct WorkFileWriteOptions {
    // Colour page images go in as black and white.
    bool reduceColour = false;
    // Size after which a volume is closed (lowered by tests).
    std::int64_t volumeBytes = kWorkFileVolumeBytes;
    // Called twice per page; false stops the save (the user cancelled).
    std::function<bool()> step;
};

struct WorkFileWriteOutcome {
    WorkFileWriteResult result = WorkFileWriteResult::kFileError;
    std::vector<std::string> files;  // the files made, in order
    std::string failedPath;          // the file a file error concerns
    int pagesWritten = 0;
};

// The selected pages of selection, in its order, into path (or its
// volumes). The work file goes to a temporary file beside it (its last
// character replaced by "$") and takes its name only when complete; after a
// failure the temporary file is removed and the volumes already completed
// stay. The page store's current page must be stored by the caller first.
WorkFileWriteOutcome WriteWorkFile(const std::string& path, const CDrawListDlg& pages, const CTextPage& texts,
                                   std::span<const PageSelectItem> selection, const WorkFileWriteOptions& options);

// The name of volume n of path: the stem, "_n" and the extension.
std::string WorkFileVolumeName(const std::string& path, int n);
// The temporary file of path: its last character replaced by "$".
std::string WorkFileTemporaryName(const std::string& path);

// ---- Reading ----

enum class WorkFileError {
    kNone,
    kCannotOpen,     // the file cannot be read
    kNotWorkFile,    // the magic is not "VLN" or "VLP"
    kWrongVersion,   // a version other than 3 to 8 and 10, or byte 4 not 0
    kDamaged,        // a count, size, offset, name or part does not hold
};

// One page as the index found it: every size and offset checked against
// the file, the entry and the text, table and area parts in the current
// form, the other parts left in the file where the offsets say.
struct WorkFilePage {
    PageEntry entry{};                   // converted; imagePath holds the stem and ".tif"
    std::string stem;                    // the page image's file stem: a bare, safe name
    std::array<std::int64_t, kWorkPartCount> offsets{};
    std::array<std::int32_t, kWorkPartCount> sizes{};
    Bytes text;                          // a page text file (value list empty), or none
    Bytes table;                         // a ".flt" in the current form, or none
    Bytes areas;                         // a ".fla" in the current form, or none
    bool tableNeedsAreas = false;        // version 3: cells only, areas rebuilt from the text
    bool restoreFields = false;          // the field file part is taken (version 10)
};

struct WorkFileIndex {
    int version = 0;
    std::vector<WorkFilePage> pages;
};

// Checks the whole file and indexes its pages; nothing is written. A
// stored image name is taken only as a bare file name or as the full
// Windows path older writers left; a name with "/", a ".." step or no stem
// would lead out of the work folder and makes the file damaged.
WorkFileError IndexWorkFile(std::FILE* file, WorkFileIndex& index);
const char* workFileErrorText(WorkFileError error);

// The file stem of a stored image name, or empty when the name is not safe
// (see IndexWorkFile).
std::string SafeStoredImageStem(const char* storedName);

// Puts the page's files into the work folder and adds the page (with its
// text, table and area files when it has a result) to the store, made
// current (the current text page stays the one shown): the new page id; -1 when the store is full; 0 when a page of that
// image name is registered or a file could not be written (then nothing of
// the page stays).
int RestoreWorkFilePage(std::FILE* file, const WorkFilePage& page, CDrawListDlg& pages, CTextPage& texts);
// Takes back pages a failed read added: their files and text pages.
void RemoveRestoredPages(std::span<const int> pageIds, CDrawListDlg& pages, CTextPage& texts);

// ---- Older versions (work_file_versions.cpp) ----

// Sizes of a version's page record and entry; false for a version not read.
bool WorkFileRecordSizes(int version, std::size_t& recordBytes, std::size_t& entryBytes);
// An older entry in the 580-byte form.
Bytes ConvertOldPageEntry(int version, std::span<const std::uint8_t> entry);
// An older text part in the current form; false when it does not hold.
bool ConvertOldTextPart(int version, std::span<const std::uint8_t> part, Bytes& out);
bool ConvertOldTablePart(int version, std::span<const std::uint8_t> part, Bytes& out);
bool ConvertOldAreaPart(int version, std::span<const std::uint8_t> part, Bytes& out);

}  // namespace varnel::document
