#include "document/work_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "document/dib_pict.h"        // for LoadPageImageFile, ConvertPictToBinary, SavePageImageFile
#include "document/image_limits.h"    // for ImageFileWithinLimits
#include "document/page_paths.h"      // for fileNamePart, fileStem, replaceExtension
#include "document/page_store.h"      // for CDrawListDlg, MakeWorkTiffPath
#include "document/table_file.h"      // for decodeTableFile, decodeFlaFile, UpgradeV3TableFile
#include "document/text_page_file.h"  // for encodeTextPage, decodeTextPage
#include "document/text_page_store.h"
#include "files.h"                    // for win::joinPath

namespace varnel::document {

namespace {

constexpr char kMagic[] = "VLN";
constexpr char kOlderMagic[] = "VLP";
constexpr std::size_t kPartSizesOffset = 8 + kPageEntryBytes;  // 588
// Bytes of the parts a page carries that the index reads into memory: the
// largest page text (1000 zones, 20002 rectangles and records) and the
// largest table and area files (every count 32767) fit well below these.
constexpr std::int32_t kMaxTextPartBytes = 1 << 20;
constexpr std::int32_t kMaxTablePartBytes = 8 << 20;
// Where the text part's value count sits in a page text file: after the
// reserved field, the zones and the rectangles.
constexpr std::size_t kRectangleBytes = 16;
// The parts a page of each age carries, by slot. Versions 3 and 4 have no
// field image and keep their areas one slot later, their slot 7 empty.
constexpr std::array<int, kWorkPartCount> kCurrentSlots = {
    kPartImage, kPartRuledLines, kPartText, kPartTable, kPartFields, kPartXml, kPartAreas, kPartFieldRecognition,
    kPartFieldImage};
constexpr std::array<int, kWorkPartCount> kOldestSlots = {
    kPartImage, kPartRuledLines, kPartText, kPartTable, kPartFields, kPartXml, -1, kPartAreas,
    kPartFieldRecognition};
// Folders of a page's field file images, below the work folder.
constexpr char kFieldImageFolder[] = "FLD/Image/";
constexpr char kXmlPartFile[] = "XML/$xmlfile.tmp";

std::int64_t fileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const off_t length = ftello(file);
    return length < 0 ? -1 : static_cast<std::int64_t>(length);
}

bool readAt(std::FILE* file, std::int64_t offset, void* out, std::size_t size) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(out, 1, size, file) == size;
}

// ---- Writing ----

// The file being written: a temporary file and the header's count.
class VolumeStream {
public:
    explicit VolumeStream(std::string temporary) : temporary_(std::move(temporary)) {}
    ~VolumeStream() { discard(); }

    bool open(std::uint16_t pageCount) {
        stream_ = std::fopen(temporary_.c_str(), "wbx");
        if (stream_ == nullptr && errno == EEXIST) {
            // A temporary file left by an interrupted save is ours to replace.
            std::remove(temporary_.c_str());
            stream_ = std::fopen(temporary_.c_str(), "wbx");
        }
        return stream_ != nullptr && writeHeader(pageCount);
    }
    bool writeHeader(std::uint16_t pageCount) {
        Bytes header;
        ByteWriter w(header);
        w.bytes(kMagic, 3);
        w.u8(kWorkFileVersion);
        w.u8(0);
        w.u16(pageCount);
        return fseeko(stream_, 0, SEEK_SET) == 0 && write(header) && std::fseek(stream_, 0, SEEK_END) == 0;
    }
    bool write(std::span<const std::uint8_t> bytes) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
    }
    std::FILE* stream() const { return stream_; }
    std::int64_t position() const { return static_cast<std::int64_t>(ftello(stream_)); }
    // Closes the file and gives it its name.
    bool finish(const std::string& name) {
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!closed) return false;
        std::error_code error;
        std::filesystem::remove(name, error);
        return std::rename(temporary_.c_str(), name.c_str()) == 0;
    }
    void discard() {
        if (stream_ != nullptr) std::fclose(stream_);
        stream_ = nullptr;
        std::remove(temporary_.c_str());
    }

