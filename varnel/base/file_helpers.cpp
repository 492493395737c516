/*
 * Small helpers for file handles, path names, file kinds, Shift-JIS text and page selection lists.
 * Most of the functions that rewrite a path take it apart with splitName, build the new name as a
 * separate string and hand it to replacePath, which changes the caller's buffer only when the
 * result fits. The selection functions reach their list through firstPages, which bounds the
 * caller's count. The one piece of shared state is the atomic file name counter, which keeps its
 * value between calls until a caller restarts it.
 */
#include "base/file_helpers.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/messages.h"
#include "msgbox.h"
#include "res/program_resources.h"

namespace varnel {

namespace {

// The program-wide counter of AppendFileNameCounter.
std::atomic<unsigned> fileNameCounter{0};

// In UTF-8 the bytes after a character's first have the form 10xxxxxx; FitTextWithEllipsis uses
// this to avoid cutting inside a character.
bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Writes text into path when it fits size bytes with its terminator.
int replacePath(char* path, size_t size, const std::string& text) {
    // One byte more is needed for the terminator. On 0 the path keeps its old content, so a caller
    // can still use it.
    if (text.size() + 1 > size) return 0;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return 1;
}

struct SplitName {
    std::string folder;     // with its final '/'
    std::string stem;       // name before the extension
    std::string extension;  // from the last '.', with it
};

// "x/archive.tar.gz" gives the folder "x/", the stem "archive.tar" and the extension ".gz".
// Folder, stem and extension joined in this order give the path again. A dot in a folder name is
// not taken for an extension, because only the part after the last slash is searched.
SplitName splitName(const char* path) {
    const char* name = FindFileNamePart(path);
    SplitName split{std::string(path, static_cast<size_t>(name - path)), name, {}};
    // A leading dot (".profile") belongs to the name.
    const size_t dot = split.stem.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        split.extension = split.stem.substr(dot);
        split.stem.resize(dot);
    }
    return split;
}

}  // namespace

// Makes a single read call, so fewer bytes than asked for may come back, and 0 means the end of
// the file. The negative result must be caught before the cast to the unsigned WORD.
WORD ReadFileBytes(int handle, void* buffer, WORD count) {
    const ssize_t done = read(handle, buffer, count);
    return done < 0 ? kFileIoError : static_cast<WORD>(done);
}

// A short write is returned as its count and not continued; the caller has to compare it with what
// it asked for.
WORD WriteFileBytes(int handle, const void* buffer, WORD count) {
    const ssize_t done = write(handle, buffer, count);
    return done < 0 ? kFileIoError : static_cast<WORD>(done);
}

int CloseFileHandle(int handle) { return close(handle) == 0 ? 0 : 1; }

// The method goes to lseek unchanged as its whence value; a failed seek returns -1.
long SeekFileHandle(int handle, int32_t distance, int method) {
    return static_cast<long>(lseek(handle, distance, method));
}

