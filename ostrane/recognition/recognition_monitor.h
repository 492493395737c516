// What recognition reports to, and asks of, the library around it: the stop
// box the user may press, the language and progress it shows, and warnings.
// Recognition opens no dialog and draws on no window itself; the exported
// layer installs a monitor over its stop box, warning boxes and the caller's
// window. Until one is installed a silent monitor answers: nothing is shown
// and no stop is ever requested.
#pragma once

#include <cstdint>

#include "lumbrik.h"  // for GbkLanguage

namespace ostrane {

// The languages the stop box names while a run reads: the Japanese engine's
// three and the GBK helper's languages by their own numbers.
enum ShownLanguage : std::int16_t {
    kShownJapanese = 0,
    kShownJapaneseWithEuropean = 1,
    kShownEnglish = 2,
    kShownSimplifiedChinese = kGbkSimplified,
    kShownTraditionalChinese = kGbkTraditional,
    kShownKorean = kGbkKorean,
};

class RecognitionMonitor {
public:
    virtual ~RecognitionMonitor() = default;
    // Opens the stop box for a page run; true when this call opened it (a box
    // that is open already is kept, and the caller must not close it).
    virtual bool openStopBox() { return false; }
    virtual void closeStopBox() {}
    // Shows which language is being read: a ShownLanguage; any other number
    // is shown as Japanese mixed with European or English words.
    virtual void showLanguage(std::int16_t /*shownLanguage*/) {}
    // True once the user asked to stop; keeps the windows alive meanwhile.
    virtual bool isStopRequested() { return false; }
    // Marks the page rectangle being read, in page pixels, on a display
    // reduced by `reduction` (1 full size).
    virtual void showProgress(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/, int /*reduction*/) {}
    // A warning for the user, in Shift-JIS.
    virtual void showWarning(const char* /*sjisText*/) {}
};

// The installed monitor (the silent one when none is).
RecognitionMonitor& recognitionMonitor();
// Installs a monitor, owned by the caller; nullptr restores the silent one.
// Returns the previous monitor.
RecognitionMonitor* setRecognitionMonitor(RecognitionMonitor* monitor);

}  // namespace ostrane