private:
    std::string temporary_;
    std::FILE* stream_ = nullptr;
};

enum class CopyResult { kCopied, kMissing, kFailed };

// Appends the whole source file; a source that is not there is a part of
// size 0.
CopyResult appendFile(VolumeStream& out, const std::string& source, std::int32_t& size) {
    size = 0;
    if (source.empty() || !fileExists(source)) return CopyResult::kMissing;
    Bytes bytes;
    if (readWholeFile(source, bytes) != FileResult::kOk || bytes.size() > INT32_MAX) return CopyResult::kFailed;
    if (!out.write(bytes)) return CopyResult::kFailed;
    size = static_cast<std::int32_t>(bytes.size());
    return CopyResult::kCopied;
}

// The page text file without its value list: the count and values go.
CopyResult appendTextPart(VolumeStream& out, const std::string& source, std::int32_t& size) {
    size = 0;
    if (source.empty() || !fileExists(source)) return CopyResult::kMissing;
    Bytes file;
    TextPageContent page;
    if (readWholeFile(source, file) != FileResult::kOk || decodeTextPage(file, page) != TextPageError::kNone)
        return CopyResult::kFailed;
    page.values.clear();
    Bytes part = encodeTextPage(page);
    const std::size_t valueCountAt =
        kTextPageReservedBytes + 2 + kZoneRecordBytes * page.zones.size() + 2 + kRectangleBytes * page.rects.size();
    part.erase(part.begin() + static_cast<std::ptrdiff_t>(valueCountAt),
               part.begin() + static_cast<std::ptrdiff_t>(valueCountAt + 2));
    if (!out.write(part)) return CopyResult::kFailed;
    size = static_cast<std::int32_t>(part.size());
    return CopyResult::kCopied;
}

// A colour page image as black and white in a temporary file beside it;
// empty when it cannot be made (the image then goes in as it is).
std::string blackAndWhiteCopy(const std::string& image) {
    PackedDib dib = LoadPageImageFile(image.c_str());
    if (dib.empty()) return {};
    ScopedPict pict;
    if (!ConvertDibToPict(dib, &pict) || !ConvertPictToBinary(&pict)) return {};
    const PackedDib reduced = CreateDibFromPict(&pict);
    const std::string copy = image + ".tmp";
    if (reduced.empty() || !SavePageImageFile(copy.c_str(), reduced)) return {};
    return copy;
}

struct PageWriter {
    VolumeStream& out;
    const CDrawListDlg& pages;
    const CTextPage& texts;
    const WorkFileWriteOptions& options;
    std::string failedPath;

    bool partFrom(CopyResult result, const std::string& source) {
        if (result != CopyResult::kFailed) return true;
        failedPath = source;
        return false;
    }