const char* FindFileNamePart(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The extension must bring its own dot: "a/b.tif" with ".txt" becomes "a/b.txt". Null or an empty
// text leaves "a/b".
int ChangeFileExtension(char* path, size_t size, const char* extension) {
    const SplitName split = splitName(path);
    return replacePath(path, size, split.folder + split.stem + (extension != nullptr ? extension : ""));
}

// Drops the folder as well as the extension. The stem is no longer than the path it came from, so
// the path's own length is room enough and no size is needed.
void GetFileBaseName(char* path) {
    const SplitName split = splitName(path);
    replacePath(path, std::strlen(path) + 1, split.stem);
}

// A path here has no drive, so that part is empty, as is the result for a kind outside the
// enumeration.
std::string GetPathPart(const char* path, int kind) {
    const SplitName split = splitName(path);
    switch (static_cast<PathPart>(kind)) {
        case PathPart::Drive:
            return {};
        case PathPart::Folder:
            return split.folder;
        case PathPart::Name:
            return split.stem;
        case PathPart::Extension:
            return split.extension;
        case PathPart::NameWithExtension:
            return split.stem + split.extension;
        case PathPart::FolderAndName:
            return split.folder + split.stem;
    }
    return {};
}

// A free path is left as it is and counts as success. Otherwise numbering starts at 2: with
// "a.tif" and "a(2).tif" taken, the result is "a(3).tif".
int MakeUniqueFileName(char* path, size_t size) {
    if (!FileExists(path)) return 1;
    const SplitName split = splitName(path);
    for (unsigned number = 2; number <= kMaxFileNameNumber; ++number) {
        const std::string candidate = split.folder + split.stem + "(" + std::to_string(number) + ")" + split.extension;
        // Higher numbers are never shorter, so once a candidate does not fit, trying further ones
        // is pointless.
        if (candidate.size() + 1 > size) return 0;
        if (!FileExists(candidate.c_str())) return replacePath(path, size, candidate);
    }
    return 0;
}

int AppendFileNameCounter(char* path, size_t size, bool restart) {
    if (restart) fileNameCounter = 0;
    unsigned current = fileNameCounter.load();
    // A failed exchange reloads current, so the limit is tested again against the newest value,
    // and two threads cannot take the same number from one count. The number stays used even when
    // the new name does not fit the buffer.
    do {
        if (current >= kMaxFileNameNumber) return 0;
    } while (!fileNameCounter.compare_exchange_weak(current, current + 1));
    const SplitName split = splitName(path);
    // With the counter at 0, "a/b.tif" becomes "a/b_1.tif".
    return replacePath(path, size, split.folder + split.stem + "_" + std::to_string(current + 1) + split.extension);
}

// Cuts at the first dot of the name, unlike splitName, which uses the last. The dot before the
// extension is added here, so the extension comes without one: "scan.old.tif" with 7 and "bmp"
// gives "scan007.bmp".
int MakeNumberedFileName(char* path, size_t size, const char* extension, int number) {
    const char* name = FindFileNamePart(path);
    const char* dot = std::strchr(name, '.');
    const size_t keep = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d.", number);
    return replacePath(path, size, std::string(path, keep) + digits + (extension != nullptr ? extension : ""));
}

// Types not listed get ".tif". A buffer that is too small receives a shortened but terminated
// text.
void GetImageExtension(int type, char* buffer, size_t size) {
    const char* extension = ".tif";
    switch (type) {
        case kInputBmp: extension = ".bmp"; break;
        case kInputPdf: extension = ".pdf"; break;
        case kInputJpeg: extension = ".jpg"; break;
        case kInputPng: extension = ".png"; break;
        case kInputDocuWorks: extension = ".xdw"; break;
        default: break;
    }
    if (size > 0) std::snprintf(buffer, size, "%s", extension);
}

int GetFileKindByExtension(const char* path) {
    const size_t length = std::strlen(path);
    // The length test comes first so that the pointer cannot fall before the start of a short
    // path. Case is ignored.
    auto endsWith = [&](const char* tail) {
        const size_t tailLength = std::strlen(tail);
        return length >= tailLength && strcasecmp(path + length - tailLength, tail) == 0;
    };
    if (endsWith("TIF") || endsWith("TIFF")) return kInputTiff;
    if (endsWith("BMP")) return kInputBmp;
    if (endsWith("JPG") || endsWith("JPE") || endsWith("JPEG")) return kInputJpeg;
    if (endsWith("PNG")) return kInputPng;
    if (endsWith("PDF")) return kInputPdf;
    if (endsWith("VLP") || endsWith("VLN")) return kInputWorkFile;
    if (endsWith("XDW")) return kInputDocuWorks;
    if (endsWith("PCX") || endsWith("DCX")) return kInputPcx;
    return kInputUnknown;
}

// Folders count as existing too. Since stat follows links, a link whose target is gone does not.
bool FileExists(const char* path) {
    struct stat status {};
    return path != nullptr && stat(path, &status) == 0;
}

bool IsRegularFileOfAtMost(const std::string& path, std::uintmax_t maxBytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // file_size reports a failure through error, which must be looked at before its size means
    // anything.
    return !error && size <= maxBytes;
}

// Returns 0 when the file is gone, -1 for a folder and errno when unlink fails. lstat looks at a
// link itself, so a link to a folder is removed like a file and its target stays.
int ForceDeleteFile(const char* path) {
    struct stat status {};
    if (lstat(path, &status) != 0) return 0;
    if (S_ISDIR(status.st_mode)) return -1;
    // A read-only file is deleted too: on this platform deleting needs only
    // the folder's write permission, so the file's own mode can stay.
    return unlink(path) == 0 ? 0 : errno;
}

// A failure is already shown to the user here, so the caller need not report it again.
int MoveToRecycleBin(const char* path) {
    QString trashed;
    if (QFile::moveToTrash(QString::fromUtf8(path), &trashed)) return 0;
    ShowFormattedMessage(nullptr, MB_OK, kIdsTrashFailed, path);
    return -1;
}

// A leading double slash or backslash decides by spelling alone, before the file system is asked.
// Otherwise the type of the mounted file system decides, and a path that statfs cannot query
// counts as local.
bool IsNetworkPath(const char* path) {
    if (path == nullptr) return false;
    if (std::strncmp(path, "//", 2) == 0 || std::strncmp(path, "\\\\", 2) == 0) return true;
    struct statfs fs {};
    if (statfs(path, &fs) != 0) return false;
    constexpr long kNfs = 0x6969, kSmb = 0x517B, kCifs = static_cast<long>(0xFF534D42), kSmb2 = static_cast<long>(0xFE534D42),
                   kFuse = 0x65735546, kCoda = 0x73757245, kAfs = 0x5346414F, kNcp = 0x564C, kCeph = 0x00C36400;
    switch (static_cast<long>(fs.f_type)) {
        // Any FUSE mount counts as a network path, whatever lies behind it.
        case kNfs: case kSmb: case kCifs: case kSmb2: case kFuse: case kCoda: case kAfs: case kNcp: case kCeph:
            return true;
        default:
            return false;
    }
}

// Reads the first directory of a little-endian TIFF. The outputs keep the caller's values when the
// file cannot be opened or its byte order mark or version does not match; a read or seek that
// fails from the version on sets both to 0.
int GetTiffStripInfo(const char* path, uint32_t* offset, uint32_t* byteCount) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 0;
    auto fail = [&] {
        *offset = 0;
        *byteCount = 0;
        std::fclose(file);
        return 0;
    };
    auto read16 = [&](uint16_t& value) {
        uint8_t bytes[2];
        if (std::fread(bytes, 1, 2, file) != 2) return false;
        // Putting the bytes together by shifts makes the result independent of the host's byte
        // order: 0x2A 0x00 gives 42.
        value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        return true;
    };
    auto read32 = [&](uint32_t& value) {
        uint8_t bytes[4];
        if (std::fread(bytes, 1, 4, file) != 4) return false;
        // The top byte is widened to unsigned first, because shifting it by 24 as an int could
        // reach the sign bit.
        value = static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
        return true;
    };
    char order[2];
    uint16_t version = 0;
    if (std::fread(order, 1, 2, file) != 2 || order[0] != 'I' || order[1] != 'I') {
        std::fclose(file);
        return 0;
    }
    if (!read16(version)) return fail();
    if (version != 42) {
        std::fclose(file);
        return 0;
    }
    uint32_t directory = 0;
    uint16_t entries = 0;
    if (!read32(directory) || std::fseek(file, directory, SEEK_SET) != 0 || !read16(entries)) return fail();
    constexpr uint16_t kStripOffsets = 273, kStripByteCounts = 279;
    for (uint16_t i = 0; i < entries; ++i) {
        const long entryStart = std::ftell(file);
        uint16_t tag = 0, type = 0;
        uint32_t count = 0, value = 0;
        if (!read16(tag) || !read16(type) || !read32(count) || !read32(value)) return fail();
        // An entry takes 2 + 2 + 4 + 4 = 12 bytes. Its successor's position is kept because
        // reading strip values elsewhere moves the file position.
        const long next = entryStart + 12;
        if (tag == kStripOffsets) {
            if (count == 1) {
                *offset = value;
            } else if (std::fseek(file, value, SEEK_SET) != 0 || !read32(*offset)) {
                return fail();
            }
        } else if (tag == kStripByteCounts) {
            if (count == 1) {
                *byteCount = value;
            } else {
                if (std::fseek(file, value, SEEK_SET) != 0) return fail();
                uint32_t total = 0;
                for (uint32_t n = 0; n < count; ++n) {
                    uint32_t part = 0;
                    if (!read32(part)) return fail();
                    total += part;
                }
                *byteCount = total;
            }
        }
        if (std::fseek(file, next, SEEK_SET) != 0) return fail();
    }
    std::fclose(file);
    return 1;
}

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, which must not swallow the
// byte after them.
bool IsSjisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool IsSjisTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// A lead byte at the end or without a valid trail byte counts as one byte, so a loop that steps by
// this length keeps moving forward.
std::size_t SjisCharLength(std::string_view text, std::size_t i) {
    return i + 1 < text.size() && IsSjisLeadByte(static_cast<unsigned char>(text[i])) &&
                   IsSjisTrailByte(static_cast<unsigned char>(text[i + 1]))
               ? 2
               : 1;
}

