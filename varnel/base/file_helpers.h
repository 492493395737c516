// File and file-name helpers every part of the program calls: thin file
// handle wrappers, file-name operations, image extensions, kinds by
// extension, deletion, the trash, TIFF strip data, and Shift-JIS text cells.
//
// Paths are UTF-8 with '/' separators. Functions that change a path in place
// take its buffer's size and refuse (return 0, path unchanged) a result that
// would not fit, rather than cutting it into another path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "windef.h"

namespace varnel {

// ---- File handle wrappers (POSIX descriptors) -----------------------------

inline constexpr WORD kFileIoError = 0xFFFF;

// One read or write of count bytes; the bytes done, kFileIoError on failure.
// count is at most 0xFFFE, so that a full transfer is never taken for an error.
WORD ReadFileBytes(int handle, void* buffer, WORD count);
WORD WriteFileBytes(int handle, const void* buffer, WORD count);
// 0 on success, 1 on failure.
int CloseFileHandle(int handle);
// method: SEEK_SET, SEEK_CUR or SEEK_END; the new position, -1 on failure.
long SeekFileHandle(int handle, int32_t distance, int method);

// ---- File names -----------------------------------------------------------

// The text after the last '/' (the whole path without one).
const char* FindFileNamePart(const char* path);
// Replaces the extension (extension given with its dot, or empty); 0 when
// the result would not fit size bytes.
int ChangeFileExtension(char* path, size_t size, const char* extension);
// Replaces the path by its file name cut at its last '.' (a leading dot is
// part of the name).
void GetFileBaseName(char* path);

enum class PathPart { Drive = 1, Folder = 2, Name = 3, Extension = 4, NameWithExtension = 5, FolderAndName = 6 };
// One part of path: the folder ends in '/', the extension starts with '.';
// the drive is always empty here. Any other kind gives "".
std::string GetPathPart(const char* path, int kind);

// The largest running number the name helpers write; past it they stop.
inline constexpr unsigned kMaxFileNameNumber = 65534;

// While a file of that path exists: name(2).ext, name(3).ext, ... 1 with the
// first free name (the path unchanged when it is free); 0 when no number up
// to kMaxFileNameNumber is free or the name would not fit.
int MakeUniqueFileName(char* path, size_t size);
// name.ext becomes name_N.ext with the next value of the program-wide
// counter (restart: N is 1). 0 when the counter passed kMaxFileNameNumber
// (it stays there) or the name would not fit.
int AppendFileNameCounter(char* path, size_t size, bool restart);
// Everything from the first '.' of the file name is replaced by "%03d." and
// extension (no dot); a name without '.' gets them appended.
int MakeNumberedFileName(char* path, size_t size, const char* extension, int number);

// Extensions of the output types: output/output_formats.h.
// Input image types: 1 ".bmp", 10 ".pdf", 11 ".jpg", 12 ".png", 30 ".xdw", others ".tif".
void GetImageExtension(int type, char* buffer, size_t size);

// Kind of an input file by its extension, without regard to case.
enum InputFileKind : int {
    kInputUnknown = 0, kInputBmp = 1, kInputTiff = 2, kInputPdf = 10, kInputJpeg = 11, kInputPng = 12,
    kInputWorkFile = 20, kInputDocuWorks = 30,
    // PCX pages and DCX files of them, which the program reads with its own
    // decoder since the image library reads neither.
    kInputPcx = 40,
};
int GetFileKindByExtension(const char* path);

// ---- Files ----------------------------------------------------------------

bool FileExists(const char* path);
// Whether path names a regular file of at most maxBytes: a pipe or a device
// is never a list or settings file to read (reading one could wait for
// ever), and a larger file is not one either.
bool IsRegularFileOfAtMost(const std::string& path, std::uintmax_t maxBytes);
// Deletes a file, also a read-only one: 0 on success or when nothing is
// there, -1 for a folder, else the errno of the failure.
int ForceDeleteFile(const char* path);
// Moves a file or folder to the user's trash; 0, or -1 after telling the
// user "%sをゴミ箱に移動できませんでした。".
int MoveToRecycleBin(const char* path);
// True for a path on a network file system (NFS, SMB/CIFS, sshfs and other
// FUSE mounts) or a "//server/share" name.
bool IsNetworkPath(const char* path);
// The first strip's file offset and the sum of the strip byte counts of the
// first image of a little-endian TIFF file; 1, or 0 (both outputs 0 on a
// file error) when it is not such a file.
int GetTiffStripInfo(const char* path, uint32_t* offset, uint32_t* byteCount);

// ---- Shift-JIS text (records and stored formats) --------------------------

bool IsSjisLeadByte(unsigned char byte);
bool IsSjisTrailByte(unsigned char byte);
// Bytes of the character at text[i]: 2 for a lead byte followed by a valid
// trail byte, else 1. A lead byte standing alone (damaged text, or text of a
// single-byte code page) is one character and hides nothing after it.
std::size_t SjisCharLength(std::string_view text, std::size_t i);
// ASCII letters upper-cased; both bytes of a double-byte character kept.
std::string MakeUpperSjis(const char* text);
// One 2-byte cell per character (lead and trail byte; 0 and the byte of a
// single-byte character), carriage returns skipped, an incomplete last
// character dropped, a 0,0 cell at the end; returns the cells before it.
// cells must hold strlen(text) + 1 cells.
int SplitIntoCharCodes(const char* text, uint8_t (*cells)[2]);
// The cells back as text (a zero first byte left out).
void JoinCharCodes(const uint8_t (*cells)[2], int count, char* text);

// ---- Display text -----------------------------------------------------------

// Copies text (UTF-8) into a cleared buffer of size bytes; a text that does
// not fit keeps its head and tail with "..." between them. No character is
// split on either side.
void FitTextWithEllipsis(const char* text, char* buffer, size_t size);
// Every edge of inner strictly inside outer.
bool IsRectInside(const RECT& inner, const RECT& outer);

// ---- Page selection lists -------------------------------------------------

struct PageSelectItem {
    int16_t selected;  // 1 selected
    int16_t pageId;
    char name[260];
};
static_assert(sizeof(PageSelectItem) == 264);

// The first count entries of list (never past its end).
void SelectAllPages(int16_t count, std::span<PageSelectItem> list);
void SelectOnlyPage(int16_t count, std::span<PageSelectItem> list, int16_t pageId);
int CountSelectedPages(int16_t count, std::span<const PageSelectItem> list);
// From the entry after position (the first when negative); 1 with position
// set, or 0 with position unchanged.
int FindNextSelectedPage(int16_t count, std::span<const PageSelectItem> list, int* position);

}  // namespace varnel
