/*
 * Exports the recognition server as C functions, reachable by name or ordinal, which work on the
 * one shared server() state or hand the call on. Init_TXB_SRV stores the owner window, folders and
 * language and sets the engine up. For each document Start_TXB_Doc sets the engine up again and
 * clears the results of the last one, Recg_Fld_TXB recognises fields, and End_TXB_Doc releases the
 * page image.
 */
#include "tessoran/tessoran.h"

#include <cstdio>
#include <cstring>

#include "kernel.h"
#include "language_table.h"
#include "module.h"  // for VARNEL_ORDINAL_TABLE
#include "page_image.h"
#include "recognize.h"
#include "server_state.h"
#include "status_box.h"

// Callers may ask for an entry by number alone, so a number has to stay with its function. The
// numbers have gaps and are not positions in this list.
VARNEL_ORDINAL_TABLE({1, "WEP"}, {2, "Init_TXB_SRV"}, {3, "Term_TXB_SRV"}, {4, "Start_TXB_Doc"},
                     {5, "End_TXB_Doc"}, {6, "Recg_Fld_TXB"}, {7, "setTXBParam"}, {8, "initVKeyboad"},
                     {9, "exitVKeyboad"}, {10, "getTXBFont"}, {11, "setTXBFont"}, {12, "getTXBConfVal"},
                     {13, "setTXBConfVal"}, {14, "moveTXBVKeyboad"}, {15, "getTXBVersion"},
                     {20, "TxMojiBoxProc"}, {21, "setTXBDlgProc"}, {22, "StatusDlgProc"}, {23, "TxVKeyboadProc"},
                     {30, "MyTimerProc"}, {70, "SetTXBImage"}, {71, "ImgFileCovert"});

using tessoran::server;

namespace {

constexpr int kVersion = 350;

// Sets the engine up for the server's language; a language the engine
// cannot set shows when a field is recognised.
void initialiseEngine() {
    tessoran::openJapaneseRuntimeIfClosed();
    // The language comes from the shared state, so a caller has to store it there before calling
    // this.
    tessoran::setEngineLanguages(server().language, 0);
    server().initialised = true;
}

}  // namespace

extern "C" {

int WEP(int) { return 1; }

int Init_TXB_SRV(HWND owner, std::int32_t language, const char*, std::int32_t, std::int32_t,
                 const char* learningFolder, const char* workFolder) {
    server().ownerWindow = owner;
    server().learningFolder = learningFolder != nullptr ? learningFolder : "";
    server().workFolder = workFolder != nullptr ? workFolder : "";
    server().language = language;
    initialiseEngine();
    return 0;
}

int Term_TXB_SRV() { return 0; }

int Start_TXB_Doc(HWND owner) {
    server().ownerWindow = owner;
    initialiseEngine();
    const std::string output = tessoran::workFilePath(tessoran::kDirectOutputFile);
    // Removes the output file of an earlier document, so that it cannot be taken for this one's.
    if (!output.empty()) std::remove(output.c_str());
    server().recognised = false;
    server().stopFlag = 0;
    server().pageAreaTotal = 0;
    server().enginePasses = 0;
    return 0;
}

int End_TXB_Doc() {
    tessoran::releasePageImage();
    server().recognised = false;
    return 0;
}

int Recg_Fld_TXB(HWND window, Fld* fields, std::int16_t count, HGLOBAL request, std::int16_t* areaCounter,
                 std::int16_t languageCode, std::int32_t languageFlags) {
    return tessoran::recognizeFields(window, fields, count, request, areaCounter, languageCode, languageFlags);
}

// Pointers work in both directions: the values given are stored first, then, if there is a window,
// the options dialog runs and its results go back through the same pointers. A null pointer skips
// its value both ways; a null window makes the call a plain setter.
int setTXBParam(HWND window, std::int32_t* language, std::int16_t* learningModeIndex, std::int16_t* endMode,
                std::int16_t* imageState, char* learningFile, std::int16_t* confidence) {
    tessoran::ServerState& s = server();
    if (language != nullptr) s.language = *language;
    if (learningModeIndex != nullptr) s.learningModeIndex = *learningModeIndex;
    if (endMode != nullptr) s.endMode = *endMode;
    if (imageState != nullptr) s.imageState = *imageState;
    if (learningFile != nullptr) std::snprintf(s.learningFile, sizeof s.learningFile, "%s", learningFile);
    if (confidence != nullptr) s.confidence = *confidence;
    if (window == nullptr) return 0;
    // Read after the caller's language is stored, so only a change made in the dialog sets the
    // engine up again here.
    const int languageBefore = s.language;
    // On 1 the caller's variables are left as they were, while the values stored above are not
    // rolled back.
    if (!tessoran::runOptionsDialog(window)) return 1;
    if (language != nullptr) *language = s.language;
    if (learningModeIndex != nullptr) *learningModeIndex = s.learningModeIndex;
    if (endMode != nullptr) *endMode = s.endMode;
    if (imageState != nullptr) *imageState = s.imageState;
    // The caller's buffer must have room for kPathCapacity bytes, as that is the only limit on
    // what is written.
    if (learningFile != nullptr) std::snprintf(learningFile, tessoran::kPathCapacity, "%s", s.learningFile);
    if (confidence != nullptr) *confidence = s.confidence;
    if (s.language != languageBefore) initialiseEngine();
    return 0;
}

int initVKeyboad(HWND target, UINT charMessage, UINT closeMessage) {
    tessoran::openVirtualKeyboard(target, charMessage, closeMessage);
    return 0;
}

int exitVKeyboad(int) {
    tessoran::closeVirtualKeyboard();
    return 0;
}

int getTXBFont(LOGFONTA* font) {
    if (font != nullptr) *font = server().font;
    return 0;
}

int setTXBFont(const LOGFONTA* font) {
    if (font != nullptr) server().font = *font;
    return 0;
}

int getTXBConfVal(std::int16_t* value) {
    if (value != nullptr) *value = server().confidence;
    return 0;
}

int setTXBConfVal(std::int32_t value) {
    // Kept in 16 bits, the width getTXBConfVal hands out, so a value should lie within -32768 to
    // 32767.
    server().confidence = static_cast<std::int16_t>(value);
    return 0;
}

LONG_PTR moveTXBVKeyboad(HWND reference, int position) { return tessoran::moveVirtualKeyboard(reference, position); }

int getTXBVersion() { return kVersion; }

// Has the signature of a Win32 timer callback; its arguments are not used, and each tick passes on
// a progress of 0.
void MyTimerProc(HWND, UINT, UINT_PTR, DWORD) { tessoran::setStatusProgress(0); }

int SetTXBImage(const std::uint8_t* bits, std::int32_t width, std::int32_t height, std::int32_t dpi) {
    return tessoran::loadPageImage(bits, width, height, dpi);
}

int ImgFileCovert(int, int, int) { return -1; }

}  // extern "C"