std::string MakeUpperSjis(const char* text) {
    std::string upper(text);
    for (size_t i = 0; i < upper.size(); ++i) {
        const auto byte = static_cast<unsigned char>(upper[i]);
        // A trail byte can have the value of an ASCII letter, so it is skipped: 0x83 0x61 stays as
        // it is, while a lone 0x61 becomes 0x41.
        if (IsSjisLeadByte(byte) && i + 1 < upper.size()) {
            ++i;
        } else if (byte >= 'a' && byte <= 'z') {
            upper[i] = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return upper;
}

// Each character becomes a cell of lead and trail byte, with lead 0 for a single byte. Carriage
// returns are dropped: "A\r\n" gives {0,'A'}, {0,'\n'} and the count 2. The closing zero cell is
// not counted, so the caller needs room for up to strlen(text) + 1 cells.
int SplitIntoCharCodes(const char* text, uint8_t (*cells)[2]) {
    int count = 0;
    for (const auto* at = reinterpret_cast<const unsigned char*>(text); *at != 0;) {
        if (*at == '\r') {
            ++at;
        } else if (IsSjisLeadByte(*at)) {
            // A lead byte cut off by the terminator ends the split; stepping over two bytes would
            // run past the text.
            if (at[1] == 0) break;
            cells[count][0] = at[0];
            cells[count][1] = at[1];
            ++count;
            at += 2;
        } else {
            cells[count][0] = 0;
            cells[count][1] = *at++;
            ++count;
        }
    }
    cells[count][0] = 0;
    cells[count][1] = 0;
    return count;
}

// Undoes SplitIntoCharCodes except for the dropped carriage returns. The text needs up to 2 *
// count + 1 bytes.
void JoinCharCodes(const uint8_t (*cells)[2], int count, char* text) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        if (cells[i][0] != 0) text[at++] = static_cast<char>(cells[i][0]);
        text[at++] = static_cast<char>(cells[i][1]);
    }
    text[at] = '\0';
}

