#include "records/layout_lists.h"  // for freeLayoutResult
#include "api/library_init.h"
#include "api/stop_box.h"  // for installStopBoxMonitor
#include "api/window_classes.h"
#include "records/library_state.h"
#include "records/module_folder.h"
#include "kerravin.h"  // for Rcg_CloseRuntime (ordinal 31)
#include "layout/driver/driver_services.h"
#include "layout/driver/single_area_layouts.h"  // for layoutFixedCharsArea
#include "records/field_create_fixed_chars.h"   // for installFixedCharsBoxer
#include "recognition/char_measures.h"  // for estimateFldCharHeight
#include "recognition/gbk_language.h"  // for GetGBKLang
#include "recognition/horz_seg_params.h"
#include "recognition/rdriver.h"  // for removeUnreadableSmallFlds
#include "recognition/score_limit.h"  // for recognitionScoreLimit
#include "recognition/single_box_read.h"
#include "recognition/multilingual_server.h"
#include "res/ostrane_resources.h"

namespace ostrane {

bool attachLibrary() {
    LibraryState& state = libraryState();
    state.module = libraryModule();
    state.folderKind1[0] = state.workDataFolder[0] = state.templateFolder[0] = '\0';
    if (!registerWindowClasses(state.module)) return false;
    AfxRegisterStringTable(res::libraryStrings());
    for (CPICT_INFO& descriptor : state.binaryImage) descriptor = CPICT_INFO{};
    // Fixed-character areas are boxed by layout when they are made.
    installFixedCharsBoxer(layoutFixedCharsArea);
    // The layout drivers reach the recognition stage through these entries.
    recognitionServices.estimateFldCharHeight = estimateFldCharHeight;
    recognitionServices.estimateFldCharWidth = estimateFldCharWidth;
    recognitionServices.resetHorzSegParams = resetHorzSegParams;
    recognitionServices.removeUnreadableSmallFlds = removeUnreadableSmallFlds;
    recognitionServices.readSingleBox = readSingleBox;
    recognitionServices.readSingleBoxCandidates = readSingleBoxCandidates;
    recognitionServices.gbkLanguage = GetGBKLang;
    recognitionServices.scoreLimit = [] { return recognitionScoreLimit; };
    // Recognition reports progress and asks for a stop through the stop box.
    installStopBoxMonitor();
    return true;
}

void detachLibrary() {
    LibraryState& state = libraryState();
    unbindMultilingualServer();
    freeLayoutResult(state.splitCellResult);
    unregisterWindowClasses(state.module);
    Rcg_CloseRuntime();
}

}  // namespace ostrane
