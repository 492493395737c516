// Exported interface of the layout and recognition-driver library.
// Status codes: 1 success, 0 nothing done, negative codes for failures
// (-111 out of memory, -121..-125 file errors, -999 a step that is not built
// yet, -1001 bad folder kind), 99 stopped by the user. No exception leaves
// the library.
#pragma once

#include "windef.h"

class CDC;
struct Fld;
struct FldLine;
struct Outline;
struct Recg;
struct LayoutResult;

extern "C" {

// Sets the library's message switch and returns it: while it is 0 the
// library shows no warning box and no progress window.
int ShowMessage(int enabled);

// Records and lists (the records are declared in include/ and in
// ostrane/records/outline.h). A null list counts 0.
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
// The kana ruby lines are read with (RecogCharKind flags of pemblor.h):
// hiragana, katakana or both. Other kinds are dropped; a value without
// either kana reads both. Returns the kinds stored; both until set.
int SetRubyCharKind(int kinds);
int GetRubyCharKind();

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

// ---- Layout history, areas, field file and cell colours --------------------

struct FldAttr;

extern "C" {

// Layout history: the last ten layout states of the page, slot 0 the newest.
// Saves the current result as the newest state; the new number of saved
// states, or -111 (the history is then as it was).
int SaveHistory();
// Kind 0 (undo): a saved state lies below the current position; kind 1
// (redo): the position is above 0. 1 or 0; any other kind 0.
int IsEnableHistory(std::int16_t kind);
// Releases every saved state; 0.
int ClearAllHistory();
// The slot the current result was last restored from or saved to.
int GetHistoryNo();
// Undo moves the position one slot down (at most 9), redo one slot up (at
// least 0); the state there becomes the current result and *areas is
// replaced by a new area list for it (the old list is released).
// Returns 1; 0 when the area list could not be made (*areas is then kept);
// -111 with the result, the position and *areas as they were.
int UndoLayout(Fld** areas);
int RedoLayout(Fld** areas);

// The program's areas. create_userfld appends a zero-filled area with
// laidOut 0 (null when memory is short). The release calls clear each area's
// lines pointer first (the lines belong to the layout result) and answer 0;
// free_userfld_all nulls the list pointer.
Fld* create_userfld(Fld** areas);
int free_userfld(Fld* area);
int free_userfld_all(Fld** areas);
// Releases the current result and the areas. With saveHistory, a restored
// state (position above 0) is first saved as the newest and the emptied
// result is saved afterwards; then 0, or -111 with nothing released.
// Without it, 0.
int free_Sfld_all(Fld** areas, int saveHistory);
// Hands out the library's laid-out fields (blockFlds); 1.
int getRcgS_fld(Fld** out);
// Drops the characters read in the field's lines (a laid-out field or
// table cell), so that the next page run reads it again, with the
// attributes it has then; a field already read is otherwise kept as read.
void ForgetFldReading(Fld* field);
// Fields are numbered 1, 2, ... in blockFlds order. DeleteFld: 0 without
// fields; 1 otherwise: a single field goes with all separators and erased
// lines whatever the number, else the numbered field (if any) goes.
int DeleteFld(std::int16_t number, std::int16_t ignored);
// Moves field `moved` next to field `target`: after it when moved < target,
// before it otherwise. 1, or 0 when either number matches no field.
int ExchangeFld(std::int16_t target, std::int16_t moved);
// Copies one attribute of `attributes` into field `number`: kind 1 language,
// 2 output blanks, 4 line-feed mode, 5 first character-kind word, 6 mixed
// European, 7 mixing grade, others nothing. A table group (class 'f') is left
// as it is: 1 when it has cells, else 0. 0 when no field has the number.
int ChangeFldForm(const FldAttr* attributes, std::int16_t number, std::int16_t kind);
// Makes a copy of the 1-bit page in `bits` (rows of (width + 15) / 16 x 2
// bytes, height rows, resolution in dpi) the binary page image and, for an
// area with fixedChars 1, finds its character boxes on it. 0; -111 when
// memory is short. A block smaller than the page it describes changes
// nothing and answers 0.
int RegstFixedCharsArea(Fld* area, HGLOBAL bits, std::int32_t width, std::int32_t height, std::int16_t resolution);

// The field file of a page, with its images beside it (path's folder:
// N.fld.rcg; its "Image" folder: N.bpc, N.gpc, N.cpc, N.mpc; N the file
// name without extension).
// Saves the images, then the areas, the current result and the history with
// the caller's name and value, under a temporary name that replaces the old
// file only when complete. Returns 1; 0 when an image could not be written;
// -121 when the file cannot be created, -122 when it cannot be written,
// -124 when it cannot be completed (the old file then stays).
int SaveFldToFile(const char* path, const Fld* areas, const char* name, std::int16_t value);
// Loads a field file and its images.
//   areas       in/out: with withResult the list is replaced, else the
//               file's areas are appended to it
//   withResult  also replace the current result and the history
//   nameBuffer  out: the saved name, cut to nameCapacity - 1 bytes and
//               terminated (null: not stored)
//   value       out: the saved value (null: not stored)
//   outFlags    out: flags of missing or unreadable images: 1 mask, 2 binary,
//               4 gray, 8 colour or closed
// Returns 1; -121 when the field file does not open (with withResult the
// areas and the result are released; the history is cleared; the images are
// loaded); -123 for a damaged file or for images beside it that do not fit
// the page (a 1-bit binary image, with a 1-bit mask and closed image and an
// 8-bit gray and colour image of its size), -111 when memory is short
// (nothing the caller or the library holds is changed and no image is
// loaded).
// Notes:
//  1. A rectangle stored with a side outside -1..65535 makes the file damaged.
int LoadFldFromFile(const char* path, Fld** areas, int withResult, char* nameBuffer, int nameCapacity,
                    std::int16_t* value, int* outFlags);

// Cell background colours of a colour page, packed as red << 16 | green << 8
// | blue (the image's third, second and first pixel byte), measured against
// the binary page image. GetFirstCellBkColor keeps a copy of the bitmap (a
// packed DIB) for the following GetNextCellBkColor calls until
// CloseCellBkColor; each answers white (0xFFFFFF) without a bitmap or when
// the rectangle cannot be measured.
std::int32_t GetFirstCellBkColor(const RECT* rect, HGLOBAL bitmap);
std::int32_t GetNextCellBkColor(const RECT* rect);
void CloseCellBkColor();

// Background colours behind rectangles of a page image, optionally painting
// the letters inside them (black in a 1-bit mask) over with that background.
// The rectangles block holds left, top, right, bottom (i32 each) per
// rectangle; a colours block is zero-filled and movable, one i32 per
// rectangle and two bytes more, or null when memory is short.
//   image       in/out: the caller's image, painted with paint
//   ownBinary   mask: nonzero a 1-bit copy of image, else binaryImage
//   colours     out: a new colours block (null: none is made)
// Returns 1.
// Notes:
//  1. A rectangle lying 2 pixels inside the image is widened by 2 on each
//     side, any other is taken as it is; then a left or top edge below 0
//     becomes 1 and the right and bottom edges are kept below the size.
//  2. 1 bit: every colour is white; painting whitens the mask's black
//     pixels of each rectangle (columns left to right - 1).
//  3. 8 bits (rectangles with positive width and height) and 24 bits: the
//     background measured against the mask, for 8 bits as its pixel value
//     (palette index or gray level), for 24 bits packed as the cell colours
//     are; painting gives rows y - 2 to y + 1 and columns x - 2 to x + 1
//     around each black mask pixel (x, y) that background.
//  4. Other depths: every colour 0, nothing painted.
int SetBackgroundColor(CPICT_INFO* image, HGLOBAL rectangles, int count, int paint, int ownBinary,
                       HGLOBAL* colours);
// The truncated mean of the pixel bytes over the pixels that binaryImage
// shows white, packed, per rectangle of a 24-bit bitmap (a packed DIB); 0
// where no such pixel lies. A rectangle inside the image (left and top at
// least 1, right and bottom below the size) is widened by 1 on each side,
// any other is clipped to the image. With paint the black pixels' blocks
// (as SetBackgroundColor's) get the mean and *bitmap is freed and replaced by
// a new block holding the painted page.
// Returns a new colours block (as SetBackgroundColor's); null for a bitmap
// with a colour table (8 bits or fewer) or one that cannot be read.
HGLOBAL GetBackGroundColor(HGLOBAL* bitmap, HGLOBAL rectangles, int count, int paint);

// Page templates: a template folder holds the store (template.tbl,
// template.tnm and one data file per template). Codes are 16-bit values in
// the low half of the result.
// Matches the page's ruled lines against the store and, on a match, puts the
// template's fields (moved onto the page) in place of *pageFields, to be laid
// out, with the slot in *slot. Returns 0; -1 without a page image; -160 when
// no template reaches the threshold; -121, -123, -111 (each shown as a
// message); the page's fields are then unchanged.
int Auto_template_matching(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, int unused1,
                           int unused2, const char* folder, std::int16_t* slot);
// Reads the template of slot onto the page in place of *pageFields, moved
// onto the page's ruled lines unless the template says not to (a placing
// below the threshold still counts); the template's own ruled lines replace
// the page's when it says so. Returns 0; -1 when the name file cannot be
// read; -121, -123, -111 (the page unchanged; no message).
int ReadTemplate(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, int unused1,
                 int unused2, char* folder, int slot, std::int16_t* slotOut);
// The template dialog browsing the store over window: the user looks
// through the templates and chooses the one shown. Returns its slot when the
// dialog closed with OK (folder then holds the folder in use), -1 when
// cancelled or when nothing can be shown. The last argument is not used.
int ConfTemplate(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, std::int16_t scrollX,
                 std::int16_t scrollY, char* folder, int unused);
// The template dialog registering over window: registers *pageFields
// with the page's ruled lines under the name the user gives. Returns 0 when
// it closed with OK (folder then holds the folder in use), -1 when cancelled
// or when nothing can be shown.
int RegTemplate(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, std::int16_t scrollX,
                std::int16_t scrollY, char* folder);
// The template dialog reading (RedTemplate) or matching (MatTemplate) a
// template onto the page: *pageFields receives the template's fields when the
// dialog closes with OK after showing or matching one. Returns slot + 1; 0
// when confirmed without one; -1 when cancelled or nothing can be shown.
int RedTemplate(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, std::int16_t scrollX,
                std::int16_t scrollY, char* folder);
int MatTemplate(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, std::int16_t scrollX,
                std::int16_t scrollY, char* folder);
// A caller that passes no area list (pageFields null) to RedTemplate or
// MatTemplate keeps the confirmed template loaded for a read-in: it shows it
// over its page with DispTemplate, lets the user move it into place with
// ProcTemplateLButton, and ends with GetReadinTemplate.
//
// Draws the loaded template by exclusive or (fields filled, ruled lines as
// lines), page point p at p / scale - offset: drawn twice, it is gone.
void DispTemplate(CDC* dc, std::int16_t scale, std::int16_t xOffset, std::int16_t yOffset);
// The caller's mouse input in window pixels: WM_LBUTTONDOWN takes the
// position; WM_MOUSEMOVE with the left button held (MK_LBUTTON in keys)
// moves the template by scale times the pointer's way. 0 for a move that
// was not taken.
int ProcTemplateLButton(HWND window, UINT message, WPARAM keys, int x, int y, std::int16_t scale,
                        std::int16_t xOffset, std::int16_t yOffset);
// Ends a read-in: confirm 1 puts the template's fields, where they were
// moved, in place of *pageFields (and its ruled lines in place of the
// page's when the template says so) and returns slot + 1 (0 with none
// loaded); folder receives the dialog's folder. Any other value drops the
// template and returns -1.
int GetReadinTemplate(std::int16_t confirm, Fld** pageFields, char* folder);
// The template dialog changing names and flags (ModTemplate: 0 on its end
// button) or deleting templates (DelTemplate: 1 when one was deleted); -1
// when cancelled or nothing can be shown.
int ModTemplate(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, std::int16_t scrollX,
                std::int16_t scrollY, char* folder);
int DelTemplate(HWND window, const FldAttr* attributes, Fld** pageFields, std::int16_t value, std::int16_t scrollX,
                std::int16_t scrollY, char* folder);
// The export dialog over window, starting at folder's store: 1 when the
// chosen templates were exported, 0 when cancelled or nothing can be shown.
int ExportTemplate(HWND window, const char* folder);
// The 88-byte name records (i32 slot, i16 use-template-lines flag, u8
// no-adjustment flag, a zero byte, the name's 80 bytes) of every live
// template of folder, in slot order, in a new movable block the caller frees.
// Returns their number (the block is made only for one or more); -1 for a
// null handle address; -121, -123, -111.
int GetTemplateRefnameAll(HGLOBAL* names, const char* folder);
// The window procedure of the template dialog's preview, the window class
// "LayGazouWnd" the library registers when it is loaded: it draws the
// dialog's fields and ruled lines reduced, scrolls, and selects the field
// clicked. Messages it does not handle go to DefWindowProcA; 0 in a process
// that shows no windows.
LRESULT LayGazoWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Character-kind tables (see api/char_kind_files.h): a catalogue is an index
// file of numbered, titled tables with one table file each beside it.
// Titles are Shift-JIS, as stored.
// Sets the system catalogue's index path: 0, or -1 for a path longer than
// 259 characters (no system catalogue is set then).
int CharspecSysEntry(const char* path);
// Writes to out (260 bytes) the table file beside the index: "Charkind" for
// a negative number, else "Charkind" and the number in five digits. 1, or 0
// when the path has no separator after its first character (out then holds
// the path) or the result does not fit (out empty).
int MakeSpecdataFilename(const char* indexPath, std::int16_t number, char* out);
// The system catalogue's entries (numbers negated), then those of the user
// index, as 257-byte records (i16 number, 255-byte title) in a new movable
// block the caller frees; a catalogue that does not open has none. Returns
// their number (a block only for one or more); -1 when an index is damaged;
// -1000 when the block cannot be made.
int GetTitleList(const char* userIndexPath, HGLOBAL* titles);
// The number of the first entry titled exactly title: in the system index
// when flag is 0 or less (negated when it is negative), else in indexPath.
// -1 when no entry has it; -1001 when the index does not open; -1002 when it
// is damaged.
int GetCharSpecIndex(const char* indexPath, const char* title, std::int16_t flag);
// The first entry of the user catalogue of the table editor's last opening,
// else of the system catalogue (its number negated), with its title in title
// (255 bytes). 0 with an empty title for an index without entries; -1 for a
// damaged index; -1001 when neither opens.
std::int16_t GetFirstIndex(int unused, char* title);
// The table editor over the user catalogue indexPath (kept as the user
// catalogue of GetFirstIndex): mode 1 registers a new table, 2 modifies, 3
// deletes a user table, 5 picks a table of either catalogue. title (260
// bytes, Shift-JIS) is the table to show first and receives the one the
// dialog ended on. 1 when the mode's action was done; -1 when cancelled,
// when there is nothing to show, or without a screen.
int CharSpecset(HWND owner, const char* indexPath, char* title, int mode);

}  // extern "C"

// ---- Page images, layout and recognition entry points ----------------------

struct FldAttr;
struct GetRecgParam;

// The page handed to SetLayoutImageEx: its first member is the handle of a
// movable global block holding a packed DIB; the call may replace it.
struct LayoutImagePage {
    HGLOBAL bitmap;
};

// One separator of the current layout in the block of GetLayoutedSeparetorInfo.
struct SeparatorRecord {
    std::int32_t left, top, right, bottom;
    std::int32_t letterColor;  // 0: not measured
    std::int32_t kind;         // 1 solid, 2 dotted, 101 and 102 the same in or near a table
};

extern "C" {

// Makes the page bitmap the library's page: the 1-bit page on which layout
// runs and, for gray and colour bitmaps, the gray and colour pages.
//   page         in/out: the bitmap (uncompressed 1, 4, 8 or 24 bits, core or
//                information header); replaced by the library's working image
//                when that was changed (enlarged)
//   resolution, width, height  out, may be null: the bitmap's values
//   type         1 new page, 2 the same page again, 3 again keeping the
//                recognition marks; other types return 0 and change nothing
//   binMode      24-bit pages: binarisation mode (0 Otsu, 1 threshold map,
//                2 by histogram, higher as 2); 3: adaptive binarisation of
//                gray and colour pages; 4: gray and colour pages are
//                straightened (and the caller's bitmap with them), then
//                binarised guided by their layout blocks
//   binOption    remembered (set to 0 for 8-bit gray bitmaps)
//   upscale      1: a new page of low effective resolution is enlarged
//   distortionMode  non-zero: gray and colour pages are binarised adaptively
//   normalizeReverse  1: large white-on-black areas become black-on-white
//   measureResolution 1: also make the closed page
//   deblurLevel  above 0: a new 24-bit page with distortionMode 1 or 2 loses
//                its camera shake and defocus first (in the caller's bitmap,
//                with a progress box)
// Returns 0, -1 for a bitmap the library cannot take (another depth, a
// compressed bitmap, a header or colour table the block cannot hold),
// -2001 without a bitmap, -111 when memory is short (after the warning box),
// or the shake correction's error (the bitmap then unchanged).
// Notes:
//  1. The effective resolution (from the page's characters) is stored in
//     every page image; without characters the bitmap's resolution, limited
//     to 200..600 dpi.
//  2. Every successful set empties the current layout result.
int SetLayoutImageEx(LayoutImagePage* page, int* resolution, int* width, int* height, int type, int binMode,
                     int binOption, int upscale, int distortionMode, int normalizeReverse, int measureResolution,
                     int deblurLevel);
// SetLayoutImageEx without outputs and without enlargement.
int SetLayoutImage(HGLOBAL bitmap, int type, int binMode, int binOption, int distortionMode, int normalizeReverse,
                   int measureResolution, int deblurLevel);

// The effective resolution of a 1-bit page (-1 unless measured): 1, 0 when
// no characters were found, -111.
int getVirtualDpi(std::int16_t* resolution, CPICT_INFO* image);

// Turns, straightens or rotates the caller's image and the page images
// together.
//   kind   2 the caller's by 270 degrees and the page by 90, 3 the reverse,
//          4 both by 180 (*angle receives the caller's angle);
//          5 measures the page's skew (on the closed page when there is one;
//          without a page the caller's image) and straightens everything;
//          6 the halves left of and right of splitX, each on its own;
//          7 the rectangle rect (*angle receives its skew);
//          8 rotates everything counter-clockwise by *angle degrees;
//          9 a spread: its two pages measured together, each straightened
//   attributes  area type (255: a table page, measured more finely) and
//          writing direction of the measurement; null: the defaults
// Returns 0, -1 (another kind, a turn that failed, nothing measured, or a
// skew beyond 20 degrees, which is reported in *angle and left alone), -111.
// Notes:
//  1. The recognised-area mask is made anew and cleared after every kind.
//  2. Kinds 5 and 8 also clear the layout result and the history and look for
//     the page's ruled lines again.
//  3. Images derived from a page image (the reduced page) are released: they
//     are made again for the turned page.
int RotateImage(int ignored, std::int16_t kind, CPICT_INFO* image, const FldAttr* attributes, const RECT* rect,
                int splitX, int* angle);
// Kept for the program; do nothing. Return 0.
int AutoRotate();
int ManualRotate();

// Measures the skew of 1-bit bits (rows padded to 16 bits) after making them
// the binary page (400 dpi unless the page has a resolution).
//   mode   0 the whole page: *angleTenths (tenths of a degree, positive for
//          lines falling to the right: turn counter-clockwise to straighten)
//          and the page centre are written; 1 the two pages left and right
//          of rect->left; other: the rectangle
// Returns the measurement's result: 1 straight, 2 skewed, 4 beyond 20
// degrees, 0 nothing measured (regions), 3 no bits, -1 failure.
int AutoRotateEx(HGLOBAL bits, int width, int height, const FldAttr* attributes, int mode, const RECT* rect,
                 int* angleTenths, int* centreX, int* centreY);
// The orientation of the binary page, read with the Japanese engine: the
// counter-clockwise turn (0, 90, 180, 270) that makes it upright, or -1
// (no page, undecided, or the engine failed). The page is not turned.
int AutoRotatePaper();

// Nearest-neighbour zoom of a 1-bit image by sx across and sy down into
// *zoomed (new bits). Returns 1 or -111.
int zoomByRound(CPICT_INFO* zoomed, const CPICT_INFO* source, double sx, double sy);
// Zoom of the shapes of columns 0..xLimit by their smoothed contours: edges
// stay smooth when enlarged. Returns 1 or -111.
int zoomBySpline(CPICT_INFO* zoomed, const CPICT_INFO* source, int xLimit, double sx, double sy);

// Writes the default skew-measurement thresholds.
void SlopeThresholdInit();
// Scales the skew thresholds for reduction s at the resolution; returns the
// seventh working value.
int normalizeSlopeThreshold(double s, int resolution);
// Character-sized components of the rectangle for skew measurement, into
// *list. Returns 1, 0 (a figure, or nothing usable), -111.
int getSlopeLetterRect(Outline** list, CPICT_INFO* image, const RECT* rect, double s);
// Writing direction of the rectangle's text: *direction 0 horizontal, 1
// vertical. Returns 1 or -111.
int imageDirection(CPICT_INFO* image, const RECT* rect, int* direction);
// The library's binary page set and gray page set.
CPICT_INFO* GetLayoutImage();
CPICT_INFO* GetGimg0();

// Lays out the areas of *areaList still to be laid out (laidOut 0) in list
// order, or with a null list the whole page with attributes, and replaces
// *areaList with the areas of the new layout (laidOut 1).
//   window      null, or the window of the call's message boxes
//   attributes  the page's attributes (whole page), or the line-splitting
//               choices (bytes 29 and 30) for every area
//   templatePath, templateSlot  the template folder and the slot of the
//               template the areas came from (bit 0x8000 set: none): the
//               table cells laid out take the character kinds stored with it
//   europeanLanguage  with language detection: the language of Japanese fields
// Returns 1, or 0 on failure (after the memory warning box).
// Notes:
//  1. On failure the caller's area list is left as it was.
//  2. A list whose areas are all laid out is returned unchanged.
int GetLayout(HWND window, const FldAttr* attributes, Fld** areaList, const char* templatePath, int templateSlot,
              int europeanLanguage);
// Renumbers the reading order (mode 0 by the dominant direction, 1
// horizontal, 2 vertical) and replaces *areaList. Returns 0, -1 (another
// mode), -111 (the current result released).
int ReorderLayout(std::int16_t mode, Fld** areaList);
// Lays out the rectangle the user drew on the laid-out page and merges it
// into the page's layout (what it replaces goes, the characters its fields
// cover are cut from the old fields, fields a drawn line crosses are laid
// out again), then replaces *areaList; a progress box appears when this
// takes long.
//   window       null, or the window the progress box stands over
//   attributes   the drawn area's attributes (area type 0..2, 252..255);
//                null: the library's defaults
//   rect         two corner points (the end points of a drawn line)
//   orderMode    0 by the dominant direction, 1 horizontal, 2 vertical, other:
//                numbered in list order
//   saveHistory  non-zero: the new layout is saved in the history
//   binariseLocally, closeLocally  non-zero: the rectangle is binarised again
//                from the gray or colour page (closed into the closed page)
// Returns 0, -1 (nothing laid out), -111 (out of memory).
// Notes:
//  1. On -1 and -111 the page's layout, the history and *areaList are left
//     as they were.
//  2. A fixed area (block byte 1 = 1) is not laid out: the list is made anew
//     from the unchanged layout.
int ImmediateLayout(HWND window, const FldAttr* attributes, Fld** areaList, const RECT* rect,
                    std::int16_t orderMode, int saveHistory, int binariseLocally, int closeLocally);
// Kept for the program; does nothing. Returns 1.
int ReLayout();
// Lays out every area of result->inputFlds but the excluded ones as one
// text field of exactly one line holding all the area's components (the
// short path for areas known to hold one line); the fields are appended to
// result->blockFlds and numbered, and inputFlds is freed. image is read and
// its noise erased; mode 100 keeps nothing more than other modes.
// Returns 1, or -111 (every list of the result freed); 0 for a null result
// or image.
int getLayoutOneLineFldFromUserfld(LayoutResult* result, CPICT_INFO* image, CPICT_INFO* lineFreeImage,
                                   std::int16_t mode);

// The heads of the current horizontal and vertical separator lists (owned by
// the library). Returns 1.
int getLayoutedSeparetor(Fld** horizontal, Fld** vertical);
// A new movable block of SeparatorRecord, horizontal separators first, user
// lines left out; *records null when there are none. With a gray or colour
// page bitmap, the letter colour of the separators inside it is measured.
// Returns the number of records.
int GetLayoutedSeparetorInfo(HGLOBAL* records, HGLOBAL bitmap);
// Draws every separator of the current layout as a solid one-pixel line of
// colour (0x00BBGGRR) from (left, top) to (right, bottom), page coordinates
// divided by zoom (below 1: 1) less the scroll offset. Returns the result of
// deleting the pen.
int DisplaySeparator(CDC* dc, int scrollX, int scrollY, std::int16_t zoom, DWORD colour);
// The ruled-line cell around the point. Returns 1 with the rectangle, 0 when
// there is none.
int GetSelectedRect(std::int16_t x, std::int16_t y, RECT* rect);
// Lays out the page as one table and hands out its grid: a block of column
// and row edges (int32) and a block of four border codes (int16) per cell;
// the counts reported are the largest column and row numbers plus 2.
// Returns 0, -111, -2001 without a page, or the layout's result when it is
// not 1.
int GetCellRowColInfo(HGLOBAL* columnBlock, int* columnCount, int* rowCount, HGLOBAL* borderBlock,
                      int lineThreshold, int direction);
// A copy of the laid-out fields with merged cells split (owned by the
// library until the next call). Returns 1, or -111 with *list null.
int ConvertUnConnectedFld(Fld** list);

// Recognises the fields of the current layout into the request's buffers
// (TextChar records, rectangles, confidences) and writes the counts and the
// status word back into it.
//   window   null, or the window of the call
//   bitmap   null, or the page bitmap: the source of letter colours
//   classifyTypeface  > 0: the records' typeface words are set after a
//            successful recognition
// Returns 0, 99 when the user stopped, a negative error of the recognition,
// or 0 without a layout (nothing written back).
int GetRecg(HWND window, int ignored1, HGLOBAL bitmap, int ignored2, int zoom, GetRecgParam* request, int ignored3,
            int ignored4, std::int16_t classifyTypeface);
// Lays out and recognises the caller's image on private page images, without
// touching the library's page (the GBK language is switched off).
//   image      1, 4, 8 or 24 bits per pixel; copied, never taken over
//   attributes the page's attributes; null or a figure: the library's defaults
//   textBlock, rectBlock  movable blocks of TextChar and TextRect records
//   textCount, rectCount  in: the capacities (limited to what the blocks
//              hold); out: the numbers written
// Returns 0, -1 for another depth, -111, or the recognition's result.
int InstantRecognize(CPICT_INFO* image, const FldAttr* attributes, int stopBoxEnabled, HGLOBAL textBlock,
                     int* textCount, HGLOBAL rectBlock, int* rectCount);

// Removes noise from the 1-bit page. A 1-bit bitmap of the page's size is read
// again as the page first and receives the cleaned page; any other bitmap is
// left alone and the page is cleaned as it is.
//   size   negative: speckle clusters; otherwise components up to size +
//          extra are erased (the size remembered)
//   rect   null for the whole page; its edges are read as 16-bit values
// Returns 1, -1 without a page, -111 (after the warning box). The closed page
// is made again from the cleaned page.
int RemoveNoise(HGLOBAL bitmap, std::int16_t size, int extra, const RECT* rect);
// Lays out the page with attributes (null: a text area whose direction its
// shape decides) and reads its fields until a line of at least minChars
// characters reads well.
//   text    out: the line as double-byte codes, high byte first, cut to the
//           whole characters that fit, zero-terminated; may be null
//   length  in: the capacity of text in bytes; out: 2 x characters + 1 of
//           the whole line, 0 when none was found; null: nothing is written
// Returns 1 when a line was found (also without a page), 0 when none was,
// -111, or a failing recognition result.
int FirstSentence(char* text, int* length, int minChars, const FldAttr* attributes);
// Extracts the page's ruled lines (from the closed page when made) as the
// library's ruled-line set and reports the numbers of horizontal and
// vertical segments (either pointer may be null). Returns 1, or -111 when
// memory ran short (the set is then empty).
int GetLines(HWND window, std::int16_t* horizontalCount, std::int16_t* verticalCount);
// The device context the recognition marks are drawn on, or null; and its setter.
CDC* GetghDCImage();
void SetghDCImage(CDC* dc);

// ---- The page's ruled lines for the program ----------------------------------
// Native line record, 14 bytes little-endian: i16 x1, y1, x2, y2, mark, kind,
// direction (0 horizontal, 1 vertical); horizontal lines first. Blocks the
// library returns are movable, zero-filled, exactly as large as the records,
// and belong to the caller (GlobalFree).

// The page's ruled lines as native records.
//   count  out: set to 0, then the number of records (at most 32767)
// Returns the block, or null when the page has no lines or memory is short.
HGLOBAL GetNativeKeisenData(std::int16_t* count);
// Replaces the page's ruled lines by the block's records; a record with
// x1 < 0 or another direction than 0 or 1 is skipped.
// Returns 0; -1 for a null block (with a count of 0 the page's lines are
// emptied all the same); -111 when memory runs short (the lines read so far
// stay).
// Notes:
//  1. Only the records the block holds are read, whatever count says.
//  2. A block with a count of 0 (or below) empties the page's lines.
int SaveNativeKeisenData(HGLOBAL block, std::int16_t count);
// The page's ruled lines as straight lines: four i32 per line, left, top,
// right, bottom; a horizontal line at the mean of its two heights, a vertical
// one at the mean of its two x. Returns the block or null as GetNativeKeisenData.
HGLOBAL GetKeisenData(std::int16_t* count);
// Lays the rectangle out as a table and appends its void lines (row and
// column boundaries without printed lines) to the caller's native block,
// each stretched over the whole rectangle, kind 1, mark the table line kind.
//   block, count  in/out: the caller's block (may move) and its record count
//   attributes    in: the area's; its writing direction (0, 2, 4 horizontal)
//   left..bottom  in: the rectangle; the low 16 bits of each are used
//   type          in: 2 vertical lines, 3 both, anything else horizontal
// Returns the number of records added; -1 when none was found or the block
// cannot be enlarged (block and count unchanged); -111 when memory runs short.
std::int16_t AddVoidruledLines(HGLOBAL* block, std::int16_t* count, const FldAttr* attributes, int left, int top,
                               int right, int bottom, std::int16_t type);

}  // extern "C"

// ---- Candidate replacement, base lists and box helpers --------------------
// Operations the line segmenters are built from (declared with their notes
// in ostrane/recognition/candidate.h, base_list.h and box_helpers.h).

struct CPICT_INFO;

extern "C" {

// Replaces box by the records of *pieces and empties *pieces; the 2 form
// keeps the list ordered by left edge, the 4 form keeps the pieces' order.
Recg* replaceRecgByCandidate2(Recg* box, Recg** pieces, Recg* head);
Recg* replaceRecgByCandidate4(Recg* box, Recg** pieces, Recg* head);
// Joins the base boxes after start by the bits of mask (count bits); 1.
int remakeBaseList(Recg* start, Recg* end, std::uint32_t mask, int count);
// Releases repeated alternatives in the chains of the boxes between start and end; 1.
int deleteSameDpList(Recg* start, Recg* end);
// Copies the recognition result of source into target, not the rectangle.
void copyRecgRezult(const Recg* source, Recg* target);
// The first record of list with box's rectangle, or null.
Recg* chkSDone(const Recg* box, Recg* list);
// Shrinks the rectangle (left, top, right, bottom) to its black columns
// (rows): 1, -150 for no black row (vgetOuterRect only), -111 out of memory.
int hgetOuterRect(std::int32_t rect[4], const CPICT_INFO* image);
int vgetOuterRect(std::int32_t rect[4], const CPICT_INFO* image);

}  // extern "C"

// ---- Recognition switches ----------------------------------------------------

extern "C" {

// Oblique recognition: with 1, slanted (italic) lines of horizontal text
// are read again on a sheared upright image. Stores 1 for any non-zero
// flag, else 0, and returns the stored value; initially 0.
int SetObliqueRecog(int flag);
int GetObliqueRecog();

// The Asian-language (GBK) engine's language: 0 off (the Japanese engine
// reads), 100 simplified Chinese, 200 traditional Chinese, 300 Korean.
// While it is not 0, every field of Japanese language code and every single
// box that layout reads is read by the GBK engine, in GBK, Big5 or CP949
// codes. Returns 1 when stored; 0 for any other value or when the GBK
// helper refuses it, and the language stays as it was.
int SetGBKLang(int language);
// The current GBK language; no side effect.
int GetGBKLang();

}  // extern "C"