    bool write(int pageId) {
        PageEntry entry{};
        if (!pages.CopyPageEntry(pageId, entry)) return true;  // gone meanwhile: nothing to write
        const std::string image = MakeWorkFilePath(pages.workFolder(), entry.imagePath);
        const std::string fieldFile = pages.fieldFilePath(entry);
        // The name goes in without this machine's work folder: a reader takes
        // the page into its own work folder by the file name alone.
        const std::string storedName = fileNamePart(entry.imagePath);
        std::memset(entry.imagePath, 0, kPathBytes);
        std::memcpy(entry.imagePath, storedName.data(), std::min(storedName.size(), kPathBytes - 1));

        std::array<std::int32_t, kWorkPartCount> sizes{};
        const std::int64_t recordAt = out.position();
        Bytes record;
        writeRecord(record, entry, sizes);
        if (!out.write(record)) return partFrom(CopyResult::kFailed, image);
        if (!step()) return false;

        if (entry.resolution > 0) {
            std::string source = image;
            std::string reduced;
            if (options.reduceColour && entry.multiLevel != 0) {
                reduced = blackAndWhiteCopy(image);
                if (!reduced.empty()) {
                    source = reduced;
                    entry.multiLevel = 0;
                }
            }
            const CopyResult copied = appendFile(out, source, sizes[kPartImage]);
            if (!reduced.empty()) std::remove(reduced.c_str());
            if (!partFrom(copied, image)) return false;
            const std::string ruled = replaceExtension(image, ".drw");
            if (!partFrom(appendFile(out, ruled, sizes[kPartRuledLines]), ruled)) return false;
        }
        const int number = entry.textId > 0 ? pages.GetResultPageNumber(pageId) : 0;
        std::string text, table, areas;
        if (number > 0 && texts.GetTextFilePath(text, number) && texts.GetTableFilePath(table, number) &&
            texts.GetAreaFilePath(areas, number)) {
            if (!partFrom(appendTextPart(out, text, sizes[kPartText]), text)) return false;
            if (!partFrom(appendFile(out, table, sizes[kPartTable]), table)) return false;
        }
        if (!partFrom(appendFile(out, fieldFile, sizes[kPartFields]), fieldFile)) return false;
        if (number > 0 && !partFrom(appendFile(out, areas, sizes[kPartAreas]), areas)) return false;
        const std::string recognition = fieldFile + ".rcg";
        if (!partFrom(appendFile(out, recognition, sizes[kPartFieldRecognition]), recognition)) return false;
        const std::string fieldImage =
            win::joinPath(pages.workFolder(), kFieldImageFolder + fileStem(entry.imagePath) + ".bpc");
        if (!partFrom(appendFile(out, fieldImage, sizes[kPartFieldImage]), fieldImage)) return false;

        // The record again, now with its sizes.
        record.clear();
        writeRecord(record, entry, sizes);
        if (fseeko(out.stream(), static_cast<off_t>(recordAt), SEEK_SET) != 0 || !out.write(record) ||
            std::fseek(out.stream(), 0, SEEK_END) != 0)
            return partFrom(CopyResult::kFailed, image);
        return step();
    }

    bool step() const { return !options.step || options.step(); }

