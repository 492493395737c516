// Image files: information, load and save for BMP, TIFF (multi-page),
// PNG and JPEG, chosen by the file's first bytes when reading and by
// info->saveType when writing. Saves go to a temporary file in the same
// folder that replaces the old file only when complete.
#pragma once

#include <cstdint>
#include <string>

#include "cpict_info.h"  // for CPICT_INFO
#include "windef.h"      // for HWND

// Progress of a load or save: phase 0 before the first row, 1 while rows
// go (done of total), 2 at the end. Returning 0 stops the operation, which
// then answers kIdravaStopped and changes nothing.
using IdravaProgressProc = int (*)(int phase, int done, int total, HWND window, void* progress);

// Width, height, bits per pixel, resolutions, palette entries and page count
// of info->fileName, page info->pageIndex, without reading pixels. info must
// hold no pixels. Returns 1 (above 0 is success) or a negative code.
int LookImageInfo(CPICT_INFO* info);
// Loads page info->pageIndex of info->fileName. On success any pixels held
// before are released and the image (pixels, palette, geometry, resolutions,
// page count) replaces them; the save settings and the measured resolution
// stay the caller's. On failure info is untouched. The option (0, 1 or 2 by
// callers) changes nothing; the last argument is 0.
// JPEG files without a resolution in inches or centimetres give 0 dpi.
int LoadImageFileProc(CPICT_INFO* info, int option, int reserved);
int LoadImageFileProcEx(CPICT_INFO* info, int option, int reserved, IdravaProgressProc progress, HWND window,
                        void* progressData);
// Writes info to info->fileName as info->saveType. BMP: every depth. TIFF:
// every depth; CCITT codes only for 1-bit. PNG: every depth. JPEG: 8-bit
// gray and 24-bit; 1-bit is written as gray, palette images as colour.
int SaveImageFileProc(CPICT_INFO* info);
int SaveImageFileProcEx(CPICT_INFO* info, IdravaProgressProc progress, HWND window, void* progressData);

// Multi-page TIFF writing: open, append pages (each with its descriptor's
// compression, as SaveImageFileProc for TIFF), close. Open gives null when
// the folder cannot take a file. Close writes the file (it replaces an old one
// only when every page went in) and frees the handle; it answers the result.
struct IdravaMultiPageTiff;
using HMTIFF = IdravaMultiPageTiff*;
HMTIFF MTIFFOpen(const char* path);
int AppendToMultiPageTiffFileFromCPict(HMTIFF file, CPICT_INFO* info);
int MTIFFClose(HMTIFF file);

namespace idrava {

// SaveImageFileProc of picture to path as type; the descriptor's file name
// is left as it was. Answers SaveImageFileProc's result.
int saveImageAs(CPICT_INFO& picture, const std::string& path, std::int16_t type);

}  // namespace idrava
