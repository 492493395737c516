// GetRecg: recognises the fields of the current layout into the caller's
// buffers, optionally with typeface classes.
#include "api/display_binding.h"
#include "records/library_state.h"
#include "api/page_image_dib.h"
#include "api/page_image_state.h"  // for pageImageState: the enlargement of the page
#include "api/recg_entry_typeface.h"
#include "records/status.h"
#include "getrecg_param.h"
#include "idrava_image.h"
#include "ostrane/ostrane.h"
#include "quenzel.h"  // for OpenKwFDic, FontClassificationALL
#include "recognition/engine_choice.h"  // for recognizeFldList
#include "recognition/rdriver_settings.h"  // for setRecogDisplayReduction
#include "recognition/recog_output.h"   // for the recognition output state

namespace ostrane {

namespace {

// The typeface dictionary is opened once per process.
int openTypefaceDictionary() {
    static const int opened = OpenKwFDic();
    return opened;
}

}  // namespace

}  // namespace ostrane

extern "C" int GetRecg(HWND window, int /*ignored*/, HGLOBAL bitmap, int /*ignored*/, int zoom,
                       GetRecgParam* request, int /*ignored*/, int /*ignored*/, std::int16_t classifyTypeface) {
    using namespace ostrane;
    LibraryState& state = libraryState();
    if (state.layoutResult.blockFlds == nullptr || request == nullptr) return 0;
    state.scrollX = state.scrollY = 0;
    setRecogDisplayReduction(zoom);
    const DisplayBinding display(window, true);
    // The caller's bitmap is the colour source of the letter colours.
    CPICT_INFO colour{};
    const bool haveColour = bitmap != nullptr && readPageBitmap(bitmap, &colour) == kSuccess;
    loadRecogOutput(*request);
    // Without the stop box the window is repainted first, so that the marks
    // of this run are drawn over a clean page.
    if (state.stopBoxEnabled == 0) display.repaint();
    const CPICT_INFO& binary = state.binaryImage[0];
    const CPICT_INFO* closed = state.closedImage[0].bits != nullptr ? &state.closedImage[0] : nullptr;
    const EngineSourcePage source(&state.grayImage[0], pageImageState().enlargement);
    const int result = recognizeFldList(state.layoutResult.blockFlds, 8 * binary.bytesPerRow, binary.height,
                                        &state.layoutResult, haveColour ? &colour : nullptr, &binary, closed);
    if (classifyTypeface > 0 && result == 0 && state.layoutResult.blockFlds != nullptr) {
        openTypefaceDictionary();
        FontClassificationALL(binary, state.layoutResult.blockFlds, 1);
        int records = 0;
        int rects = 0;
        getRecogOutputCounts(&records, &rects);
        setTypefaceWords(request->records, records, request->rects, rects, state.layoutResult.blockFlds);
    }
    storeRecogOutputCounts(*request);
    ClearCPictInfo(&colour);
    return result;
}
