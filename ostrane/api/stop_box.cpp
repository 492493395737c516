/*
 * Links a running recognition to the stop box through the shared LibraryState. The callback given
 * to the screen sets stopRequested; CheckStopPress pumps messages so that the callback can run,
 * then returns the flag. StopBoxMonitor forwards recognition's calls to these functions and draws
 * progress on the caller's DC, once installStopBoxMonitor has registered it.
 */
#include "api/stop_box.h"

#include "records/library_state.h"
#include "ostrane/ostrane.h"
#include "api/layout_messages.h"  // for showLayoutWarning
#include "api/screen.h"
#include "api/xor_draw.h"         // for drawXorFilledRect
#include "recognition/recognition_monitor.h"
#include "recognition/multilingual_server.h"
#include "res/ostrane_resources.h"

namespace ostrane {

namespace {

struct LanguageRow {
    std::int16_t language;
    StopBoxLanguage shown;
};

constexpr LanguageRow kLanguages[] = {
    {kShownJapanese, {res::kIconJapanese, "日本語認識中..."}},
    {kShownEnglish, {res::kIconEnglish, "英語認識中..."}},
    {kShownSimplifiedChinese, {res::kIconSimplifiedChinese, "中国語（簡体字）認識中..."}},
    {kShownTraditionalChinese, {res::kIconTraditionalChinese, "中国語（繁体字）認識中..."}},
    {kShownKorean, {res::kIconKorean, "ハングル認識中..."}},
};
constexpr StopBoxLanguage kEuropeanMixed = {res::kIconEuropeanMixed, "欧文混在の日本語認識中..."};
constexpr StopBoxLanguage kEnglishMixed = {res::kIconEnglishMixed, "英語混在の日本語認識中..."};

}  // namespace

StopBoxLanguage stopBoxLanguage(std::int16_t language) {
    for (const LanguageRow& row : kLanguages) {
        if (row.language == language) return row.shown;
    }
    // Reached by a code without a row, say 7: it gets the European text when englishOnlyMixing is
    // off and the module is loaded, else the English one.
    const bool european = !libraryState().englishOnlyMixing && multilingualServerModule() != nullptr;
    return european ? kEuropeanMixed : kEnglishMixed;
}

int openStopBox(HWND parent) {
    LibraryState& state = libraryState();
    // Cleared before the early return, so a press left from an earlier run cannot stop this one
    // even when no new box opens.
    state.stopRequested = 0;
    if (state.stopBoxEnabled == 0 || state.stopBox != nullptr) return 1;
    // Without a screen stopBox stays null; the other functions test it first and so can use
    // screen() unchecked.
    if (const ScreenCalls* shown = screen())
        state.stopBox = shown->openStopBox(parent, [] { libraryState().stopRequested = 1; });
    return 1;
}

void setStopBoxLanguage(std::int16_t language) {
    CDialog* box = libraryState().stopBox;
    if (box == nullptr) return;
    const StopBoxLanguage shown = stopBoxLanguage(language);
    screen()->showStopBoxLanguage(box, shown.iconId, shown.text);
}

int closeStopBox() {
    LibraryState& state = libraryState();
    if (state.stopBox == nullptr) return 0;
    screen()->closeBox(state.stopBox);
    // A second close then returns 0, and the next openStopBox can create a box again.
    state.stopBox = nullptr;
    return 1;
}

namespace {

// Recognition's monitor over the stop box, the warning boxes and the
// caller's window bound for the running call.
class StopBoxMonitor final : public RecognitionMonitor {
public:
    bool openStopBox() override {
        // Taken before the call below changes stopBox; true means no box was open beforehand, even
        // if none opens now.
        const bool opened = libraryState().stopBox == nullptr;
        ostrane::openStopBox(libraryState().callerWindow);
        return opened;
    }
    void closeStopBox() override { ostrane::closeStopBox(); }
    void showLanguage(std::int16_t language) override { setStopBoxLanguage(language); }
    bool isStopRequested() override { return CheckStopPress() != 0; }
    void showProgress(int left, int top, int right, int bottom, int reduction) override {
        const LibraryState& state = libraryState();
        if (state.callerDc == nullptr) return;
        drawXorFilledRect(state.callerDc, left, top, right, bottom, reduction, state.scrollX, state.scrollY,
                          kProgressColour);
    }
    void showWarning(const char* sjisText) override { showLayoutWarning(sjisText); }

private:
    static constexpr COLORREF kProgressColour = 0x00FFFFFF;  // XOR with white inverts
};

}  // namespace

void installStopBoxMonitor() {
    // Static because the address handed over must stay valid after this function returns.
    static StopBoxMonitor monitor;
    setRecognitionMonitor(&monitor);
}

}  // namespace ostrane

extern "C" std::int16_t CheckStopPress() {
    // Pumping comes before the read, so a press still waiting in the queue counts in this same
    // call.
    if (ostrane::libraryState().stopBox != nullptr) ostrane::screen()->pumpMessages();
    return ostrane::libraryState().stopRequested;
}