    static void writeRecord(Bytes& record, const PageEntry& entry, const std::array<std::int32_t, kWorkPartCount>& sizes) {
        ByteWriter w(record);
        const std::int64_t total =
            std::accumulate(sizes.begin(), sizes.end(), static_cast<std::int64_t>(kWorkPageRecordBytes));
        w.i32(static_cast<std::int32_t>(kWorkPageRecordBytes));
        w.i32(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
        writePageEntry(w, entry);
        for (std::int32_t size : sizes) w.i32(size);
    }
};

// ---- Reading ----

std::string trimmedName(const char* stored) { return std::string(stored, strnlen(stored, kPathBytes)); }

// A part read into memory; false when it cannot be read.
bool readPart(std::FILE* file, std::int64_t offset, std::int32_t size, Bytes& out) {
    out.resize(static_cast<std::size_t>(size));
    return size == 0 || readAt(file, offset, out.data(), out.size());
}

// A work-file text part (no value list) as a page text file, or false.
bool textPartToPageFile(std::span<const std::uint8_t> part, Bytes& out) {
    ByteReader in(part);
    in.skip(kTextPageReservedBytes);
    const int zones = in.i16();
    if (in.failed() || zones < 0 || zones > kMaxZonesPerPage) return false;
    in.skip(kZoneRecordBytes * static_cast<std::size_t>(zones));
    const int rects = in.i16();
    if (in.failed() || rects < 0 || rects > kMaxTextRecords) return false;
    in.skip(kRectangleBytes * static_cast<std::size_t>(rects));
    if (in.failed()) return false;
    out.assign(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(in.position()));
    out.push_back(0);  // no values
    out.push_back(0);
    out.insert(out.end(), part.begin() + static_cast<std::ptrdiff_t>(in.position()), part.end());
    TextPageContent page;
    return decodeTextPage(out, page) == TextPageError::kNone;
}

// Reads one page record and its small parts; false when the page does not
// hold together inside the file.
bool indexPage(std::FILE* file, int version, std::int64_t& position, std::int64_t length, WorkFilePage& page) {
    std::size_t recordBytes = 0, entryBytes = 0;
    WorkFileRecordSizes(version, recordBytes, entryBytes);
    if (length - position < static_cast<std::int64_t>(recordBytes)) return false;
    Bytes record(recordBytes);
    if (!readAt(file, position, record.data(), record.size())) return false;
    ByteReader in(record);
    const std::int32_t size = in.i32();
    const std::int32_t total = in.i32();
    if (size != static_cast<std::int32_t>(recordBytes)) return false;
    const std::span<const std::uint8_t> storedEntry(record.data() + 8, entryBytes);
    Bytes entryBytesNow = version == kWorkFileVersion ? Bytes(storedEntry.begin(), storedEntry.end())
                                                      : ConvertOldPageEntry(version, storedEntry);
    ByteReader entryIn(entryBytesNow);
    if (!readPageEntry(entryIn, page.entry)) return false;
    in.skip(entryBytes);
    const auto& slots = version <= 4 ? kOldestSlots : kCurrentSlots;
    std::int64_t sum = static_cast<std::int64_t>(recordBytes);
    std::int64_t at = position + static_cast<std::int64_t>(recordBytes);
    for (int slot = 0; slot < kWorkPartCount; ++slot) {
        const std::int32_t partSize = in.i32();
        if (partSize < 0) return false;
        sum += partSize;
        if (slots[slot] >= 0) {
            page.sizes[slots[slot]] = partSize;
            page.offsets[slots[slot]] = at;
        } else if (partSize != 0) {
            return false;  // the empty slot of the oldest versions holds nothing
        }
        at += partSize;
    }
    if (in.failed() || sum != total || at > length) return false;

    page.stem = SafeStoredImageStem(page.entry.imagePath);
    if (page.stem.empty()) return false;
    std::memset(page.entry.imagePath, 0, kPathBytes);
    const std::string name = page.stem + ".tif";
    if (name.size() >= kPathBytes) return false;
    std::memcpy(page.entry.imagePath, name.data(), name.size());
    if (version == 3) page.entry.multiLevel = 0;

    if (page.sizes[kPartText] > kMaxTextPartBytes || page.sizes[kPartTable] > kMaxTablePartBytes ||
        page.sizes[kPartAreas] > kMaxTablePartBytes)
        return false;
    Bytes text, table, areas;
    if (!readPart(file, page.offsets[kPartText], page.sizes[kPartText], text) ||
        !readPart(file, page.offsets[kPartTable], page.sizes[kPartTable], table) ||
        !readPart(file, page.offsets[kPartAreas], page.sizes[kPartAreas], areas))
        return false;
    if (page.entry.resultCount != 0) {
        // A page with a result brings its text; its table and areas may be empty.
        if (text.empty()) return false;
        Bytes current;
        if (version != kWorkFileVersion && !ConvertOldTextPart(version, text, current)) return false;
        if (!textPartToPageFile(version == kWorkFileVersion ? text : current, page.text)) return false;
        if (!table.empty()) {
            TableFileContent decoded;
            if (version == kWorkFileVersion || version == 6) {
                if (decodeTableFile(table, decoded) != kFltOk) return false;
                page.table = std::move(table);
            } else if (!ConvertOldTablePart(version, table, page.table)) {
                return false;
            }
            page.tableNeedsAreas = version == 3;
        }
        if (!areas.empty()) {
            std::vector<FlaRecord> records;
            if (version >= 6) {
                if (decodeFlaFile(areas, records) != kFltOk) return false;
                page.areas = std::move(areas);
            } else if (!ConvertOldAreaPart(version, areas, page.areas)) {
                return false;
            }
        }
    }
    page.restoreFields = version == kWorkFileVersion;
    position = at;
    return true;
}

// Copies a part of the work file into a new file; nothing is left on failure.
bool extractPart(std::FILE* file, std::int64_t offset, std::int32_t size, const std::string& target) {
    if (size == 0) return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (out == nullptr) return false;
    constexpr std::size_t kCopyBlock = 1 << 20;  // bytes per read: one buffer, not the whole image
    Bytes buffer(std::min<std::size_t>(kCopyBlock, static_cast<std::size_t>(size)));
    bool ok = fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
    for (std::size_t left = static_cast<std::size_t>(size); ok && left > 0;) {
        const std::size_t n = std::min(left, buffer.size());
        ok = std::fread(buffer.data(), 1, n, file) == n && std::fwrite(buffer.data(), 1, n, out) == n;
        left -= n;
    }
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::remove(target.c_str());
    return ok;
}

}  // namespace

