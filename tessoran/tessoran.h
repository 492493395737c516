// Exported interface of the multilingual recognition library. Callers load
// the library by name from their own folder and bind these entry points by
// the ordinals given beside them; both callers of a process share its one
// server state. Calls come from the main thread only.
//
// Per page: Start_TXB_Doc, SetTXBImage, one or more Recg_Fld_TXB,
// End_TXB_Doc; Init_TXB_SRV once before the first page.
#pragma once

#include <cstdint>

#include "gdiobjects.h"  // for LOGFONTA
#include "windef.h"

struct Fld;

extern "C" {

// Ordinal 1: kept for callers that bind it; returns 1.
int WEP(int ignored);

// Ordinal 2. Keeps the owner window and the two folders (the work folder
// holds the page image file "temDib-<process>.bmp" and the direct-output file
// "work.rdf"; the learning folder is where the learning-file dialog
// starts) and sets the engine up for the engine language number. 0.
// Notes:
//  1. A language the engine cannot set is not reported here; the first
//     Recg_Fld_TXB then fails with -1.
//  2. The program's folder, the output kind and the image quality are
//     taken and not used: the engine's data has a place of its own.
int Init_TXB_SRV(HWND owner, std::int32_t language, const char* programFolder, std::int32_t output,
                 std::int32_t imageQuality, const char* learningFolder, const char* workFolder);
// Ordinal 3. 0; the engine stays as it is.
int Term_TXB_SRV();
// Ordinal 4. Starts a page: keeps owner, sets the engine up again for the
// current language, removes a previous "work.rdf" and clears the stop flag
// and the page's area total. 0.
int Start_TXB_Doc(HWND owner);
// Ordinal 5. Ends the page: removes the page image file and frees the
// engine's page. 0.
int End_TXB_Doc();

// Ordinal 6. Recognises count fields from fields on (tables cell by cell)
// in the language of languageCode (a field language code; codes not in the
// language table read English; 1100 reads the European languages chosen by
// the bits of languageFlags), writing records and rectangles where the
// request block (a TxbRequest in movable global memory) says, and giving
// each area the next number of *areaCounter.
// Returns 0, 99 when the user stopped, -2 when the engine refused the image
// size, -1 when the language cannot be set or the engine fails.
// Notes:
//  1. The request's record and rectangle counts come back as the numbers
//     written (0 and 0 when the language cannot be set).
//  2. A table of more than 400 cells is read in batches of at least 400
//     cells cut at row ends; one of more cells than a third of the free
//     records gives no records.
//  3. No more records are written than the request has free, minus one,
//     and no more rectangles.
int Recg_Fld_TXB(HWND window, Fld* fields, std::int16_t count, HGLOBAL request, std::int16_t* areaCounter,
                 std::int16_t languageCode, std::int32_t languageFlags);

// Ordinal 7. Takes the values; with a null window returns 0, else runs the
// options dialog over them: 0 after OK (the values written back), 1 after
// cancel (nothing changed). learningFile holds 260 bytes.
int setTXBParam(HWND window, std::int32_t* language, std::int16_t* learningModeIndex, std::int16_t* endMode,
                std::int16_t* imageState, char* learningFile, std::int16_t* confidence);

// Ordinal 8. Opens the virtual keyboard for target: a click on a key sends
// charMessage with the character (0x80..0xFF) in wParam; closing it sends
// closeMessage. 0.
int initVKeyboad(HWND target, UINT charMessage, UINT closeMessage);
// Ordinal 9. Closes the keyboard without sending the close message. 0.
int exitVKeyboad(int ignored);

// Ordinals 10 and 11: the font of the virtual keyboard. 0.
int getTXBFont(LOGFONTA* font);
int setTXBFont(const LOGFONTA* font);
// Ordinals 12 and 13: the confidence threshold (see setTXBParam). 0.
int getTXBConfVal(std::int16_t* value);
int setTXBConfVal(std::int32_t value);
// Ordinal 14. Moves the open keyboard against reference's client area: 0
// centred, 1 top left, 2 bottom left, 3 top right, 4 bottom right. The
// move's result, or the keyboard's window value (0 when closed) for a
// closed keyboard or another position.
LONG_PTR moveTXBVKeyboad(HWND reference, int position);
// Ordinal 15: 350.
int getTXBVersion();

// Ordinals 20 to 23: window procedures of the library's windows. A caller
// that builds a stop box from the library's "stopMojiBox" template sends its
// messages to TxMojiBoxProc; the others answer for the library's own boxes.
INT_PTR TxMojiBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR setTXBDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR StatusDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR TxVKeyboadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Ordinal 30: sets the status box's progress to 0 %.
void MyTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// Ordinal 70. Writes the 1-bit page (rows of (width + 15) / 16 * 2 bytes,
// bit 1 black, top row first) to the work folder and loads it into the
// engine. 0, -2 when the engine refuses the size (or a side is outside
// 1..32767), -1 otherwise.
int SetTXBImage(const std::uint8_t* bits, std::int32_t width, std::int32_t height, std::int32_t dpi);
// Ordinal 71: not supported; -1.
int ImgFileCovert(int ignored1, int ignored2, int ignored3);

}  // extern "C"
