// The multilingual server's one state per process, shared by every caller
// that loads the library.
#pragma once

#include <cstdint>
#include <string>

#include "gdiobjects.h"  // for LOGFONTA
#include "kernel.h"      // for HPAGE
#include "textchar.h"
#include "windef.h"

namespace tessoran {

inline constexpr int kPathCapacity = 260;

// How recognition ends: records back to the caller, or the engine writes
// the text to the work folder's "work.rdf".
enum EndMode : std::int16_t { kTextOutput = 0, kDirectOutput = 1 };
enum ImageState : std::int16_t { kNormalImage = 0, kRoughImage = 1 };

// What the field recognition took from the caller's request block.
struct RequestValues {
    bool layoutMode = false;     // the caller is the layout library
    bool statusDisplay = false;
    std::int16_t reduction = 1;  // display reduction factor of the caller's picture window
    std::uint8_t userByte = 0;
    bool hyphenJoining = false;
    TextChar* output = nullptr;
    std::int16_t baseRect = 0;   // highest rectangle index in use before this call
    std::int16_t freeRecords = 0;
    TextRect* rects = nullptr;
    std::int16_t freeRects = 0;
};

struct ServerState {
    HWND ownerWindow = nullptr;
    std::string workFolder;      // holds the page image file and "work.rdf"
    std::string learningFolder;  // first folder of the learning-file dialog
    int language = 0;            // engine language number chosen for the server
    int languageInEngine = 0;    // the number last set in the engine
    std::int16_t languageCode = 1;  // field language code of the running recognition
    std::int16_t endMode = kTextOutput;
    std::int16_t imageState = kNormalImage;
    std::int16_t learningModeIndex = 0;
    char learningFile[kPathCapacity] = {};
    std::int16_t confidence = 0;  // letters at least this uncertain are doubtful; 0 none
    LOGFONTA font{};
    bool initialised = false;

    HPAGE page = nullptr;
    bool recognised = false;
    int stopFlag = 0;
    std::int16_t pageAreaTotal = 0;  // areas recognised in the current document
    int enginePasses = 0;            // engine recognitions in the current document
    RequestValues request;
};

ServerState& server();

// The page image file and the direct-output file in the work folder; the
// work folder is the user's private folder for the server when no caller
// set one.
std::string workFilePath(const std::string& name);
// The page image file's name, "temDib-<process>.bmp": programs that use the
// server at once share the work folder, and one must never read, replace or
// remove the page another is reading.
std::string pageImageFileName();
inline constexpr const char* kDirectOutputFile = "work.rdf";

// The folder of the library's own module file, without a trailing "/".
std::string moduleFolder();

}  // namespace tessoran