std::string WorkFileVolumeName(const std::string& path, int n) {
    const std::string name = fileNamePart(path);
    const std::size_t dot = name.find_last_of('.');
    const std::size_t cut = dot == std::string::npos || dot == 0 ? path.size() : path.size() - (name.size() - dot);
    return path.substr(0, cut) + "_" + std::to_string(n) + path.substr(cut);
}

std::string WorkFileTemporaryName(const std::string& path) {
    std::string temporary = path;
    if (!temporary.empty()) temporary.back() = '$';
    return temporary;
}

WorkFileWriteOutcome WriteWorkFile(const std::string& path, const CDrawListDlg& pages, const CTextPage& texts,
                                   std::span<const PageSelectItem> selection, const WorkFileWriteOptions& options) {
    WorkFileWriteOutcome outcome;
    std::vector<std::int16_t> ids;
    for (const PageSelectItem& item : selection)
        if (item.selected != 0) ids.push_back(item.pageId);
    if (ids.empty()) {
        outcome.result = WorkFileWriteResult::kNothingToSave;
        return outcome;
    }
    VolumeStream out(WorkFileTemporaryName(path));
    if (!out.open(static_cast<std::uint16_t>(ids.size()))) {
        outcome.failedPath = WorkFileTemporaryName(path);
        return outcome;
    }
    PageWriter writer{out, pages, texts, options, {}};
    int inVolume = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!writer.write(ids[i])) {
            outcome.failedPath = writer.failedPath;
            outcome.result = writer.failedPath.empty() ? WorkFileWriteResult::kCancelled : WorkFileWriteResult::kFileError;
            return outcome;
        }
        ++inVolume;
        ++outcome.pagesWritten;
        if (i + 1 == ids.size() || out.position() < options.volumeBytes) continue;
        // The volume is full: it takes the next volume name, and the pages
        // left go on in a new temporary file.
        const std::string volume = WorkFileVolumeName(path, static_cast<int>(outcome.files.size()) + 1);
        if (!out.writeHeader(static_cast<std::uint16_t>(inVolume)) || !out.finish(volume) ||
            !out.open(static_cast<std::uint16_t>(ids.size() - i - 1))) {
            outcome.failedPath = volume;
            return outcome;
        }
        outcome.files.push_back(volume);
        inVolume = 0;
    }
    const std::string last =
        outcome.files.empty() ? path : WorkFileVolumeName(path, static_cast<int>(outcome.files.size()) + 1);
    if (!out.finish(last)) {
        outcome.failedPath = last;
        return outcome;
    }
    outcome.files.push_back(last);
    outcome.result = WorkFileWriteResult::kWritten;
    return outcome;
}

