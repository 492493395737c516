// Exported interface of the layout and recognition-driver library.
// Status codes: 1 success, 0 nothing done, negative codes for failures
// (-111 out of memory, -121..-125 file errors, -1001 bad folder kind),
// 99 stopped by the user. No exception leaves the library.
#pragma once

#include "windef.h"

struct Fld;
struct FldLine;
struct Outline;
struct Recg;

extern "C" {

// Sets the library's message switch and returns it: while it is 0 the
// library shows no warning box and no progress window.
int ShowMessage(int enabled);

// Records and lists (the records are declared in include/ and in
// ostrane/engine/outline.h). A null list counts 0.
int numberOfFlds(const Fld* head);
int numberOfLines(const FldLine* head);
int numberOfRecgs(const Recg* head);
// A zero-filled recognition record, or null; freeRecg releases it alone,
// without its alternatives.
Recg* allocRecg();
void freeRecg(Recg* record);
int numberOfOutline(const Outline* head);
// Releases every record and the head, then nulls the pointer.
void freeOutlineList(Outline** list);
// Moves the source records to the end of the destination and releases the
// source head: 1, or -111 when the destination head cannot be made.
int addOutline(Outline** source, Outline** destination);

// Writes the layout threshold defaults; called once at initialisation.
void LayoutThresholdInit();

// Option flags. Each setter returns the value it stored: the caption-merge and
// low-quality flags store 1 for any non-zero value, the reject-output value
// stores 0, 1 or 2 and 0 for anything else.
int SetCaptionMergeFlag(int value);
int GetCaptionMergeFlag();
int SetLowQualityRecog(int value);
int GetLowQualityRecog();
int SetRejectoutRecog(unsigned value);
int GetRejectoutRecog();

}  // extern "C"

// ---- Page binarisation ------------------------------------------------------

struct CPICT_INFO;

extern "C" {

// Threshold handed to the image library when a 1-bit page is enlarged;
// initially 144. Nothing in the library writes it.
extern std::int16_t BinThd;

// Binarises an 8-bit gray page (0 black) against a block threshold map, for
// pages whose lighting or background varies: blocks of 40/300 inch are
// grouped into brightness classes, each class gets a threshold from the Otsu
// analysis of its merged histogram, and the thresholds are interpolated
// bilinearly between block centres. `binary` may hold bits, which are reused
// when large enough; otherwise they are allocated.
// Returns 1; -111 when memory is short or the bits `binary` holds are too
// small (the 1-bit descriptor is then released); -132 for a gray image that
// is not 8 bits per pixel or whose storage flag is set; the code of
// CheckCPictParameter when it is not 1.
// Notes:
//  1. A resolution (the descriptor's effective resolution) below 10 dpi is
//     taken as 400 dpi, and 400 is written into the gray image's descriptor.
//  2. On a page narrower or lower than a block, the block side is the page's
//     shorter side.
//  3. A page of a single block row or column gets its thresholds spread over
//     the whole page.
int devideFixedGrayImage2(CPICT_INFO* gray, CPICT_INFO* binary);

}  // extern "C"

// ---- Initialisation, folders, shutdown and the stop box -------------------

extern "C" {

// Sets a working folder: kind 1 (kept, read by nothing), 2 and 3 (both the
// work data folder: learning files, translation table), 4 (template store).
// Returns 0; -1001 for another kind; -1002 when path is null or does not fit
// 260 bytes with its terminator (the folder keeps its value).
int SetFolderPath(std::int16_t kind, const char* path);

// Opens the engines from the library's own folder (their dictionaries there,
// learning files and translation table in the work data folder when set),
// binds the multilingual server when it is there, makes the Japanese
// engine's run-time set-up and resets the library state.
//   keptPath: kept for the per-area character-kind dialogs.
//   sysAppNumbers, sysAppCount: system application dictionaries (null or 0: none).
//   englishNumbers, englishCount: English system learning files (null or 0: none).
//   mode: -1 marks European text in Japanese pages as English only; 1 hands
//     the engine folder to the Japanese engine as its mode value.
//   engineMode: passed to the Japanese engine.
// Returns 1, or 0 when an engine does not open (engines opened so far stay
// open).
int initLayoutParam(const char* keptPath, const int* sysAppNumbers, int sysAppCount, const int* englishNumbers,
                    int englishCount, int mode, int engineMode);
// For a caller without its own program folder: sets folder kind 3 to
// workFolder, opens the engines from engineFolder when openEngines is
// non-zero, and resets the library state. 1, or 0 when an engine does not open.
int InitLayout(const char* engineFolder, const char* workFolder, std::int16_t openEngines, const char* modeValue);
// Hands the current options to the multilingual server (initialising it the
// first time); its result, or -1 without a server.
int PreLayout(const char* learningFolder, const char* workFolder);
// Releases the Japanese engine's run-time set-up and the current layout
// result, and closes the Japanese engine; returns the engine's close result.
int PostLayout();
// Releases the current layout result and closes the Japanese engine; 1.
int CloseAlloc();

// Keeps the windows alive while the stop box is open and returns 1 once the
// user has pressed stop, until the box is opened again.
std::int16_t CheckStopPress();

}  // extern "C"