// Shortens a long UTF-8 text in its middle so that start and end stay readable. For 20 ASCII
// characters and size 11, the head is min(5, 7) = 5 and the tail 11 - 1 - 5 - 3 = 2, which with
// the dots makes 10 bytes and a terminator.
void FitTextWithEllipsis(const char* text, char* buffer, size_t size) {
    if (size == 0) return;
    // Clearing the whole buffer also supplies the terminator for the copies below, which do not
    // write one.
    std::memset(buffer, 0, size);
    const size_t length = std::strlen(text);
    if (length < size) {
        std::memcpy(buffer, text, length);
        return;
    }
    static constexpr char kEllipsis[] = "...";
    constexpr size_t kEllipsisBytes = sizeof kEllipsis - 1;
    // With 4 bytes or fewer no character would fit beside the dots, so a text that is too long
    // leaves the buffer empty.
    if (size <= kEllipsisBytes + 1) return;
    // Head: about half the buffer, ended before a character that would not fit whole.
    size_t head = std::min(size / 2, size - kEllipsisBytes - 1);
    while (head > 0 && isContinuationByte(static_cast<unsigned char>(text[head]))) --head;
    // Tail: what is left of the buffer, started at a character's first byte.
    const size_t room = size - 1 - head - kEllipsisBytes;
    // This cannot go below zero: length is at least size here, and room is smaller than size.
    size_t tailStart = length - room;
    while (tailStart < length && isContinuationByte(static_cast<unsigned char>(text[tailStart]))) ++tailStart;
    std::memcpy(buffer, text, head);
    std::memcpy(buffer + head, kEllipsis, kEllipsisBytes);
    std::memcpy(buffer + head + kEllipsisBytes, text + tailStart, length - tailStart);
}

// The comparisons are strict, so a rectangle that touches an outer edge is not inside. Both inner
// edges are tested against both outer ones, so the order of the inner edges does not matter.
bool IsRectInside(const RECT& inner, const RECT& outer) {
    return outer.left < inner.left && inner.left < outer.right && outer.left < inner.right &&
           inner.right < outer.right && outer.top < inner.top && inner.top < outer.bottom && outer.top < inner.bottom &&
           inner.bottom < outer.bottom;
}

namespace {

// The first count entries of a selection list, held to the list's length.
template <class Item>
std::span<Item> firstPages(int16_t count, std::span<Item> list) {
    // A count of 0 or less gives an empty span, and a count of 5 for a list of 3 gives 3 entries.
    return list.first(count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), list.size()) : 0);
}

}  // namespace

void SelectAllPages(int16_t count, std::span<PageSelectItem> list) {
    for (PageSelectItem& item : firstPages(count, list)) item.selected = 1;
}

// Clears the other entries within count; if no entry has pageId, nothing stays selected there.
void SelectOnlyPage(int16_t count, std::span<PageSelectItem> list, int16_t pageId) {
    for (PageSelectItem& item : firstPages(count, list)) item.selected = item.pageId == pageId ? 1 : 0;
}

int CountSelectedPages(int16_t count, std::span<const PageSelectItem> list) {
    const auto pages = firstPages(count, list);
    return static_cast<int>(std::count_if(pages.begin(), pages.end(), [](const PageSelectItem& item) {
        return item.selected == 1;
    }));
}

// Start with a negative position and pass the same variable again to go on after the last hit.
// With entries 1 and 3 selected, -1 leads to 1, then 3, then a return of 0 with the position still
// 3.
int FindNextSelectedPage(int16_t count, std::span<const PageSelectItem> list, int* position) {
    const auto pages = firstPages(count, list);
    for (int i = *position < 0 ? 0 : *position + 1; i < static_cast<int>(pages.size()); ++i) {
        if (pages[static_cast<std::size_t>(i)].selected == 1) {
            *position = i;
            return 1;
        }
    }
    return 0;
}

}  // namespace varnel