std::string SafeStoredImageStem(const char* storedName) {
    const std::string name = trimmedName(storedName);
    // Our own writer stores a bare name; older writers a full Windows path
    // ("C:\...\name.tif"), whose folder was theirs and is dropped. A "/" or a
    // ".." step names a place of its own choosing: refused.
    if (name.find('/') != std::string::npos) return {};
    std::size_t from = 0;
    const bool windowsPath = name.size() > 3 && name[1] == ':' && name[2] == '\\';
    if (name.find('\\') != std::string::npos && !windowsPath) return {};
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('\\', start), name.size());
        const std::string step = name.substr(start, end - start);
        if (step == "..") return {};
        from = start;
        start = end + 1;
    }
    const std::string leaf = name.substr(from);
    if (leaf.empty() || leaf == "." || leaf == "..") return {};
    for (const char c : leaf)
        if (static_cast<unsigned char>(c) < 0x20) return {};
    const std::string stem = fileStem(leaf);
    return stem.empty() || stem == "." ? std::string() : stem;
}

WorkFileError IndexWorkFile(std::FILE* file, WorkFileIndex& index) {
    if (file == nullptr) return WorkFileError::kCannotOpen;
    const std::int64_t length = fileLength(file);
    if (length < 0) return WorkFileError::kCannotOpen;
    std::uint8_t header[kWorkFileHeaderBytes] = {};
    if (length < static_cast<std::int64_t>(kWorkFileHeaderBytes)) {
        const bool magicFits = readAt(file, 0, header, static_cast<std::size_t>(length)) && length >= 3 &&
                               (std::memcmp(header, kMagic, 3) == 0 || std::memcmp(header, kOlderMagic, 3) == 0);
        return magicFits ? WorkFileError::kDamaged : WorkFileError::kNotWorkFile;
    }
    if (!readAt(file, 0, header, sizeof header)) return WorkFileError::kCannotOpen;
    if (std::memcmp(header, kMagic, 3) != 0 && std::memcmp(header, kOlderMagic, 3) != 0)
        return WorkFileError::kNotWorkFile;
    std::size_t recordBytes = 0, entryBytes = 0;
    if (header[4] != 0 || !WorkFileRecordSizes(header[3], recordBytes, entryBytes)) return WorkFileError::kWrongVersion;
    const int count = header[5] | header[6] << 8;
    std::int64_t position = kWorkFileHeaderBytes;
    // Every page takes at least its record: a count the file cannot hold is
    // refused before anything is allocated for it.
    if ((length - position) / static_cast<std::int64_t>(recordBytes) < count) return WorkFileError::kDamaged;
    WorkFileIndex read;
    read.version = header[3];
    read.pages.resize(static_cast<std::size_t>(count));
    for (WorkFilePage& page : read.pages)
        if (!indexPage(file, read.version, position, length, page)) return WorkFileError::kDamaged;
    if (position != length) return WorkFileError::kDamaged;  // nothing follows the last part
    index = std::move(read);
    return WorkFileError::kNone;
}

const char* workFileErrorText(WorkFileError error) {
    switch (error) {
    case WorkFileError::kNone: return "no error";
    case WorkFileError::kCannotOpen: return "the work file cannot be read";
    case WorkFileError::kNotWorkFile: return "not a work file";
    case WorkFileError::kWrongVersion: return "a work file version that is not read";
    case WorkFileError::kDamaged: return "the work file is damaged";
    }
    return "unknown error";
}

