// The screen module's one entry: the table of its calls.
#include "api/screen.h"
#include "api/screen/screen_boxes.h"
#include "api/screen/screen_char_kinds.h"
#include "api/screen/screen_drawing.h"
#include "api/screen/screen_kind_dialogs.h"
#include "api/screen/screen_templates.h"
#include "messagepump.h"  // for AfxPumpMessages

namespace {

// The entries are matched to the fields of ScreenCalls by position, so both must keep the same
// order. The compiler does not catch a swap of two calls with equal signatures, such as
// setDeblurStage and setDeblurPercent, or openLayoutProgressBox and openDeblurBox.
constexpr ostrane::ScreenCalls kCalls = {
    ostrane::onscreen::openWindowDc,
    ostrane::onscreen::closeWindowDc,
    ostrane::onscreen::repaintWindow,
    AfxPumpMessages,
    ostrane::onscreen::openStopBox,
    ostrane::onscreen::showStopBoxLanguage,
    ostrane::onscreen::openLayoutProgressBox,
    ostrane::onscreen::advanceLayoutProgressBox,
    ostrane::onscreen::closeLayoutProgressBox,
    ostrane::onscreen::openDeblurBox,
    ostrane::onscreen::setDeblurStage,
    ostrane::onscreen::setDeblurPercent,
    ostrane::onscreen::closeBox,
    ostrane::onscreen::drawXorOutline,
    ostrane::onscreen::drawXorFilledRect,
    ostrane::onscreen::drawXorRuledLines,
    ostrane::onscreen::drawSeparators,
    ostrane::onscreen::runTemplateBox,
    ostrane::onscreen::runTemplateExportBox,
    ostrane::onscreen::runCharKindBox,
    ostrane::onscreen::runAreaKindBox,
    ostrane::onscreen::runTableKindBox,
    ostrane::onscreen::chooseFolder,
    ostrane::onscreen::templatePreviewProcedure,
    ostrane::onscreen::kindGridProcedure,
};

}  // namespace

// C linkage keeps the symbol name unmangled, and default visibility exports it even in a build
// that hides symbols. The table is static: callers must not free it.
extern "C" __attribute__((visibility("default"))) const ostrane::ScreenCalls* ostraneScreenCalls() { return &kCalls; }
