#include "api/library_init.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "records/layout_lists.h"  // for freeLayoutResult
#include "api/library_init_engines.h"
#include "records/library_state.h"
#include "records/module_folder.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "fandrel.h"   // for closeEnglishRecogDic
#include "kerravin.h"  // for the engine's open (3), close (9) and run-time set-up (30, 31, 32)
#include "sorvath.h"   // for Gbk_CloseEngine (9)
#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "layout/ruled_line_params.h"
#include "layout/layout_thresholds.h"
#include "layout/skew/skew.h"  // for writeSlopeThresholdDefaults
#include "layout/lines/strings_area_classifier.h"  // for setStringAreaClassifier
#include "layout/vert_pass_params.h"
#include "layout/vert_seg_params.h"
#include "ostrane/ostrane.h"
#include "recognition/horz_seg_params.h"
#include "recognition/multilingual_server.h"

namespace ostrane {

namespace {

// Mode value of initLayoutParam that marks European text in Japanese pages
// as English only.
constexpr int kEnglishOnlyMode = -1;
// Mode value that hands the engine folder to the Japanese engine.
constexpr int kEngineFolderMode = 1;
// Engine mode of InitLayout.
constexpr int kInitLayoutEngineMode = 2;

void copyPath(char* target, const char* source) {
    std::snprintf(target, kPathCapacity, "%s", source != nullptr ? source : "");
}

}  // namespace

int resetLibraryState() {
    LibraryState& state = libraryState();
    initRuledLineParams();
    writeLayoutThresholdDefaults();
    writeSlopeThresholdDefaults();
    setStringAreaClassifier(classifyArea);
    initLayPassParams();
    initHorzSegParams();
    initVertSegParams();
    for (int i = 0; i < kUserPatternCount; ++i) state.userPatterns[i] = state.defaultUserPatterns[i];
    // The library owns its page: a page left from an earlier session is
    // released here, not dropped.
    ClearCPictInfo(&state.binaryImage[0]);
    state.layoutResult = LayoutResult{};
    state.ruledLineSet = RuledLineSet{};
    state.selectedRect = RECT{};
    return 1;
}

}  // namespace ostrane

using ostrane::libraryState;

extern "C" int initLayoutParam(const char* keptPath, const int* sysAppNumbers, int sysAppCount,
                               const int* englishNumbers, int englishCount, int mode, int engineMode) {
    ostrane::LibraryState& state = libraryState();
    if (state.loadFailed) return 0;
    if (mode == ostrane::kEnglishOnlyMode) state.englishOnlyMixing = true;
    const std::string engineFolder = ostrane::libraryFolder();
    const char* modeValue = mode == ostrane::kEngineFolderMode ? engineFolder.c_str() : nullptr;
    if (ostrane::openEngines(engineFolder, sysAppNumbers, sysAppCount, englishNumbers, englishCount, modeValue,
                             engineMode) != 1) {
        return 0;
    }
    ostrane::copyPath(state.keptPath, keptPath);
    ostrane::bindMultilingualServer();
    if (Rcg_IsRuntimeOpen() == 0) Rcg_OpenRuntime(engineFolder.c_str());
    return ostrane::resetLibraryState();
}

extern "C" int InitLayout(const char* engineFolder, const char* workFolder, std::int16_t openEngines,
                          const char* modeValue) {
    SetFolderPath(3, workFolder);
    if (openEngines != 0 &&
        ostrane::openEngines(engineFolder != nullptr ? engineFolder : "", nullptr, 0, nullptr, 0, modeValue,
                             ostrane::kInitLayoutEngineMode) != 1) {
        return 0;
    }
    return ostrane::resetLibraryState();
}

extern "C" int PreLayout(const char* learningFolder, const char* workFolder) {
    return ostrane::initMultilingualServerOnce(libraryState().callerWindow, "Layout", learningFolder, workFolder);
}

extern "C" int PostLayout() {
    Rcg_CloseRuntime();
    ostrane::freeLayoutResult(libraryState().layoutResult);
    // The English and GBK engines opened with the Japanese one close with
    // it: their language models must go before the process's own clean-up
    // does.
    closeEnglishRecogDic();
    Gbk_CloseEngine();
    return Rcg_CloseEngine();
}

extern "C" int CloseAlloc() {
    ostrane::freeLayoutResult(libraryState().layoutResult);
    Gbk_CloseEngine();
    Rcg_CloseEngine();
    return 1;
}