int RestoreWorkFilePage(std::FILE* file, const WorkFilePage& page, CDrawListDlg& pages, CTextPage& texts) {
    if (pages.entryCount() >= kMaxPages) return -1;
    const std::string image = MakeWorkTiffPath(pages.workFolder(), page.stem);
    // A page of that name would have its files overwritten: the caller asks
    // about such pages first.
    if (image.size() >= kPathBytes || pages.FindPageByImageName(page.stem) != 0) return 0;
    PageEntry entry = page.entry;
    std::memset(entry.imagePath, 0, kPathBytes);
    std::memcpy(entry.imagePath, image.data(), image.size());
    // The page is known by its work-folder image from here on.
    std::memcpy(entry.sourceName, entry.imagePath, kPathBytes);
    const std::string fieldFile = pages.fieldFilePath(entry);
    const std::string fieldImage = win::joinPath(pages.workFolder(), kFieldImageFolder + page.stem + ".bpc");
    struct Target {
        WorkPart part;
        std::string path;
    };
    std::vector<Target> targets = {{kPartImage, image},
                                   {kPartRuledLines, replaceExtension(image, ".drw")},
                                   {kPartFieldRecognition, fieldFile + ".rcg"},
                                   {kPartFieldImage, fieldImage}};
    if (page.restoreFields) targets.push_back({kPartFields, fieldFile});
    // An XML part (none is written here) goes to the work folder's scratch
    // file of its kind, replacing the last page's; nothing reads it further.
    targets.push_back({kPartXml, win::joinPath(pages.workFolder(), kXmlPartFile)});
    std::vector<std::string> written;
    const auto undo = [&written] {
        for (const std::string& path : written) std::remove(path.c_str());
    };
    for (const Target& t : targets) {
        if (page.sizes[t.part] == 0) continue;
        if (!extractPart(file, page.offsets[t.part], page.sizes[t.part], t.path)) {
            undo();
            return 0;
        }
        written.push_back(t.path);
        // The page image is held to the limits of every image coming in
        // before anything decodes it: its header, not the entry, says its size.
        if (t.part == kPartImage && !ImageFileWithinLimits(t.path)) {
            undo();
            return 0;
        }
    }
    const int id = pages.AddPageEntryCopy(entry);
    if (id <= 0) {
        undo();
        return id < 0 ? -1 : 0;
    }
    if (page.text.empty()) return id;

    // The text shown stays the current text page: the text document holds
    // that page and writes it back there when the page changes.
    const int shownPageId = pages.GetResultPageIdByNumber(texts.GetCurrentTextPage());
    texts.AddTextPage(id);
    std::string textPath, tablePath, areaPath;
    TextPageContent content;
    bool ok = texts.GetTextFilePath(textPath, 0) && texts.GetTableFilePath(tablePath, 0) &&
              texts.GetAreaFilePath(areaPath, 0) && decodeTextPage(page.text, content) == TextPageError::kNone;
    if (ok) {
        content.header.pageId = static_cast<std::uint16_t>(id);
        std::error_code error;
        for (const std::string& p : {textPath, tablePath, areaPath})
            std::filesystem::create_directories(std::filesystem::path(p).parent_path(), error);
        std::filesystem::remove(tablePath, error);
        std::filesystem::remove(areaPath, error);
        ok = saveWholeFile(textPath, encodeTextPage(content)) == FileResult::kOk &&
             (page.table.empty() || saveWholeFile(tablePath, page.table) == FileResult::kOk) &&
             (page.areas.empty() || saveWholeFile(areaPath, page.areas) == FileResult::kOk);
        if (ok && page.tableNeedsAreas)
            ok = UpgradeV3TableFile(tablePath, content.records, content.rects, content.zones) == kFltOk;
    }
    texts.SelectTextPageOfPage(shownPageId);
    if (!ok) {
        const int ids[] = {id};
        RemoveRestoredPages(ids, pages, texts);
        return 0;
    }
    return id;
}

void RemoveRestoredPages(std::span<const int> pageIds, CDrawListDlg& pages, CTextPage& texts) {
    std::vector<std::int16_t> ids(pageIds.begin(), pageIds.end());
    texts.DeleteTextPagesOfPages(ids);
    for (const int id : pageIds) {
        // A result whose text file never came to be is taken back by hand.
        if (pages.GetPageTextId(id) > 0 && pages.RemovePageResult(id) >= 0)
            texts.SetTextPageCount(static_cast<std::int16_t>(texts.GetTextPageCount() - 1));
        if (pages.FindPageIndex(id) >= 0) pages.DeletePageImage(id);
    }
}

}  // namespace varnel::document
